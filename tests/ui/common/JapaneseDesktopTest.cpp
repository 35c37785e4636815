#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>

#include "support/QtTestSupport.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"

Q_DECLARE_METATYPE(Qt::Key)

namespace {

// The faces a line of text is drawn with in the font, one entry per change of face.
QStringList FacesOfLine(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
    return faces;
}

}  // namespace

// Qt's own texts and the program's texts as on a Japanese desktop, whatever this one's locale.
class JapaneseDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void questionButtonsAreJapaneseAndKeepTheirKeys_data();
    void questionButtonsAreJapaneseAndKeepTheirKeys();
    void aMessageIsDrawnInOneJapaneseFace();
    void theFileChooserIsJapanese();
    void theFontChooserIsJapanese();
    void everyWindowsFaceNameDrawsWithTheInstalledFaceOfItsPitch_data();
    void everyWindowsFaceNameDrawsWithTheInstalledFaceOfItsPitch();
};

void JapaneseDesktopTest::initTestCase() {
    // The test runs in the C locale, as a desktop in English would.
    QVERIFY2(UseJapaneseDesktop(), "qt6-translations-l10n is missing: scripts/deps installs it");
}

void JapaneseDesktopTest::questionButtonsAreJapaneseAndKeepTheirKeys_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");
    const QStringList yesNo{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
    const int alt = Qt::AltModifier;
    QTest::newRow("Yes and No, Alt+Y")
        << unsigned(mb::YESNO | mb::DEFBUTTON2) << yesNo << Qt::Key_Y << alt << int(IDYES);
    QTest::newRow("Yes and No, Alt+N")
        << unsigned(mb::YESNO) << yesNo << Qt::Key_N << alt << int(IDNO);
    QTest::newRow("Yes, No and Cancel, Alt+N")
        << unsigned(mb::YESNOCANCEL) << (yesNo + QStringList{QStringLiteral("キャンセル")})
        << Qt::Key_N << alt << int(IDNO);
    QTest::newRow("OK and Cancel, Esc")
        << unsigned(mb::OKCANCEL) << QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}
        << Qt::Key_Escape << 0 << int(IDCANCEL);
}

void JapaneseDesktopTest::questionButtonsAreJapaneseAndKeepTheirKeys() {
    QFETCH(unsigned, type);
    QFETCH(QStringList, texts);
    QFETCH(Qt::Key, key);
    QFETCH(int, modifiers);
    QFETCH(int, answer);

    CQtUiServices ui;
    QStringList shown;
    bool closedByKey = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) shown << button->text();
        // The buttons' Alt keys work in the active window.
        box->activateWindow();
        if (!QTest::qWaitForWindowActive(box)) QFAIL("the question never became active");
        QTest::keyClick(box, key, Qt::KeyboardModifiers(modifiers));
        // A button's Alt key clicks it as the mouse does, pressed for a moment.
        closedByKey = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
        if (!closedByKey) box->done(0);
    });
    const int answered = ui.MessageBox("テーブル JA1ABC を作成しますか？", type);
    std::sort(shown.begin(), shown.end());
    std::sort(texts.begin(), texts.end());
    QCOMPARE(shown, texts);
    QVERIFY(closedByKey);
    QCOMPARE(answered, answer);
}

void JapaneseDesktopTest::aMessageIsDrawnInOneJapaneseFace() {
    const QString face = JapaneseTextFace();
    QVERIFY(QFontDatabase::writingSystems(face).contains(QFontDatabase::Japanese));
    const QString text = QStringLiteral("ファイル JA1ABC.krv が見つかりません (7.050 MHz)");

    CQtUiServices ui;
    QFont labelFont;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == text) labelFont = label->font();
        box->done(0);
    });
    ui.MessageBox(text.toStdString(), mb::OK | mb::ICONEXCLAMATION);
    // Latin letters, digits and kana alike: no Latin face beside the Japanese one.
    QCOMPARE(FacesOfLine(text, labelFont), QStringList{face});
}

void JapaneseDesktopTest::theFileChooserIsJapanese() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CQtUiServices ui;
    QString nameLabel;
    QString acceptText;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            nameLabel = label->text();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QAbstractButton* accept = buttons->button(QDialogButtonBox::Open))
                acceptText = accept->text();
        dialog->reject();
    });
    FileDialogRequest request;
    request.title = "開く";
    request.initialPath = dir.path().toStdString();
    request.filters = {"Korvane ﾌｧｲﾙ (*.krv)"};
    QCOMPARE(ui.ChooseOpenFile(request), std::nullopt);
    QCOMPARE(nameLabel, QStringLiteral("ファイル名(&N):"));
    QCOMPARE(acceptText, QStringLiteral("開く(&O)"));
}

void JapaneseDesktopTest::theFontChooserIsJapanese() {
    CQtUiServices ui;
    CFontChoiceModel choice;
    choice.face = "ＭＳ ゴシック";
    choice.size = 90;
    QString title;
    WhenShown<QFontDialog>([&title](QFontDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    QCOMPARE(ui.ShowDialog(choice), IDCANCEL);
    QCOMPARE(title, QStringLiteral("フォントの選択"));
}

void JapaneseDesktopTest::everyWindowsFaceNameDrawsWithTheInstalledFaceOfItsPitch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("proportional");
    // As settings files, templates and hand-edited files spell them.
    QTest::newRow("the lists' default") << QStringLiteral("ＭＳ ゴシック") << false;
    QTest::newRow("an ideographic space") << QStringLiteral("ＭＳ\u3000ゴシック") << false;
    QTest::newRow("half-width kana") << QStringLiteral("MS ｺﾞｼｯｸ") << false;
    QTest::newRow("English, lower case") << QStringLiteral("ms gothic") << false;
    QTest::newRow("the form's and the SQL box's") << QStringLiteral("FixedSys") << false;
    QTest::newRow("the dialogs'") << QStringLiteral("MS Pｺﾞｼｯｸ") << true;
    QTest::newRow("full-width, proportional") << QStringLiteral("ＭＳ Ｐゴシック") << true;
    QTest::newRow("full-width P, ideographic space")
        << QStringLiteral("ＭＳ\u3000Ｐゴシック") << true;
    QTest::newRow("MS UI Gothic") << QStringLiteral("MS UI Gothic") << true;
}

// The log list, the dialogs and the font chooser draw a Windows face name with the installed
// face of its pitch: its letters one width for a fixed-pitch name, of their own widths for a
// proportional one. The chooser opens on the face the list is drawn with.
void JapaneseDesktopTest::everyWindowsFaceNameDrawsWithTheInstalledFaceOfItsPitch() {
    QFETCH(QString, name);
    QFETCH(bool, proportional);
    const QString installed = InstalledJapaneseFace(proportional);
    QVERIFY2(!installed.isEmpty(), "no Japanese face is installed (Debian: fonts-ipafont)");
    const QString expected = QFontInfo(QFont(installed)).family();
    const auto fixedPitch = [](const QFont& font) {
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(QLatin1Char('W')) ==
               metrics.horizontalAdvance(QLatin1Char('i'));
    };
    const QByteArray utf8 = name.toUtf8();

    CReportList list;
    list.SetListFont(utf8.constData(), 90);
    QCOMPARE(QFontInfo(list.font()).family(), expected);
    QCOMPARE(fixedPitch(list.font()), !proportional);

    const QFont dialog = DialogFont(utf8.constData(), 9);
    QCOMPARE(QFontInfo(dialog).family(), expected);
    QCOMPARE(fixedPitch(dialog), !proportional);

    CQtUiServices ui;
    CFontChoiceModel choice;
    choice.face = utf8.toStdString();
    choice.size = 90;
    QFont opened;
    WhenShown<QFontDialog>([&opened](QFontDialog* chooser) {
        opened = chooser->currentFont();
        chooser->reject();
    });
    QCOMPARE(ui.ShowDialog(choice), IDCANCEL);
    QCOMPARE(QFontInfo(opened).family(), expected);
}

QTEST_MAIN(JapaneseDesktopTest)
#include "JapaneseDesktopTest.moc"
