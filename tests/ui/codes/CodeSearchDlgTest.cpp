#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <string>
#include <vector>

#include "codes/CodeSearch.h"
#include "codes/CodeSet.h"
#include "document/KorvaneDoc.h"
#include "form/QsoStatus.h"
#include "support/NewLog.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "ui/codes/CodeSearchDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/ReportList.h"
#include "ui/form/KorvaneView.h"

namespace {

constexpr char kSeveralCandidates[] =
    "候補が複数あります。\n\n候補を１つに絞り込むか QTH を選択してから [OK] を押してください。";

// A new log JA1ABC with a small code table, its entry form shown; the code search of Down in
// Code is the real dialog, and the messages it shows are recorded.
class CSearchLog {
public:
    CSearchLog() : form(doc) {
        if (!m_cwd.Entered()) return;
        doc.AddView(&form);
        if (!MakeNewLog(doc, ui, m_dir.Path())) return;
        ui.onDialog = [](CDialogModel& model) {
            auto* search = dynamic_cast<CCodeSearchModel*>(&model);
            return search ? ShowCodeSearchDialog(*search, nullptr) : IDCANCEL;
        };
        CCodeSet codes(doc.GetDatabase());
        codes.CreateTable(CCodeSet::kDefaultTable);
        codes.Open(CRecordset::dynaset, CCodeSet::SelectAllStatement(CCodeSet::kDefaultTable));
        const struct {
            const char* code;
            int area;
            const char* type;
            const char* ken;
            const char* si;
            const char* yomi;
        } rows[] = {
            {"1001", 1, "市", "東京都", "八王子市", "ﾊﾁｵｳｼﾞｼ"},
            {"1002", 1, "市", "東京都", "立川市", "ﾀﾁｶﾜｼ"},
            {"1003", 1, "市", "東京都", "武蔵野市", "ﾑｻｼﾉｼ"},
            {"100101", 1, "区", "東京都", "千代田区", "ﾁﾖﾀﾞｸ"},
            {"2501", 3, "市", "京都府", "京都市", "ｷｮｳﾄｼ"},
            {"2502", 3, "市", "京都府", "福知山市", "ﾌｸﾁﾔﾏｼ"},
            {"25003", 3, "郡", "京都府", "乙訓郡", "ｵﾄｸﾆｸﾞﾝ"},
            {"4701", 0, "市", "沖縄県", "那覇市", "ﾅﾊｼ"},
        };
        for (const auto& r : rows) {
            codes.AddNew();
            codes.m_record.CODE = r.code;
            codes.m_record.AREA = r.area;
            codes.m_record.TYPE = r.type;
            codes.m_record.KEN = r.ken;
            codes.m_record.SI = r.si;
            codes.m_record.YOMI = r.yomi;
            codes.Update();
        }
        form.show();
        form.activateWindow();
        ready = QTest::qWaitForWindowActive(&form);
        ui.asked.clear();
    }
    ~CSearchLog() {
        doc.DeleteContents();
        doc.RemoveView(&form);
        m_cwd.Restore();
    }

    QLineEdit* Field(const char* name) {
        return form.findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    void Type(QWidget* w, const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Types the call sign, then Down in Code with the dialog answered by handler; false when no
    // dialog came.
    [[nodiscard]] bool DownInCode(const QString& call,
                                  std::function<void(CCodeSearchDlg*)> handler) {
        Field("Call")->setFocus();
        Type(Field("Call"), call);
        Field("Code")->setFocus();
        bool shown = false;
        WhenShown<CCodeSearchDlg>([&shown, &handler](CCodeSearchDlg* dialog) {
            shown = true;
            // Focus moves inside the dialog (arrow keys in a group, the list taking the focus)
            // need it to be the active window.
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog)) {
                dialog->reject();
                QFAIL("the code search never became the active window");
            }
            handler(dialog);
        });
        QTest::keyClick(Field("Code"), Qt::Key_Down);
        return shown;
    }

    CScriptedUi ui;
    CKorvaneDoc doc;
    CKorvaneView form;
    bool ready = false;

private:
    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
};

QRadioButton* Radio(CCodeSearchDlg* dialog, const char* name) {
    return dialog->findChild<QRadioButton*>(QString::fromUtf8(name));
}
QLineEdit* Reading(CCodeSearchDlg* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("reading"));
}
QString Count(CCodeSearchDlg* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("count"))->text();
}
// The codes the list shows, top first, read from its cells.
QStringList Listed(CCodeSearchDlg* dialog) {
    QStringList codes;
    const QAbstractItemModel* rows = dialog->List()->model();
    for (int r = 0; r < rows->rowCount(); ++r) codes << rows->index(r, 0).data().toString();
    return codes;
}
void Click(CCodeSearchDlg* dialog, const char* name) {
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromUtf8(name)), Qt::LeftButton);
}
void TypeInto(QWidget* w, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

class CodeSearchDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void theCallSignPresetsTheArea_data();
    void theCallSignPresetsTheArea();
    void everyChangeQueriesAgain();
    void theOnlyRowIsTakenAtOnce();
    void theChosenRowIsTaken();
    void severalRowsWithoutAChoiceAreRefused();
    void cancelChangesNothing();
    void aLogWithoutCodesSaysWhereTheyComeFrom();
    void theListFollowsTheDialogsSize();
    void theReadingOpensTheInputMethod();
    void controlsFitAndShowTheJapaneseFace();
};

void CodeSearchDlgTest::theCallSignPresetsTheArea_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("typeAllFocused");
    QTest::newRow("area 1") << "JA1XYZ"
                            << "area1" << QStringList{"1001", "1002", "1003", "100101"} << true;
    QTest::newRow("area 0 compares AREA with 0") << "JR0XYZ"
                                                 << "area0" << QStringList{"4701"} << true;
    QTest::newRow("no area: every row")
        << "X"
        << "areaAll"
        << QStringList{"1001", "1002", "1003", "100101", "2501", "2502", "25003", "4701"} << false;
}

void CodeSearchDlgTest::theCallSignPresetsTheArea() {
    QFETCH(QString, call);
    QFETCH(QString, checked);
    QFETCH(QStringList, listed);
    QFETCH(bool, typeAllFocused);
    CSearchLog log;
    QVERIFY(log.ready);
    QVERIFY(log.DownInCode(call, [&](CCodeSearchDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("CODE検索"));
        QVERIFY(Radio(dialog, checked.toUtf8().constData())->isChecked());
        QVERIFY(Radio(dialog, "typeAll")->isChecked());
        QCOMPARE(Listed(dialog), listed);
        QCOMPARE(Count(dialog), QString::number(listed.size()));
        QCOMPARE(dialog->focusWidget() == Radio(dialog, "typeAll"), typeAllFocused);
        dialog->reject();
    }));
    QVERIFY(log.ui.asked.empty());
}

void CodeSearchDlgTest::everyChangeQueriesAgain() {
    CSearchLog log;
    QVERIFY(log.ready);
    QVERIFY(log.DownInCode("JA1XYZ", [&](CCodeSearchDlg* dialog) {
        Click(dialog, "area3");
        QCOMPARE(Listed(dialog), (QStringList{"2501", "2502", "25003"}));
        Click(dialog, "type1");
        QCOMPARE(Listed(dialog), (QStringList{"2501", "2502"}));
        QCOMPARE(dialog->Search().LastFilter(), "TYPE='市' AND AREA=3");
        Reading(dialog)->setFocus();
        TypeInto(Reading(dialog), QStringLiteral("ｷ"));
        QCOMPARE(dialog->Search().LastFilter(), "TYPE='市' AND AREA=3 AND YOMI like 'ｷ%'");
        QCOMPARE(Listed(dialog), QStringList{"2501"});
        QCOMPARE(Count(dialog), QStringLiteral("1"));
        TypeInto(Reading(dialog), QStringLiteral("'"));
        QCOMPARE(Listed(dialog), QStringList{});
        QCOMPARE(Count(dialog), QStringLiteral("0"));
        QTest::keyClick(Reading(dialog), Qt::Key_Backspace);
        QTest::keyClick(Reading(dialog), Qt::Key_Backspace);
        QCOMPARE(dialog->Search().LastFilter(), "TYPE='市' AND AREA=3");
        QCOMPARE(Count(dialog), QStringLiteral("2"));
        // Arrow keys in a group choose without a click, and query too.
        Radio(dialog, "type1")->setFocus();
        QTest::keyClick(Radio(dialog, "type1"), Qt::Key_Right);
        QVERIFY(Radio(dialog, "type2")->isChecked());
        QCOMPARE(Listed(dialog), QStringList{"25003"});
        dialog->reject();
    }));
    QVERIFY(log.ui.asked.empty());
}

void CodeSearchDlgTest::theOnlyRowIsTakenAtOnce() {
    CSearchLog log;
    QVERIFY(log.ready);
    CQsoRecord worked;
    worked.CALL = "JA1ZZZ";
    worked.DATE = COrvDateTime(2024, 5, 1, 12, 0, 0);
    worked.CODE = "1003";
    worked.MODE = "CW";
    worked.FREQ = "7.025";
    QCOMPARE(log.doc.StoreQso(worked), 0);
    log.Field("Mode")->setFocus();
    log.Type(log.Field("Mode"), "CW");
    log.Field("Freq")->setFocus();
    log.Type(log.Field("Freq"), "7.010");
    QSignalSpy status(&log.form, &CKorvaneView::qsoStatusChanged);
    QVERIFY(log.DownInCode("JA1XYZ", [&](CCodeSearchDlg* dialog) {
        Reading(dialog)->setFocus();
        TypeInto(Reading(dialog), QStringLiteral("ﾑ"));
        QCOMPARE(Listed(dialog), QStringList{"1003"});
        QVERIFY(!dialog->List()->selectionModel()->hasSelection());
        QTest::keyClick(Reading(dialog), Qt::Key_Return);
    }));
    QVERIFY(log.ui.asked.empty());
    QCOMPARE(log.Field("Code")->text(), QStringLiteral("1003"));
    QCOMPARE(log.Field("QTH")->text(), QStringLiteral("東京都武蔵野市"));
    QCOMPARE(log.form.StatusKind(), static_cast<int>(QsoStatus::qso));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("QSO"));
    QCOMPARE(log.form.focusWidget(), log.Field("Name"));
}

void CodeSearchDlgTest::theChosenRowIsTaken() {
    CSearchLog log;
    QVERIFY(log.ready);
    QVERIFY(log.DownInCode("JA3XYZ", [&](CCodeSearchDlg* dialog) {
        Click(dialog, "type1");
        QCOMPARE(Listed(dialog), (QStringList{"2501", "2502"}));
        CReportList* list = dialog->List();
        const QRect second = list->visualRect(list->model()->index(1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        Click(dialog, "ok");
    }));
    QVERIFY(log.ui.asked.empty());
    QCOMPARE(log.Field("Code")->text(), QStringLiteral("2502"));
    QCOMPARE(log.Field("QTH")->text(), QStringLiteral("京都府福知山市"));
    QCOMPARE(log.form.StatusKind(), static_cast<int>(QsoStatus::first));
}

void CodeSearchDlgTest::severalRowsWithoutAChoiceAreRefused() {
    CSearchLog log;
    QVERIFY(log.ready);
    QVERIFY(log.DownInCode("JA3XYZ", [&](CCodeSearchDlg* dialog) {
        Click(dialog, "ok");
        QVERIFY(dialog->isVisible());
        // No row at all: the same message.
        Reading(dialog)->setFocus();
        TypeInto(Reading(dialog), QStringLiteral("ﾝ"));
        QCOMPARE(Count(dialog), QStringLiteral("0"));
        Click(dialog, "ok");
        QVERIFY(dialog->isVisible());
        // The list taking the focus with rows and no selection selects its first row.
        QTest::keyClick(Reading(dialog), Qt::Key_Backspace);
        dialog->List()->setFocus();
        QCOMPARE(dialog->Search().ChosenRow(), 0);
        Click(dialog, "ok");
    }));
    QCOMPARE(log.ui.asked.size(), std::size_t{2});
    for (const CScriptedUi::Asked& asked : log.ui.asked) {
        QCOMPARE(asked.text, std::string(kSeveralCandidates));
        QCOMPARE(asked.type, mb::OK);
    }
    QCOMPARE(log.Field("Code")->text(), QStringLiteral("2501"));
}

void CodeSearchDlgTest::cancelChangesNothing() {
    CSearchLog log;
    QVERIFY(log.ready);
    log.Field("QTH")->setFocus();
    log.Type(log.Field("QTH"), QStringLiteral("どこか"));
    QVERIFY(log.DownInCode("JA3XYZ", [&](CCodeSearchDlg* dialog) {
        Click(dialog, "type2");
        QTest::keyClick(dialog, Qt::Key_Escape);
    }));
    QCOMPARE(log.Field("Code")->text(), QString());
    QCOMPARE(log.Field("QTH")->text(), QStringLiteral("どこか"));
    QCOMPARE(log.form.StatusKind(), 0);
}

// Down in Code on a log no code table was imported into: one message in Japanese naming what
// is missing and the menu item that reads it, however much is typed; what the operator typed
// stays.
void CodeSearchDlgTest::aLogWithoutCodesSaysWhereTheyComeFrom() {
    CSearchLog log;
    QVERIFY(log.ready);
    log.doc.GetDatabase()->ExecuteSQL("DROP TABLE [CODE]");
    log.Field("QTH")->setFocus();
    log.Type(log.Field("QTH"), QStringLiteral("どこか"));
    QVERIFY(log.DownInCode("JA3XYZ", [&](CCodeSearchDlg* dialog) {
        QCOMPARE(Count(dialog), QStringLiteral("0"));
        Reading(dialog)->setFocus();
        TypeInto(Reading(dialog), QStringLiteral("ｷｮ"));
        Click(dialog, "type1");
        QTest::keyClick(dialog, Qt::Key_Escape);
    }));
    QCOMPARE(log.ui.asked.size(), std::size_t{1});
    QCOMPARE(log.ui.asked[0].text, std::string(CCodeSearch::kNoCodeTableMessage));
    QVERIFY(log.ui.asked[0].text.find("no such table") == std::string::npos);
    QVERIFY(log.ui.asked[0].text.find("JCC, JCG ﾃﾞｰﾀの読み込み") != std::string::npos);
    QCOMPARE(log.Field("Call")->text(), QStringLiteral("JA3XYZ"));
    QCOMPARE(log.Field("QTH")->text(), QStringLiteral("どこか"));
}

void CodeSearchDlgTest::theListFollowsTheDialogsSize() {
    CSearchLog log;
    QVERIFY(log.ready);
    QVERIFY(log.DownInCode("JA1XYZ", [&](CCodeSearchDlg* dialog) {
        CReportList* list = dialog->List();
        const QPoint topLeft = list->geometry().topLeft();
        for (const QSize size : {dialog->size() + QSize(120, 80), dialog->size()}) {
            dialog->resize(size);
            QCOMPARE(list->geometry().topLeft(), topLeft);
            QCOMPARE(list->geometry().right(), dialog->rect().right() - 2);
            QCOMPARE(list->geometry().bottom(), dialog->rect().bottom() - 2);
        }
        // Columns of (width + 2) letters W in the list font: CODE 8, the place name 26.
        const int w = list->fontMetrics().horizontalAdvance(QLatin1Char('W'));
        QCOMPARE(list->columnWidth(0), 10 * w);
        QCOMPARE(list->columnWidth(1), 28 * w);
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("市区郡町村名"));
        dialog->reject();
    }));
}

void CodeSearchDlgTest::theReadingOpensTheInputMethod() {
    CSearchLog log;
    QVERIFY(log.ready);
    QVERIFY(log.DownInCode("JA1XYZ", [&](CCodeSearchDlg* dialog) {
        QLineEdit* reading = Reading(dialog);
        reading->setAttribute(Qt::WA_InputMethodEnabled, false);  // closed by hand before
        reading->setFocus();
        QVERIFY(reading->testAttribute(Qt::WA_InputMethodEnabled));
        // What an input method commits is a reading like any typed one.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("ﾀﾁ"));
        QCoreApplication::sendEvent(reading, &commit);
        QCOMPARE(Listed(dialog), QStringList{"1002"});
        dialog->reject();
    }));
}

void CodeSearchDlgTest::controlsFitAndShowTheJapaneseFace() {
    CSearchLog log;
    QVERIFY(log.ready);
    CCodeSearchModel model;
    model.database = log.doc.GetDatabase();
    model.callArea = 1;
    CCodeSearchDlg dialog(model);
    CheckLayoutAndSave(dialog, QStringLiteral("code-search"));
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
        QVERIFY2(radio->sizeHint().width() <= radio->width(), qPrintable(radio->text()));
        QVERIFY2(radio->sizeHint().height() <= radio->height(), qPrintable(radio->text()));
        QVERIFY2(radio->parentWidget()->rect().contains(radio->geometry()),
                 qPrintable(radio->text()));
    }
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
}

QTEST_MAIN(CodeSearchDlgTest)
#include "CodeSearchDlgTest.moc"
