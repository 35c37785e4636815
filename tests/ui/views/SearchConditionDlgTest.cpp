// The search condition dialog, opened from the search boxes of the running program's form as
// the operator opens it: a right click or Shift+Enter on a box.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "document/KorvaneDoc.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "ui/views/SearchConditionDlg.h"

namespace {

constexpr char kQsoTemplate[] =
    "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE] DESC";

template <class Control>
Control* Child(QDialog* dialog, const char* name) {
    return dialog->findChild<Control*>(QString::fromUtf8(name));
}

}  // namespace

class SearchConditionDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;

    CProgramOnLog& P() const { return *m_program; }
    void TypeCall(const QString& call) {
        P().Field("Call")->setFocus();
        QTest::keyClicks(P().Field("Call"), call);
    }
    void RightClick(QPushButton* box) { QTest::mouseClick(box, Qt::RightButton); }

private slots:
    // JA1XYZ worked three times (twice on CW), JA2AAA once.
    void init() {
        m_program = std::make_unique<CProgramOnLog>(std::vector<CQsoRecord>{
            MakeTestQso("JA1XYZ", 1, "CW"), MakeTestQso("JA2AAA", 2, "CW"),
            MakeTestQso("JA1XYZ", 3, "SSB"), MakeTestQso("JA1XYZ", 4, "CW")});
        QVERIFY(P().Started());
        QCOMPARE(P().Doc().CurrentSlot(), 1);
    }
    void cleanup() { m_program.reset(); }

    void rightClickShowsTheConditionAndOkRunsItWithTheFormsQso() {
        TypeCall(QStringLiteral("JA1XYZ"));
        bool handled = false;
        WhenShown<CSearchConditionDlg>([&](CSearchConditionDlg* dialog) {
            handled = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("検索条件"));
            QCOMPARE(Child<QLineEdit>(dialog, "caption")->text(), QStringLiteral("QSO"));
            QCOMPARE(Child<QPlainTextEdit>(dialog, "sql")->toPlainText(),
                     QString::fromUtf8(kQsoTemplate));
            QVERIFY(Child<QCheckBox>(dialog, "capture")->isChecked());
            QVERIFY(Child<QCheckBox>(dialog, "autoSearch")->isChecked());
            QCOMPARE(Child<QLineEdit>(dialog, "sound")->text(), QString());
            // The log's search SQL font, in the SQL box only.
            const QFont sqlFont = Child<QPlainTextEdit>(dialog, "sql")->font();
            QCOMPARE(sqlFont.family(), QStringLiteral("FixedSys"));
            QCOMPARE(sqlFont.pointSizeF(), 14.0);
            QCOMPARE(Child<QLineEdit>(dialog, "caption")->font(), dialog->font());
            CheckLayoutAndSave(*dialog, QStringLiteral("search-condition"));

            Child<QPlainTextEdit>(dialog, "sql")
                ->setPlainText(QStringLiteral(
                    "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' AND [MODE]='CW'"));
            QTest::mouseClick(Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
        });
        RightClick(P().SearchBox(1));
        QVERIFY(handled);
        QCOMPARE(P().ResultCalls(),
                 QStringList({QStringLiteral("JA1XYZ"), QStringLiteral("JA1XYZ")}));
        QCOMPARE(P().SearchBox(1)->text(), QStringLiteral("2:QSO"));
        QVERIFY(P().SearchBox(1)->isChecked());
        QCOMPARE(P().Doc().Search(0).sql,
                 std::string("SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' AND [MODE]='CW'"));
    }

    // Shift+Enter on the box of an empty slot; in the SQL box Ctrl+Enter types a line break and
    // Enter presses OK.
    void shiftEnterOpensItAndInTheSqlBoxEnterIsOkAndCtrlEnterALineBreak() {
        TypeCall(QStringLiteral("JA2AAA"));
        bool closedByEnter = false;
        WhenShown<CSearchConditionDlg>([&](CSearchConditionDlg* dialog) {
            // The slot's own flags, not the dialog's initial ones.
            QVERIFY(!Child<QCheckBox>(dialog, "capture")->isChecked());
            QVERIFY(!Child<QCheckBox>(dialog, "autoSearch")->isChecked());
            QTest::keyClicks(Child<QLineEdit>(dialog, "caption"), QStringLiteral("Same"));
            QTest::mouseClick(Child<QCheckBox>(dialog, "autoSearch"), Qt::LeftButton);
            auto* sql = Child<QPlainTextEdit>(dialog, "sql");
            sql->setFocus();
            QTest::keyClicks(sql, QStringLiteral("SELECT * FROM [%MyCall%]"));
            QTest::keyClick(sql, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(dialog->isVisible());
            QTest::keyClicks(sql, QStringLiteral("WHERE [CALL]='%Call%'"));
            QCOMPARE(sql->toPlainText(),
                     QStringLiteral("SELECT * FROM [%MyCall%]\nWHERE [CALL]='%Call%'"));
            QTest::keyClick(sql, Qt::Key_Return);
            closedByEnter = !dialog->isVisible() && dialog->result() == QDialog::Accepted;
        });
        P().SearchBox(2)->setFocus();
        QTest::keyClick(P().SearchBox(2), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(closedByEnter);
        const CSearchCondition& search = P().Doc().Search(1);
        QCOMPARE(search.caption, std::string("Same"));
        QCOMPARE(search.sql, std::string("SELECT * FROM [%MyCall%]\nWHERE [CALL]='%Call%'"));
        QCOMPARE(search.autoSearch, 1);
        QCOMPARE(search.capture, 0);
        QCOMPARE(P().SearchBox(2)->text(), QStringLiteral("1:Same"));
        // Its box shows its rows.
        QTest::mouseClick(P().SearchBox(2), Qt::LeftButton);
        QCOMPARE(P().ResultCalls(), QStringList({QStringLiteral("JA2AAA")}));
    }

    void anEmptySqlTextLeavesTheSearchUndefinedAndItsPaneEmpty() {
        TypeCall(QStringLiteral("JA1XYZ"));
        QTest::keyClick(P().Field("Call"), Qt::Key_Return);
        QCOMPARE(P().ResultCalls().size(), 3);
        QCOMPARE(P().SearchBox(1)->text(), QStringLiteral("3:QSO"));
        WhenShown<CSearchConditionDlg>([&](CSearchConditionDlg* dialog) {
            Child<QPlainTextEdit>(dialog, "sql")->clear();
            QTest::mouseClick(Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
        });
        RightClick(P().SearchBox(1));
        QVERIFY(!P().Doc().Search(0).results);
        QCOMPARE(P().Doc().Search(0).caption, std::string("QSO"));
        QCOMPARE(P().ResultCalls(), QStringList());
        // No count of rows that are gone: the box's own name, unchecked.
        QCOMPARE(P().SearchBox(1)->text(), QStringLiteral("検索1"));
        QVERIFY(!P().SearchBox(1)->isChecked());
    }

    void aChosenSoundPlaysAtOnceAndCancelKeepsTheOldOne() {
        const QString wav = QString::fromStdString(P().Folder() + "/hit.wav");
        {
            QFile file(wav);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QSignalSpy sounds(&P().Ui(), &CQtUiServices::soundRequested);
        bool shownRight = false;
        QStringList names;
        CFileChooserScript chooser([&](CFileChooser& shown) -> std::optional<QString> {
            names = ShownFilterNames(shown);
            shownRight =
                shown.acceptMode() == QFileDialog::AcceptOpen &&
                shown.fileMode() == QFileDialog::ExistingFile &&
                shown.directory().absolutePath() ==
                    QDir(QString::fromStdString(P().Folder())).absolutePath() &&
                shown.nameFilters() == QStringList({QStringLiteral("wavﾌｧｲﾙ *.wav (*.wav)"),
                                                    QStringLiteral("すべてのﾌｧｲﾙ *.* (*)")});
            return wav;
        });
        WhenShown<CSearchConditionDlg>([&](CSearchConditionDlg* dialog) {
            QTest::mouseClick(Child<QPushButton>(dialog, "browse"), Qt::LeftButton);
            QCOMPARE(Child<QLineEdit>(dialog, "sound")->text(), wav);
            QCOMPARE(sounds.count(), 1);
            QCOMPARE(sounds.at(0).at(0).toString(), wav);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(Child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
        });
        RightClick(P().SearchBox(1));
        QVERIFY(shownRight);
        // The file types by their names as given, their patterns not repeated.
        QCOMPARE(names, QStringList(
                            {QStringLiteral("wavﾌｧｲﾙ *.wav"), QStringLiteral("すべてのﾌｧｲﾙ *.*")}));
        QCOMPARE(chooser.Asked(), 1);
        QCOMPARE(P().Ui().LastSoundPath(), wav);
        QCOMPARE(P().Doc().Search(0).sound, std::string());
    }

    void theSqlBoxTakesTheLogsFont_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("shownFace");
        QTest::addColumn<double>("shownPoints");
        QTest::newRow("a face of the log")
            << QStringLiteral("ＭＳ ゴシック") << 120 << QStringLiteral("ＭＳ ゴシック") << 12.0;
        QTest::newRow("no face") << QString() << 0 << QStringLiteral("FixedSys") << 14.0;
    }
    void theSqlBoxTakesTheLogsFont() {
        QFETCH(QString, face);
        QFETCH(int, size);
        QFETCH(QString, shownFace);
        QFETCH(double, shownPoints);
        P().Doc().Fonts()[CKorvaneDoc::fontSearchSql] = {face.toStdString(), size};
        QFont shown;
        WhenShown<CSearchConditionDlg>([&](CSearchConditionDlg* dialog) {
            shown = Child<QPlainTextEdit>(dialog, "sql")->font();
            dialog->reject();
        });
        P().SearchBox(5)->setFocus();
        QTest::keyClick(P().SearchBox(5), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QCOMPARE(shown.family(), shownFace);
        QCOMPARE(shown.pointSizeF(), shownPoints);
    }
};

QTEST_MAIN(SearchConditionDlgTest)
#include "SearchConditionDlgTest.moc"
