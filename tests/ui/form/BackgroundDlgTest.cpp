// The painted background in the running program: the background dialog reached through its
// menu command, its preview, and the entry form painted in its 64 bands.

#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <set>

#include "form/Background.h"
#include "support/LogWindow.h"
#include "support/OffscreenScreens.h"
#include "support/QtTestSupport.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/form/BackgroundDlg.h"
#include "ui/form/BackgroundPaint.h"
#include "util/OrvDateTime.h"

namespace {

using Answer = std::function<void(CBackgroundDlg*)>;

// A colour is stored as red + 256 * green + 65536 * blue, so white is 255 * (1 + 256 + 65536) =
// 16777215.
constexpr int kBlack = 0;
constexpr int kWhite = 16777215;

QColor Gray(int level) { return {level, level, level}; }

template <class Widget = QWidget>
Widget* Child(QWidget* dialog, const char* name) {
    // Finds a child by its object name and gives null when there is none of that name and type.
    return dialog->findChild<Widget*>(QString::fromUtf8(name));
}
QLineEdit* Box(CBackgroundDlg* dialog, const char* name) { return Child<QLineEdit>(dialog, name); }
// click() does nothing on a disabled button and returns once the handlers connected to it have
// run.
void Click(CBackgroundDlg* dialog, const char* name) { Child<QPushButton>(dialog, name)->click(); }
// Sends real mouse events, which a disabled radio button ignores.
void Choose(CBackgroundDlg* dialog, const char* radio) {
    QTest::mouseClick(Child<QRadioButton>(dialog, radio), Qt::LeftButton);
}
// Replaces the text key by key, as a user would. The old text is deleted first, so the new one is
// never appended to it.
void Set(CBackgroundDlg* dialog, const char* box, const QString& text) {
    QLineEdit* edit = Box(dialog, box);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
// Names and values pair up by index, the start colour first. This only types: the dialog takes the
// colours over when Update, a radio button or OK reads the boxes.
void SetColors(CBackgroundDlg* dialog, int start, int end) {
    const char* const names[] = {"startRed", "startGreen", "startBlue",
                                 "endRed",   "endGreen",   "endBlue"};
    const CRgb s = ColorComponents(start);
    const CRgb e = ColorComponents(end);
    const int values[] = {s.red, s.green, s.blue, e.red, e.green, e.blue};
    for (int i = 0; i < 6; ++i) Set(dialog, names[i], QString::number(values[i]));
}
// What the dialog's own background shows at a point: its preview, without the controls.
QColor PreviewAt(CBackgroundDlg* dialog, QPoint at) {
    // Only the window background is rendered, without child widgets, so a control lying over the
    // point does not matter. A point the dialog leaves unpainted would stay magenta.
    QImage image(dialog->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    dialog->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    painter.end();
    return image.pixelColor(at);
}

}  // namespace

class BackgroundDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CLogWindow> m_log;

    CLogWindow& Log() { return *m_log; }
    // Opens the background dialog by its menu command and answers it.
    bool Background(const Answer& answer) {
        // The answer is arranged first, because the settings are read as soon as the menu command
        // returns, when the dialog has already closed. Each answer therefore has to end with OK or
        // Cancel.
        WhenShown<CBackgroundDlg>(answer);
        return Log().ChooseMenuCommand(ID_BACKGROUND);
    }
    // The form as painted now.
    QImage FormImage() { return Log().Form()->grab().toImage(); }
    // Compares the label's raw text, markup included, and gives null when no label matches.
    QLabel* FormLabel(const QString& text) {
        for (QLabel* label : Log().Form()->findChildren<QLabel*>())
            if (label->text() == text) return label;
        return nullptr;
    }

private slots:
    void init() {
        // This size needs the enlarged screen that main sets up.
        m_log = std::make_unique<CLogWindow>(1000, 1000);
        QVERIFY(m_log->ready);
    }
    void cleanup() { m_log.reset(); }

    void theDialogOpensWithTheLogsSettings();
    void theFormIsPaintedInTheBandsOfTheWorkedExample();
    void thirtyAndHundredPixelAreas();
    void aComponentOf300IsStoredAs44();
    void thePreviewFollowsRadioButtonsAndUpdateButNotTyping();
    void aClickOnUpdateLeavesOkTheOnlyButtonDrawnAsDefault();
    void aTextThatIsNoIntegerIsRefused();
    void spinButtonsStepTheirBoxesWithinTheRange();
    void labelsAreDarkBlueOverAPaintedBackgroundAndFieldsBlackOnWhite();
    void controlsFitAndShowTheJapaneseFace();
    void screenshotOfTheFormWithAGradient();
};

void BackgroundDlgTest::theDialogOpensWithTheLogsSettings() {
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("背景色のｶｽﾀﾏｲｽﾞ"));
        QVERIFY(Child<QRadioButton>(dialog, "typeNone")->isChecked());
        QCOMPARE(Box(dialog, "startRed")->text(), QStringLiteral("51"));
        QCOMPARE(Box(dialog, "startGreen")->text(), QStringLiteral("153"));
        QCOMPARE(Box(dialog, "startBlue")->text(), QStringLiteral("255"));
        for (const char* box : {"endRed", "endGreen", "endBlue"})
            QCOMPARE(Box(dialog, box)->text(), QStringLiteral("255"));
        // The bitmap is never offered.
        QVERIFY(!Child<QRadioButton>(dialog, "typeBitmap")->isEnabled());
        QVERIFY(!Box(dialog, "bitmapPath")->isEnabled());
        QVERIFY(Box(dialog, "bitmapPath")->text().isEmpty());
        QVERIFY(!Child<QPushButton>(dialog, "browse")->isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "ok")->isDefault());
        // Cancel leaves the settings as they were, whatever the dialog showed.
        Choose(dialog, "typeSolid");
        Click(dialog, "cancel");
    }));
    QCOMPARE(Log().Doc().BackgroundType(), 0);
    // The same colour as in the boxes above: 51 + 256 * 153 + 65536 * 255 = 16750899.
    QCOMPARE(Log().Doc().BackgroundStart(), 16750899);
    QCOMPARE(Log().Doc().BackgroundEnd(), kWhite);
}

void BackgroundDlgTest::theFormIsPaintedInTheBandsOfTheWorkedExample() {
    // The form's row 640 pixels high.
    QSplitter* splitter = Log().Frame()->Splitter();
    // At 640 pixels each of the 64 bands is exactly 10 rows high, which makes the expected rows
    // easy to state.
    splitter->setSizes({640, 100, 100});
    // The new size may arrive only with later events, so the comparison is retried.
    QTRY_COMPARE(Log().Form()->height(), 640);

    QVERIFY(Background([](CBackgroundDlg* dialog) {
        Choose(dialog, "typeTopToBottom");
        SetColors(dialog, kBlack, kWhite);
        Click(dialog, "ok");
    }));
    QCOMPARE(Log().Doc().BackgroundType(), 2);
    QCOMPARE(Log().Doc().BackgroundStart(), kBlack);
    QCOMPARE(Log().Doc().BackgroundEnd(), kWhite);

    // A column beside the controls: every row in the colour of its band.
    QImage image = FormImage();
    QCOMPARE(image.height(), 640);
    const int x = image.width() - 2;
    QCOMPARE(image.pixelColor(x, 0), Gray(0));  // band 0, rows 0 to 9
    QCOMPARE(image.pixelColor(x, 9), Gray(0));
    QCOMPARE(image.pixelColor(x, 10), Gray(3));  // band 1, rows 10 to 19
    QCOMPARE(image.pixelColor(x, 19), Gray(3));
    // The level is trunc(63 * 255 / 64) = 251. The last band stops one step short of the end
    // colour, so white itself is not reached.
    QCOMPARE(image.pixelColor(x, 630), Gray(251));  // band 63, rows 630 to 639
    QCOMPARE(image.pixelColor(x, 639), Gray(251));
    // The order of the integer operations matters: y / 10 gives the band first, then the level is
    // truncated. Row 25 is in band 2 and has level 510 / 64 = 7.
    for (int y = 0; y < 640; ++y) QCOMPARE(image.pixelColor(x, y), Gray(y / 10 * 255 / 64));
    // Under the controls too: the last row across the whole width.
    for (int column = 0; column < image.width(); ++column)
        QCOMPARE(image.pixelColor(column, 639), Gray(251));

    // White to black.
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        // The type is not chosen again, since the dialog opens with the stored one, top to bottom.
        SetColors(dialog, kWhite, kBlack);
        Click(dialog, "ok");
    }));
    image = FormImage();
    QCOMPARE(image.pixelColor(x, 5), Gray(255));
    // Falling colours truncate towards zero as well: band 1 is 255 - trunc(255 / 64) = 252, and
    // band 63 below is 255 - 251 = 4.
    QCOMPARE(image.pixelColor(x, 15), Gray(252));
    QCOMPARE(image.pixelColor(x, 635), Gray(4));

    // Left to right over the width of the form: band k from trunc(k × W / 64).
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        Choose(dialog, "typeLeftToRight");
        SetColors(dialog, kBlack, kWhite);
        Click(dialog, "ok");
    }));
    image = FormImage();
    const int width = image.width();
    for (int k = 0; k < 64; ++k) {
        const int left = k * width / 64;
        // A band that starts where the next one starts has no pixels to look at.
        if (left == (k + 1) * width / 64) continue;
        // Row 630 lies close to the bottom edge, away from the controls.
        QCOMPARE(image.pixelColor(left, 630), Gray(k * 255 / 64));
    }

    // Type 0: the standard background again.
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        Choose(dialog, "typeNone");
        Click(dialog, "ok");
    }));
    image = FormImage();
    // Without a painted background the form shows its palette's window colour.
    QCOMPARE(image.pixelColor(x, 635), Log().Form()->palette().color(QPalette::Window));
}

void BackgroundDlgTest::thirtyAndHundredPixelAreas() {
    // The painting the form and the dialog share, over areas the form is never given.
    QImage narrow(30, 10, QImage::Format_RGB32);
    // Magenta is no colour of the gradient, so a column that no band covers would be noticed.
    narrow.fill(Qt::magenta);
    {
        QPainter painter(&narrow);
        QVERIFY(PaintBackground(painter, narrow.size(), backgroundLeftToRight, kBlack, kWhite));
    }
    std::set<QRgb> bands;
    for (int x = 0; x < 30; ++x) {
        // Several bands can start at the same column, and the last of them is the one that shows.
        // At x = 0 bands 0, 1 and 2 all start, since 30 * 2 / 64 = 0 but 30 * 3 / 64 = 1, so the
        // column has band 2's level, 7.
        int band = 63;
        while (30 * band / 64 > x) --band;
        QCOMPARE(narrow.pixelColor(x, 5), Gray(band * 255 / 64));
        bands.insert(narrow.pixel(x, 5));
    }
    // Neighbouring levels differ by at least 3, so 30 columns of 30 different bands give 30
    // different colours.
    QCOMPARE(bands.size(), std::size_t{30});  // 34 of the 64 bands are empty

    QImage low(20, 100, QImage::Format_RGB32);
    low.fill(Qt::magenta);
    {
        QPainter painter(&low);
        QVERIFY(PaintBackground(painter, low.size(), backgroundTopToBottom, kBlack, kWhite));
    }
    for (int k = 0; k < 64; ++k) {
        const int top = 100 * k / 64;
        const int bottom = 100 * (k + 1) / 64;
        // 100 / 64 is about 1.56, so the heights alternate between 1 and 2. Band 0 is row 0 alone,
        // and band 1 covers rows 1 and 2.
        QVERIFY(bottom - top == 1 || bottom - top == 2);
        for (int y = top; y < bottom; ++y) QCOMPARE(low.pixelColor(10, y), Gray(k * 255 / 64));
    }

    // Type 0 leaves the area to the standard erase; a type outside 1 to 3 paints nothing but
    // counts as done.
    QImage untouched(10, 10, QImage::Format_RGB32);
    untouched.fill(Qt::magenta);
    QPainter painter(&untouched);
    QVERIFY(!PaintBackground(painter, untouched.size(), backgroundNone, kBlack, kWhite));
    QVERIFY(PaintBackground(painter, untouched.size(), backgroundBitmap, kBlack, kWhite));
    painter.end();
    // Still magenta after both calls, so a true result does not mean that something was painted.
    QCOMPARE(untouched.pixelColor(5, 5), QColor(Qt::magenta));
}

void BackgroundDlgTest::aComponentOf300IsStoredAs44() {
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        Choose(dialog, "typeSolid");
        // Only the low byte is kept: 300 - 256 = 44.
        Set(dialog, "startRed", QStringLiteral("300"));
        Click(dialog, "ok");
    }));
    QCOMPARE(Log().Doc().BackgroundType(), 1);
    QCOMPARE(ColorComponents(Log().Doc().BackgroundStart()), (CRgb{44, 153, 255}));
    // A solid background uses the start colour alone.
    QCOMPARE(FormImage().pixelColor(FormImage().width() - 2, 2), QColor(44, 153, 255));
    // The settings file keeps the stored colour.
    QVERIFY(Log().ChooseMenuCommand(ID_FILE_SAVE));
    // Reads the saved file afresh. The default of -1 tells a missing key from a stored value.
    const COrvProfile written(Log().LogPath());
    QCOMPARE(written.GetInt("Bgcolor", "Type", -1), 1);
    QCOMPARE(written.GetInt("Bgcolor", "Start", -1), 44 + 256 * 153 + 65536 * 255);
    // Opened again, the dialog shows the stored byte.
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        QCOMPARE(Box(dialog, "startRed")->text(), QStringLiteral("44"));
        Click(dialog, "cancel");
    }));
}

void BackgroundDlgTest::aClickOnUpdateLeavesOkTheOnlyButtonDrawnAsDefault() {
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        auto* ok = Child<QPushButton>(dialog, "ok");
        auto* apply = Child<QPushButton>(dialog, "apply");
        // The style draws the default button, and a button that holds the focus, with the same
        // highlighted outline.
        const auto drawnAsDefault = [](QPushButton* button) {
            return button->isDefault() || button->hasFocus();
        };
        QVERIFY(drawnAsDefault(ok));
        QVERIFY(!drawnAsDefault(apply));
        // The operator's preview: a value typed, 更新 clicked; the typing goes on in the box.
        Set(dialog, "startRed", QStringLiteral("0"));
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!drawnAsDefault(apply));
        QVERIFY(ok->isDefault());
        QCOMPARE(dialog->focusWidget(), Box(dialog, "startRed"));
        const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(dialog->grab().save(
                QDir(folder).filePath(QStringLiteral("background-after-update.png"))));
        }
        // Enter is OK's.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }));
    QCOMPARE(ColorComponents(Log().Doc().BackgroundStart()).red, 0);
}

void BackgroundDlgTest::thePreviewFollowsRadioButtonsAndUpdateButNotTyping() {
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        const QPoint corner(1, 1);
        // The standard colour depends on the palette, so it is measured before a type is chosen
        // and compared again at the end.
        const QColor standard = PreviewAt(dialog, corner);
        QCOMPARE(dialog->Type(), 0);
        Choose(dialog, "typeSolid");  // at once
        QCOMPARE(dialog->Type(), 1);
        QCOMPARE(PreviewAt(dialog, corner), QColor(51, 153, 255));
        Set(dialog, "startRed", QStringLiteral("0"));
        QCOMPARE(PreviewAt(dialog, corner), QColor(51, 153, 255));  // typing alone: not yet
        Click(dialog, "apply");
        QCOMPARE(PreviewAt(dialog, corner), QColor(0, 153, 255));
        Set(dialog, "startGreen", QStringLiteral("0"));
        Choose(dialog, "typeTopToBottom");  // a radio button reads the boxes too
        // The first row is in band 0, which is exactly the start colour. Its green is already the
        // 0 typed just before.
        QCOMPARE(PreviewAt(dialog, corner), QColor(0, 0, 255));
        const QPoint bottom(1, dialog->height() - 1);
        // Red and green rise from 0 to trunc(63 * 255 / 64) = 251, while blue is 255 at both ends
        // and does not change.
        QCOMPARE(PreviewAt(dialog, bottom), QColor(251, 251, 255));  // 63/64 of the way
        Choose(dialog, "typeNone");
        QCOMPARE(PreviewAt(dialog, corner), standard);
        Click(dialog, "cancel");
    }));
    // The preview works on the dialog's own values. After Cancel the document still has its old
    // type and colour.
    QCOMPARE(Log().Doc().BackgroundType(), 0);
    QCOMPARE(Log().Doc().BackgroundStart(), 16750899);
}

void BackgroundDlgTest::aTextThatIsNoIntegerIsRefused() {
    // Both handlers hold a copy of the pointer, so the string lives as long as either of them.
    auto message = std::make_shared<QString>();
    QVERIFY(Background([message](CBackgroundDlg* dialog) {
        // The type is still none, which uses no colour, yet the text is refused all the same.
        Set(dialog, "endGreen", QStringLiteral("abc"));
        // Has to be in place before the click on OK, which brings the message up. The text is
        // compared right after that click.
        WhenShown<QMessageBox>([message](QMessageBox* box) {
            *message = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        Click(dialog, "ok");
        QCOMPARE(*message, QStringLiteral("整数を入力してください。"));
        // The dialog stays open with the box to correct in the focus.
        QVERIFY(dialog->isVisible());
        // The focus may come back only after the message box has closed, so this is retried. The
        // cast gives both sides the same pointer type, which QCOMPARE needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Box(dialog, "endGreen")));
        // Blanks around the number are accepted.
        Set(dialog, "endGreen", QStringLiteral(" 7 "));
        Choose(dialog, "typeSolid");
        Click(dialog, "ok");
    }));
    QCOMPARE(Log().Doc().BackgroundType(), 1);
    // The end colour is stored although a solid background does not use it.
    QCOMPARE(ColorComponents(Log().Doc().BackgroundEnd()), (CRgb{255, 7, 255}));
}

void BackgroundDlgTest::spinButtonsStepTheirBoxesWithinTheRange() {
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        auto* spin = Child<CSpinButton>(dialog, "startRedSpin");
        QVERIFY(spin != nullptr);
        // At the right edge of its box.
        QCOMPARE(spin->geometry().left(), Box(dialog, "startRed")->geometry().right() + 1);
        QCOMPARE(spin->geometry().top(), Box(dialog, "startRed")->geometry().top());
        // From 51, one step up gives 52 and two steps down give 50. The Up key in the box then
        // brings back 51, the value checked at the end.
        QTest::mouseClick(spin->Up(), Qt::LeftButton);
        QCOMPARE(Box(dialog, "startRed")->text(), QStringLiteral("52"));
        QTest::mouseClick(spin->Down(), Qt::LeftButton);
        QTest::mouseClick(spin->Down(), Qt::LeftButton);
        QCOMPARE(Box(dialog, "startRed")->text(), QStringLiteral("50"));
        // The arrow keys in the box.
        Box(dialog, "startRed")->setFocus();
        QTest::keyClick(Box(dialog, "startRed"), Qt::Key_Up);
        QCOMPARE(Box(dialog, "startRed")->text(), QStringLiteral("51"));
        // 0 to 255, a plain integer.
        auto* blue = Child<CSpinButton>(dialog, "startBlueSpin");
        // The box is already at the upper limit, so a step up changes nothing.
        QTest::mouseClick(blue->Up(), Qt::LeftButton);
        QCOMPARE(Box(dialog, "startBlue")->text(), QStringLiteral("255"));
        Set(dialog, "endRed", QStringLiteral("300"));
        QTest::mouseClick(Child<CSpinButton>(dialog, "endRedSpin")->Down(), Qt::LeftButton);
        // The step counts from the limit and not from the typed number: 300 is taken as 255, and
        // one less is 254. Typed and confirmed without a step, 300 would be stored as 44.
        QCOMPARE(Box(dialog, "endRed")->text(), QStringLiteral("254"));
        Set(dialog, "endGreen", QStringLiteral("0"));
        QTest::mouseClick(Child<CSpinButton>(dialog, "endGreenSpin")->Down(), Qt::LeftButton);
        QCOMPARE(Box(dialog, "endGreen")->text(), QStringLiteral("0"));
        Click(dialog, "ok");
    }));
    // OK stores the stepped values 254 and 0, with blue untouched at 255.
    QCOMPARE(ColorComponents(Log().Doc().BackgroundEnd()), (CRgb{254, 0, 255}));
    QCOMPARE(ColorComponents(Log().Doc().BackgroundStart()), (CRgb{51, 153, 255}));
}

void BackgroundDlgTest::labelsAreDarkBlueOverAPaintedBackgroundAndFieldsBlackOnWhite() {
    QLabel* call = FormLabel(QStringLiteral("<u>C</u>all"));
    QVERIFY(call != nullptr);
    auto* search = Log().Form()->findChild<QPushButton*>(QStringLiteral("Search1"));
    const QColor standardText = Log().Form()->palette().color(QPalette::WindowText);
    QCOMPARE(call->palette().color(QPalette::WindowText), standardText);
    QVERIFY(!call->autoFillBackground());

    QVERIFY(Background([](CBackgroundDlg* dialog) {
        Choose(dialog, "typeSolid");
        // Over the preview the dialog's labels and radio buttons are black.
        QCOMPARE(Child<QRadioButton>(dialog, "typeSolid")->palette().color(QPalette::WindowText),
                 QColor(Qt::black));
        Click(dialog, "ok");
    }));
    const QColor darkBlue(0, 0, 127);
    QCOMPARE(call->palette().color(QPalette::WindowText), darkBlue);
    QCOMPARE(search->palette().color(QPalette::ButtonText), darkBlue);
    // The label shows the painted background through: its pixels away from the text are the
    // solid colour.
    const QImage image = FormImage();
    const QPoint inside = call->geometry().topLeft() + QPoint(3, call->height() / 2);
    QCOMPARE(image.pixelColor(inside), QColor(51, 153, 255));

    // The ring fields of a work slot are black on white in every state; No. keeps the standard
    // colours.
    for (const char* name : {"Call", "Ptbl", "Rem2", "Rcv"}) {
        QLineEdit* field = Log().Field(name);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
            QCOMPARE(field->palette().color(group, QPalette::Base), QColor(Qt::white));
            QCOMPARE(field->palette().color(group, QPalette::Text), QColor(Qt::black));
        }
    }
    // A stored row shown locked: its fields have the locked look of their own over the painted
    // background, neither white nor the paint.
    CQsoRecord row;
    row.CALL = "JA2XYZ";
    row.DATE = COrvDateTime(2024, 5, 1, 12, 0, 0);
    QCOMPARE(Log().Doc().StoreQso(row), 0);
    Log().Doc().MoveTo(1);
    QLineEdit* locked = Log().Field("Call");
    QTRY_VERIFY(locked->isReadOnly());
    QCOMPARE(locked->text(), QStringLiteral("JA2XYZ"));
    const QImage lockedImage = FormImage();
    const QPoint inField(locked->geometry().right() - 4, locked->geometry().center().y());
    QCOMPARE(lockedImage.pixelColor(inField),
             QColor(kLockedFieldBase.red, kLockedFieldBase.green, kLockedFieldBase.blue));
    QLineEdit* no = Log().Field("No");
    // No. keeps the standard colours, as a field that only shows: the window's text and colour.
    QCOMPARE(no->palette().color(QPalette::Active, QPalette::Text),
             Log().Form()->palette().color(QPalette::Active, QPalette::WindowText));
    QCOMPARE(no->palette().color(QPalette::Active, QPalette::Base),
             Log().Form()->palette().color(QPalette::Active, QPalette::Window));

    QVERIFY(Background([](CBackgroundDlg* dialog) {
        Choose(dialog, "typeNone");
        Click(dialog, "ok");
    }));
    QCOMPARE(call->palette().color(QPalette::WindowText), standardText);
    QCOMPARE(search->palette().color(QPalette::ButtonText),
             Log().Form()->palette().color(QPalette::ButtonText));
}

void BackgroundDlgTest::controlsFitAndShowTheJapaneseFace() {
    // The dialog is built from a model directly, without the menu command, and has to show the
    // type it is given.
    CBackgroundModel model;
    model.type = backgroundTopToBottom;
    model.start = ColorComponents(16750899);
    model.end = ColorComponents(kWhite);
    CBackgroundDlg dialog(model, Log().Frame());
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    QVERIFY(Child<QRadioButton>(&dialog, "typeTopToBottom")->isChecked());
    // The radio buttons show their whole texts side by side.
    int right = 0;
    // The buttons have to come from findChildren in order from left to right, because each is
    // compared with the right edge of the one before.
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
        QVERIFY2(radio->sizeHint().width() <= radio->width(), qPrintable(radio->text()));
        // Starting to the right of the previous button's last column means that no two of them
        // overlap.
        QVERIFY2(radio->geometry().left() > right, qPrintable(radio->text()));
        right = radio->geometry().right();
    }
    CheckLayoutAndSave(dialog, QStringLiteral("background"));
}

void BackgroundDlgTest::screenshotOfTheFormWithAGradient() {
    QVERIFY(Background([](CBackgroundDlg* dialog) {
        // Only the type is changed, so the gradient runs between the default colours, 51, 153, 255
        // and white.
        Choose(dialog, "typeTopToBottom");
        Click(dialog, "ok");
    }));
    // A form lower than its size hint could cut off controls in the picture, so the test waits for
    // the full height.
    QTRY_VERIFY(Log().Form()->height() >= Log().Form()->sizeHint().height());
    const QImage image = FormImage();
    // From the default blue at the top towards white at the bottom.
    const int x = image.width() - 2;
    QCOMPARE(image.pixelColor(x, 0), QColor(51, 153, 255));
    const QColor last = image.pixelColor(x, image.height() - 1);
    // Band 63 again: red is 51 + 200 = 251 and green 153 + 100 = 253, both truncated, and blue
    // stays 255.
    QCOMPARE(last, QColor(51 + 63 * 204 / 64, 153 + 63 * 102 / 64, 255));
    // The picture is written only when this variable names a folder. Without it the test ends with
    // the colour checks.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // Gives pending repaints time to finish before the window is grabbed.
        QTest::qWait(200);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            Log().Frame()->grab().save(QDir(folder).filePath(QStringLiteral("main-gradient.png"))));
    }
}

int main(int argc, char** argv) {
    // The worked example's window is 1000 x 1000: a screen larger than the platform's own, and
    // large enough for it also at QT_SCALE_FACTOR=2 (the screenshots).
    QTemporaryDir platform;
    if (!UseOffscreenScreens(platform, R"([{"name": "large", "width": 2560, "height": 2048}])"))
        return 2;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BackgroundDlgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BackgroundDlgTest.moc"
