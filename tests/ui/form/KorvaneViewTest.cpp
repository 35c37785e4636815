/*
 * Drives a KorvaneView with key presses, input method events, mouse clicks and commands, and
 * checks what the fields show, what the document stores and which questions come up. Except for
 * the smallest-window test, which uses CLogWindow, each test builds a CFormLog holding a document,
 * the form, a recording second view, a scripted ui and a recording input method. A test checks the
 * ready flag first, queues its answers before the key that raises a question, and compares the
 * list of asked questions afterwards. Form and document share the numbered work slots, so some
 * tests write to a slot directly and call ResetCurrent to have the form show it again.
 */
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "form/FieldConversions.h"
#include "form/FormRules.h"
#include "form/QsoStatus.h"
#include "support/LogWindow.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TextFits.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/DialogUnits.h"
#include "ui/form/KorvaneView.h"

namespace {

// The tests compare these texts whole with what the form asks, so the half-width kana, the
// full-width question mark and the line breaks have to match exactly.
constexpr char kSaveQuestion[] = "保存しますか？";
constexpr char kLeaveRowQuestion[] = "現在の QSOﾃﾞｰﾀ は修正されています｡\n保存しますか？";
constexpr char kDiscardQuestion[] =
    "現在の QSOﾃﾞｰﾀ は修正されています｡\n編集を無効にしてもよろしいですか？";
// The save question defaults to Yes, while the questions about leaving a row and discarding edits
// default to No. The type is part of each compared entry, so a changed default button or icon
// fails the tests just as a changed text does.
constexpr unsigned kYesDefault = mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON1;
constexpr unsigned kNoDefault = mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2;

// Records every hint the other views get, as "hint:value".
class CRecordingView final : public IView {
public:
    // The sender is ignored: the list tells which hints arrived and in what order, but not who
    // sent them.
    void OnUpdate(IView*, int hint, long value) override {
        hints << QStringLiteral("%1:%2").arg(hint).arg(value);
    }
    QStringList hints;
};

// Records what the form asked of the input method; a field is open until it is closed.
class CRecordingInputMethod final : public IFormInputMethod {
public:
    // There are three answers: no value for a field in withoutContext, false for one in closed,
    // true for the rest. A field nobody has touched therefore counts as open, and a test that
    // wants to see an "open" call has to put the name into closed first.
    std::optional<bool> IsOpen(QWidget* field) const override {
        if (withoutContext.contains(field->objectName())) return std::nullopt;
        return !closed.contains(field->objectName());
    }
    // Changes the state as well as recording the call, so the next IsOpen for this field reports
    // it as open. Without that, a second visit to the field would look like the first one.
    void Open(QWidget* field) override {
        calls << "open " + field->objectName();
        closed.remove(field->objectName());
    }
    void Close(QWidget* field) override {
        calls << "close " + field->objectName();
        closed.insert(field->objectName());
    }
    QStringList calls;
    // Holds object names, not pointers. Tests insert and remove names here themselves to play an
    // operator who switches the input method by hand.
    QSet<QString> closed;
    QSet<QString> withoutContext;
};

// A new log JA1ABC in a fresh folder with a code table, the form registered first, a recording
// view after it; the form shows work slot 1 in an active window.
// With KORVANE_SCREENSHOT_DIR set, the form as it stands is saved there as name.png.
void SaveFormScreenshot(QWidget& form, const char* name) {
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    // Ordinary runs leave the variable unset and write no files.
    if (folder.isEmpty()) return;
    // A failing check in this helper returns from the helper alone. The failure is recorded, and
    // the test that called it carries on.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(form.grab().save(QDir(folder).filePath(QString::fromUtf8(name) + ".png")));
}

// The constructor stops at the first step that fails and leaves ready false, so a test has to
// check ready before it relies on the log, the code table or the focus. The members are public
// because the tests reach into the document, the scripted ui and the recorders directly.
class CFormLog {
public:
    CFormLog() : form(doc) {
        if (!m_cwd.Entered()) return;
        doc.AddView(&form);
        doc.AddView(&other);
        form.SetInputMethod(&ime);
        if (!MakeNewLog(doc, ui, m_dir.Path())) return;
        // The single row lets code 100101 resolve to 東京都千代田区, while a code such as 1999 finds
        // nothing; the tests of Enter in Code and Call depend on this. A result of 0 means
        // success, and the INSERT runs only after the CREATE has succeeded.
        if (doc.ExecuteDirectSql("CREATE TABLE [CODE] ([CODE] varchar(255), [AREA] number, "
                                 "[TYPE] varchar(255), [KEN] varchar(255), [SI] varchar(255), "
                                 "[TYOU] varchar(255), [YOMI] varchar(255), [DEL] varchar(255), "
                                 "[POSE] float, [POSN] float)") != 0 ||
            doc.ExecuteDirectSql("INSERT INTO [CODE] ([CODE], [KEN], [SI], [TYOU]) "
                                 "VALUES ('100101', '東京都', '千代田区', '')") != 0)
            return;
        form.show();
        form.activateWindow();
        // The tests check focus, caret and selection, which need an active window. If the window
        // does not become active in time, ready stays false and the test stops at its first check
        // instead of failing later in a confusing place.
        ready = QTest::qWaitForWindowActive(&form);
        // Whatever the set-up itself asked, reported or broadcast is thrown away here, so a test
        // compares only what it caused.
        ui.asked.clear();
        ui.statusTexts.clear();
        other.hints.clear();
    }
    ~CFormLog() {
        // m_dir is declared after doc and so is destroyed before it. The document's contents are
        // dropped here, while the folder still exists.
        doc.DeleteContents();
        // Both views are members that are destroyed before doc. They are taken off its list first,
        // so that it does not keep pointers to views that are gone.
        doc.RemoveView(&other);
        doc.RemoveView(&form);
        m_cwd.Restore();
    }

    // Stores a row at noon on the given day of May 2024 through the document, past the form and
    // its field limits. The day decides which row is older in searches ordered by date. A failed
    // store is recorded as a test failure, but the test goes on, since the check returns from this
    // helper only.
    void AddRow(const char* call, int day, const char* code, const char* name, const char* rem1) {
        CQsoRecord r;
        r.CALL = call;
        r.DATE = COrvDateTime(2024, 5, day, 12, 0, 0);
        r.CODE = code;
        r.NAME = name;
        r.REM1 = rem1;
        QCOMPARE(doc.StoreQso(r), 0);
    }

    // The name has to be the object name of an existing field, because Text, Type, Compose and
    // Press use the result without testing it.
    QLineEdit* Field(const char* name) {
        return form.findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    QString Text(const char* name) { return Field(name)->text(); }
    // The drop-downs are found by their control number: 1023 serves Call and the suffix, 1024
    // Freq, 1025 Mode, 1026 Rem1 and 1027 Rem2.
    QListWidget* List(int control) {
        return form.findChild<QListWidget*>(QStringLiteral("List%1").arg(control));
    }
    // The entries a drop-down shows, top first.
    QStringList Items(int control) {
        QStringList items;
        for (int i = 0; i < List(control)->count(); ++i) items << List(control)->item(i)->text();
        return items;
    }
    // Whether a drop-down is open: shown, enabled and focused.
    bool IsOpen(int control) {
        QListWidget* list = List(control);
        return list->isVisible() && list->isEnabled() && list->hasFocus();
    }
    // Replaces the whole history, with the first entry ending up at the top of the drop-down. With
    // fixed at 1 the order stays as it is when an entry is taken; with 0 the taken entry moves to
    // the front.
    void SetHistory(CKorvaneDoc::HistoryIndex index, const QStringList& entries, int fixed) {
        CHistoryList& history = doc.History(index);
        history.clear();
        for (const QString& entry : entries) history.push_back(entry.toStdString());
        doc.SetHistoryFixed(index, fixed);
    }
    QStringList History(CKorvaneDoc::HistoryIndex index) const {
        QStringList entries;
        for (const std::string& entry : doc.History(index))
            entries << QString::fromStdString(entry);
        return entries;
    }
    // Boxes count from 1 while the document's searches count from 0, so SetSearch(1, ...) shows in
    // Box(2).
    QPushButton* Box(int i) {
        return form.findChild<QPushButton*>(QStringLiteral("Search%1").arg(i));
    }
    // Asks the form, not the application, so it names the form's own child that holds the focus.
    // An empty string means that none does.
    QString Focused() { return form.focusWidget() ? form.focusWidget()->objectName() : QString(); }
    // Sends each character as the text of an unknown key, which works for kana and kanji as well
    // as ASCII. The events go straight to the named field without moving the focus, so a test can
    // fill Call, Date and Time while Rem1 keeps the focus and no field is left on the way. An
    // empty text sends nothing.
    void Type(const char* name, const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, Field(name), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
    // What an input method sends: the composition shown, then the text committed.
    void Compose(const char* name, const QString& preedit, const QString& commit) {
        // The first event only displays the composition. The second has an empty composition,
        // which ends the first, and carries the text that enters the field. Both are delivered
        // before sendEvent returns, so the caller can check the field at once.
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(Field(name), &composing);
        QInputMethodEvent committing;
        committing.setCommitString(commit);
        QApplication::sendEvent(Field(name), &committing);
    }
    void Press(const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Field(name), key, modifiers);
    }
    // The questions asked, as "text|type".
    QStringList Asked() const {
        QStringList list;
        for (const CScriptedUi::Asked& a : ui.asked)
            list << QString::fromStdString(a.text) + "|" + QString::number(a.type);
        return list;
    }
    // Builds an expected entry in the same shape as Asked(), so that text, buttons, icon and
    // default button are compared in one go.
    static QString Question(const char* text, unsigned type) {
        return QString::fromUtf8(text) + "|" + QString::number(type);
    }

    // The order of these members matters: form is built from doc and so has to come after it.
    // Members are destroyed in reverse, which takes the form down before the document it refers
    // to.
    CScriptedUi ui;
    CKorvaneDoc doc;
    CKorvaneView form;
    CRecordingView other;
    CRecordingInputMethod ime;
    bool ready = false;

private:
    // Has to stay ahead of m_cwd, whose initialiser takes this folder's path. Destruction runs the
    // other way round, so the folder outlives m_cwd.
    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
};

}  // namespace

// The class has no data members, so its tests share no state through it. The clipboard is shared
// by the whole process, which is why a test that pastes or copies sets or clears it right
// beforehand.
class KorvaneViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once ahead of the tests, so that the forms they build already find the substitute
    // faces.
    void initTestCase() { RegisterFontSubstitutions(); }

    // Qt Test runs these slots in the order they are declared. A slot ending in _data is not a
    // test of its own: it fills the table, and the slot of the same name then runs once for each
    // row.
    void fieldsTakeTheirInputKinds_data();
    void fieldsTakeTheirInputKinds();
    void asciiFieldsRefuseKanaFromAnInputMethod_data();
    void asciiFieldsRefuseKanaFromAnInputMethod();
    void saveAsksFirstAndRefillsTheWorkSlot();
    void saveAnsweredNoChangesNothing();
    void savingAnotherSlotKeepsTheEditsOfTheSlotBefore();
    void theNextCallAfterASaveGoesIntoCall();
    void saveWithoutTheQuestionWhenTheOptionIsOn();
    void anInvalidDateRefusesTheSave_data();
    void anInvalidDateRefusesTheSave();
    void escInAWorkSlot();
    void escOnAStoredRowGoesBackWithoutAQuestion();
    void aStoredRowIsLockedUntilModify();
    void aLockedRowIsDrawnReadable();
    void aLockedRowTakesNoTypingButCopies();
    void aLockedRowTakesNoTextByAnyPath_data();
    void aLockedRowTakesNoTextByAnyPath();
    void aSavedRowLeavesNoModifiedStateBehind();
    void leavingAModifiedRowAsksTwice();
    void modifyingARowKeepsItsLongerCallAndMode();
    void aSlashTypedInCallGoesOnInTheSuffix();
    void whatIsTypedIsCutWhereItIsSeen_data();
    void whatIsTypedIsCutWhereItIsSeen();
    void leavingAWorkSlotKeepsEditsFocusAndCaret();
    void enterInCallCapturesFromTwoSearches();
    void enterInCallCutsCapturedTextsToTheFieldLimits();
    void enterInCodeShowsThePlaceNameAndStatus();
    void aCheckBoxClickShowsItsSearchAndKeepsItsMark();
    void keyTable_data();
    void keyTable();
    void downInDateFillsBothAndModifies();
    void functionKeysChooseWorkSlots();
    void inputMethodFollowsTheFields();
    void makeDefaultTakesTheDefaultFields();
    void focusShowsTheFieldHintAndFeedsTheHistories();
    void storeFormHintKeepsTheEditsInTheSlot();
    void downDropsTheFieldsHistory_data();
    void downDropsTheFieldsHistory();
    void leavingCallFeedsTheNextDropDown();
    void aNewCallShowsOnlyInTheNextDropDown();
    void enterTakesTheSelectedEntry_data();
    void enterTakesTheSelectedEntry();
    void anEmptyHistoryOpensAnEmptyList();
    void keysInAnOpenList_data();
    void keysInAnOpenList();
    void theWholeFormShowsInTheSmallestWindow();
    void labelsAndBoxesShowTheirWholeTexts_data();
    void labelsAndBoxesShowTheirWholeTexts();
    void searchBoxesKeepTheirCountWhole_data();
    void searchBoxesKeepTheirCountWhole();
    void screenshot();
};

void KorvaneViewTest::fieldsTakeTheirInputKinds_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The letters are raised as they arrive, and the seventh character is dropped, not the first.
    QTest::newRow("Call is upper case, 6 bytes") << "Call"
                                                 << "ja1abcd"
                                                 << "JA1ABC";
    QTest::newRow("the suffix is upper case, 3 bytes") << "Ptbl"
                                                       << "p1xy"
                                                       << "P1X";
    // A refused letter does not end the input: of 5a9x9 the a and the x are skipped and the digits
    // around them still come in.
    QTest::newRow("His takes digits only") << "His"
                                           << "5a9x9"
                                           << "599";
    QTest::newRow("My takes 3 digits") << "My"
                                       << "5999"
                                       << "599";
    // The limits count bytes, with two for a full-width character: six of these seven kana fill
    // the 12 bytes of Name and the last one is dropped.
    QTest::newRow("a full-width character counts two in Name") << "Name"
                                                               << "あいうえおかき"
                                                               << "あいうえおか";
    // Half-width kana count one byte each: ﾀﾛｳ makes 3, 太郎 another 4, which leaves 5 of the 12
    // bytes for abcde.
    QTest::newRow("Name takes 12 bytes of mixed text") << "Name"
                                                       << "ﾀﾛｳ太郎abcdefg"
                                                       << "ﾀﾛｳ太郎abcde";
    QTest::newRow("QTH is not converted") << "QTH"
                                          << "Tokyo 東京"
                                          << "Tokyo 東京";
    QTest::newRow("G.L. is upper case") << "GL"
                                        << "pm95"
                                        << "PM95";
    QTest::newRow("Mode is upper case, 3 bytes") << "Mode"
                                                 << "a3jx"
                                                 << "A3J";
    // 27 full-width kana are 54 bytes, so the last 3 of the 30 typed do not go in.
    QTest::newRow("Rem1 is 54 bytes")
        << "Rem1" << QString(30, QChar(0x3042)) << QString(27, QChar(0x3042));
}

void KorvaneViewTest::fieldsTakeTheirInputKinds() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    CFormLog log;
    QVERIFY(log.ready);
    const QByteArray name = field.toUtf8();
    log.Field(name.constData())->setFocus();
    log.Type(name.constData(), typed);
    QCOMPARE(log.Text(name.constData()), shown);
    // In each row at least one character is accepted, so the form has to count as modified even
    // where the rest was refused or cut.
    QVERIFY(log.form.IsModified());
}

void KorvaneViewTest::asciiFieldsRefuseKanaFromAnInputMethod_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");  // typed first, as ASCII keys
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("kana in Call") << "Call"
                                  << "ja1"
                                  << "か"
                                  << "JA1";
    // Full-width Latin letters are refused, not converted to their ASCII counterparts.
    QTest::newRow("full-width Latin in Call") << "Call"
                                              << ""
                                              << "ＪＡ１ＡＢＣ"
                                              << "";
    // A commit is taken or refused as a whole. The 1 alone would be fine in the suffix, but
    // together with か it does not go in either.
    QTest::newRow("a mixed commit in the suffix") << "Ptbl"
                                                  << "p"
                                                  << "1か"
                                                  << "P";
    // Half-width kana take a single byte but are not ASCII, so counting bytes would not be enough
    // to keep them out.
    QTest::newRow("half-width kana in Mode") << "Mode"
                                             << "cw"
                                             << "ｶ"
                                             << "CW";
    QTest::newRow("full-width digits in His") << "His"
                                              << "5"
                                              << "９"
                                              << "5";
    QTest::newRow("kana in My") << "My"
                                << ""
                                << "ご"
                                << "";
    QTest::newRow("full-width digits in Freq") << "Freq"
                                               << "7."
                                               << "０２５"
                                               << "7.";
    QTest::newRow("kanji in Code") << "Code"
                                   << "10"
                                   << "東京"
                                   << "10";
    QTest::newRow("kana in G.L.") << "GL"
                                  << "pm"
                                  << "ぴ"
                                  << "PM";
    // The counter-check: a commit that is pure ASCII goes in and is raised like typed letters, so
    // the field refuses certain characters and not the input method as such.
    QTest::newRow("an ASCII commit in Call is taken and raised") << "Call"
                                                                 << "ja"
                                                                 << "1abc"
                                                                 << "JA1ABC";
    QTest::newRow("kana in QTH is taken") << "QTH"
                                          << "Tokyo "
                                          << "とうきょう"
                                          << "Tokyo とうきょう";
    QTest::newRow("kanji in Name is taken") << "Name"
                                            << ""
                                            << "太郎"
                                            << "太郎";
}

void KorvaneViewTest::asciiFieldsRefuseKanaFromAnInputMethod() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, committed);
    QFETCH(QString, shown);
    CFormLog log;
    QVERIFY(log.ready);
    const QByteArray name = field.toUtf8();
    log.Field(name.constData())->setFocus();
    log.Type(name.constData(), before);
    log.ui.statusTexts.clear();
    // The first character of the commit doubles as the composition, so the field also sees a kana
    // being composed before it has to judge the committed text.
    log.Compose(name.constData(), committed.left(1), committed);
    QCOMPARE(log.Text(name.constData()), shown);
    // What is refused is not dropped without a word: the message pane names the field and what
    // it takes; what is taken says nothing.
    const bool refused =
        FindFormField(log.form.ControlOf(log.Field(name.constData())))->asciiOnly &&
        committed.toLatin1() != committed.toUtf8();
    // The refused flag above needs an ASCII-only field and a commit that is not pure ASCII.
    // toLatin1 turns か into a question mark, so its bytes differ from the UTF-8 ones, while 1abc
    // gives the same bytes both ways. The expected message begins with the accessible name, so a
    // notice that names the wrong field does not match.
    const std::string why =
        log.Field(name.constData())->accessibleName().toStdString() +
        " には半角の英数字と記号だけが入ります。日本語入力をオフにして入力してください。";
    // Works in both directions: a refused commit has to produce the message at least once, and an
    // accepted one must not produce it at all.
    QCOMPARE(std::count(log.ui.statusTexts.begin(), log.ui.statusTexts.end(), why) > 0, refused);
    // The same characters as key presses, as an input method that sends keys with text does.
    log.Type(name.constData(), committed);
    // Only the beginning is compared, because typing the text again may add to the field. QTH
    // takes とうきょう a second time, and the suffix takes the 1 of 1か now that it comes as a key of
    // its own, giving P1.
    QCOMPARE(log.Text(name.constData()).left(shown.size()), shown);
    if (field == "Call") {
        // Enter and leaving Call put the call sign into the Call history, never a kana.
        log.Press("Call", Qt::Key_Return);
        log.Field("QTH")->setFocus();
        const QStringList history = log.History(CKorvaneDoc::historyCall);
        // An empty Call must leave no trace: where shown is empty, the history must not hold an
        // empty entry. In the other Call rows the call sign has to be there.
        QCOMPARE(history.contains(shown), !shown.isEmpty());
        for (const QString& entry : history)
            for (const QChar ch : entry) QVERIFY2(ch.unicode() < 0x80, qPrintable(entry));
    }
    // The same asciiOnly flag of the field table has to decide both what a field refuses and which
    // hint it gives the input method, so the two cannot drift apart.
    const Qt::InputMethodHints hints = log.Field(name.constData())->inputMethodHints();
    const bool ascii = FindFormField(log.form.ControlOf(log.Field(name.constData())))->asciiOnly;
    QCOMPARE(hints.testFlag(Qt::ImhLatinOnly), ascii);
}

void KorvaneViewTest::saveAsksFirstAndRefillsTheWorkSlot() {
    CFormLog log;
    QVERIFY(log.ready);
    // The defaults are changed when slot 1 is already on screen. They are expected in the fields
    // after the save, when the slot is filled afresh.
    log.doc.DefaultQso().HIS = "59";
    log.doc.DefaultQso().MODE = "A3J";
    log.Field("Rem1")->setFocus();
    log.Type("Call", "JA2XYZ");
    log.Type("Date", "2024-06-01");
    log.Type("Time", "09:30");
    log.Type("Rem1", "abcdef");
    // The caret is left in the middle of Rem1, so the checks at the end can tell that the save
    // moved both the focus and the caret to the start of Call.
    log.Field("Rem1")->setCursorPosition(4);
    log.ui.Answer(IDYES);
    log.Press("Rem1", Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kSaveQuestion, kYesDefault)}));
    QCOMPARE(log.doc.RowCount(), 1L);
    // Positions in the log count from 1, so this is the first stored row.
    log.doc.GetLogSet()->SetAbsolutePosition(1);
    CQsoRecord stored;
    log.doc.GetLogSet()->GetCurrentRecord(stored);
    QCOMPARE(QString::fromStdString(stored.CALL), QStringLiteral("JA2XYZ"));
    QCOMPARE(QString::fromStdString(FormatQsoDate(stored.DATE).date + " " +
                                    FormatQsoDate(stored.DATE).time),
             QStringLiteral("2024-06-01 09:30"));
    QCOMPARE(stored.NO, 1);
    // The slot shows the default QSO, clean, with Call selected for the next contact.
    QCOMPARE(log.doc.CurrentSlot(), 1);
    QCOMPARE(log.Text("Call"), QString());
    QCOMPARE(log.Text("His"), QStringLiteral("59"));
    QCOMPARE(log.Text("Mode"), QStringLiteral("A3J"));
    // No carries the number of a stored row. It is empty again here because the form is back on a
    // work slot, not on the row just saved.
    QCOMPARE(log.Text("No"), QString());
    QVERIFY(!log.form.IsModified());
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    QCOMPARE(log.Field("Call")->cursorPosition(), 0);
    // The order is checked as well as the hints themselves. A broadcast added to, dropped from or
    // moved within the save shows up here.
    QCOMPARE(log.other.hints, QStringList({"7:1", "6:0", "8:0", "1:2", "8:0"}));
    QCOMPARE(log.ui.unexpected, 0);
}

void KorvaneViewTest::savingAnotherSlotKeepsTheEditsOfTheSlotBefore() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Field("Name")->setFocus();
    log.Type("Name", "taro");
    log.Field("Name")->setCursorPosition(2);
    // Leaving slot 1 puts its text, focus and caret into the slot without a question, and the
    // typing that follows goes into slot 2.
    log.doc.GoToWorkSlot(2);
    // Set by hand to a value that the save has no reason to produce, so the check below can tell a
    // kept status from one that was reset.
    log.doc.Slot(2).statusKind = static_cast<int>(QsoStatus::worked);
    log.Type("Call", "JA2XYZ");
    log.Type("Date", "2024-06-01");
    log.Type("Time", "09:30");
    log.ui.Answer(IDYES);
    log.Press("Time", Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(log.doc.RowCount(), 1L);
    QCOMPARE(log.doc.CurrentSlot(), 2);
    // The fresh slot keeps its own status.
    QCOMPARE(log.doc.Slot(2).statusKind, static_cast<int>(QsoStatus::worked));

    // Slot 1 still holds its edits as they were left: modified, focus in Name, caret at 2.
    QCOMPARE(log.doc.Slot(1).modified, 1);
    log.doc.GoToWorkSlot(1);
    QCOMPARE(log.Text("Name"), QStringLiteral("taro"));
    QVERIFY(log.form.IsModified());
    QCOMPARE(log.Focused(), QStringLiteral("Name"));
    QCOMPARE(log.Field("Name")->cursorPosition(), 2);
    QCOMPARE(log.ui.unexpected, 0);
}

void KorvaneViewTest::theNextCallAfterASaveGoesIntoCall() {
    CFormLog log;
    QVERIFY(log.ready);
    log.doc.DefaultQso().HIS = "59";
    log.doc.GoToWorkSlot(1);
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    // As on the air: Call and Enter (the date and time filled), Code and Enter (to Name), a name.
    QTest::keyClicks(log.Field("Call"), "ja2xyz");
    log.Press("Call", Qt::Key_Return);
    log.Field("Code")->setFocus();
    QTest::keyClicks(log.Field("Code"), "100101");
    log.Press("Code", Qt::Key_Return);
    // Code 100101 is in the code table, so Enter fills QTH and skips past it to Name.
    QCOMPARE(log.Focused(), QStringLiteral("Name"));
    log.Type("Name", QString::fromUtf8("太郎"));
    log.ui.Answer(IDYES);
    log.Press("Name", Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(log.doc.RowCount(), 1L);
    // The focus has to come back from Name to Call, because the next keys are sent to whatever
    // widget has the focus. Had it stayed in Name, jh1zzz would end up there.
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    QCOMPARE(log.Text("Name"), QString());
    // The next call typed lands in Call, not in Name.
    QTest::keyClicks(QApplication::focusWidget(), "jh1zzz");
    QCOMPARE(log.Text("Call"), QStringLiteral("JH1ZZZ"));
    QCOMPARE(log.Text("Name"), QString());
    QCOMPARE(log.ui.unexpected, 0);
}

void KorvaneViewTest::saveAnsweredNoChangesNothing() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Type("Call", "JA2XYZ");
    log.Type("Date", "2024-06-01");
    log.Type("Time", "09:30");
    log.ui.Answer(IDNO);
    QVERIFY(log.form.GetCommandState(ID_QSO_SAVE).enabled);
    // The result says that the form took the command, not that a row was stored: it is true here
    // although the answer is No.
    QVERIFY(log.form.OnCommand(ID_QSO_SAVE));
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kSaveQuestion, kYesDefault)}));
    QCOMPARE(log.doc.RowCount(), 0L);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA2XYZ"));
    QVERIFY(log.form.IsModified());
}

void KorvaneViewTest::saveWithoutTheQuestionWhenTheOptionIsOn() {
    CFormLog log;
    QVERIFY(log.ready);
    log.doc.SetNoBeforeCheck(1);
    // Nothing has been typed yet, and a clean form offers no save, whatever the option says.
    QVERIFY(!log.form.GetCommandState(ID_QSO_SAVE).enabled);
    log.Type("Call", "JA2XYZ");
    log.Type("Date", "2024-06-01");
    log.Type("Time", "09:30");
    // Enter on the keypad arrives with an extra keypad modifier, which must not keep Ctrl+Enter
    // from being recognised. No answer is queued, since with the option on nothing may be asked.
    log.Press("Call", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(log.Asked(), QStringList());
    QCOMPARE(log.doc.RowCount(), 1L);
}

void KorvaneViewTest::anInvalidDateRefusesTheSave_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("both empty") << ""
                                << "";
    // Date and time are well formed in this row and the next. Month 13 and hour 25 are refused for
    // their values, not for their shape.
    QTest::newRow("no such month") << "2024-13-01"
                                   << "10:00";
    QTest::newRow("no such hour") << "2024-06-01"
                                  << "25:00";
}

void KorvaneViewTest::anInvalidDateRefusesTheSave() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    CFormLog log;
    QVERIFY(log.ready);
    log.Type("Call", "JA2XYZ");
    log.Type("Date", date);
    log.Type("Time", time);
    // Two answers are queued because the save question comes first, and the date is checked only
    // after the Yes. The second one closes the message.
    log.ui.Answer(IDYES).Answer(IDOK);
    log.Press("Call", Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kSaveQuestion, kYesDefault),
                                       CFormLog::Question(kInvalidDateMessage, mb::OK)}));
    QCOMPARE(log.doc.RowCount(), 0L);
    // The fields keep what was typed, the invalid date included, so the operator can correct it
    // and save again.
    QCOMPARE(log.Text("Call"), QStringLiteral("JA2XYZ"));
    QCOMPARE(log.Text("Date"), date);
    QVERIFY(log.form.IsModified());
}

void KorvaneViewTest::escInAWorkSlot() {
    CFormLog log;
    QVERIFY(log.ready);
    // Slot 1 is already on screen when the default changes. My shows 59 only after the discard,
    // which proves that the slot was refilled from the default QSO and not just emptied.
    log.doc.DefaultQso().MY = "59";
    log.Press("Call", Qt::Key_Escape);  // clean: nothing, no question
    QCOMPARE(log.Asked(), QStringList());
    log.Type("Call", "JA2XYZ");
    // The first Esc is answered with No and must change nothing; the second, answered with Yes,
    // discards. Both ask the same question, so the list holds it twice.
    log.ui.Answer(IDNO);
    log.Press("Call", Qt::Key_Escape);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA2XYZ"));
    QVERIFY(log.form.IsModified());
    log.ui.Answer(IDYES);
    log.Press("Call", Qt::Key_Escape);
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kDiscardQuestion, kNoDefault),
                                       CFormLog::Question(kDiscardQuestion, kNoDefault)}));
    QCOMPARE(log.Text("Call"), QString());
    QCOMPARE(log.Text("My"), QStringLiteral("59"));
    QVERIFY(!log.form.IsModified());
    QCOMPARE(log.doc.CurrentSlot(), 1);
}

void KorvaneViewTest::escOnAStoredRowGoesBackWithoutAQuestion() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA3AAA", 1, "", "", "");
    // A slot other than 1 is chosen before the row is shown, so the test can tell a return to the
    // last slot used from a plain jump to slot 1.
    log.doc.GoToWorkSlot(3);
    log.doc.MoveTo(1);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA3AAA"));
    // From outside the form, as the main window passes it on.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(log.form.HandleFrameKey(&esc));
    QCOMPARE(log.Asked(), QStringList());
    QCOMPARE(log.doc.CurrentSlot(), 3);
    // An empty No shows that the form has really left the stored row.
    QCOMPARE(log.Text("No"), QString());
}

void KorvaneViewTest::aStoredRowIsLockedUntilModify() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA3AAA", 1, "100101", "", "");
    log.doc.MoveTo(1);
    QCOMPARE(log.Text("No"), QStringLiteral("1"));
    QVERIFY(log.form.IsLocked());
    QVERIFY(log.Field("Call")->isReadOnly());
    QVERIFY(log.Field("Rcv")->isReadOnly());
    QVERIFY(log.form.GetCommandState(ID_QSO_MODIFY).enabled);
    QVERIFY(!log.form.IsModified());
    QVERIFY(log.form.OnCommand(ID_QSO_MODIFY));
    QVERIFY(!log.form.IsLocked());
    QVERIFY(!log.Field("Call")->isReadOnly());
    // No stays read-only even in a row opened for editing, while the fields around it take typing.
    QVERIFY(log.Field("No")->isReadOnly());
    // Modify is offered for a locked row only, so it goes off as soon as the row is open.
    QVERIFY(!log.form.GetCommandState(ID_QSO_MODIFY).enabled);
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    QCOMPARE(log.Field("Call")->selectedText(), QStringLiteral("JA3AAA"));
    // Another position locks again.
    log.doc.MoveTo(1);
    QVERIFY(log.form.IsLocked());
}

namespace {

// The relative luminance of a colour as the contrast ratio of WCAG 2 counts it.
double Luminance(const QColor& color) {
    // Turns a stored channel value between 0 and 1 back into linear light. The weights below apply
    // to linear light and would give a wrong luminance for the stored values.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white has a luminance of 1 and black of 0.
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

void KorvaneViewTest::aLockedRowIsDrawnReadable() {
    CFormLog log;
    QVERIFY(log.ready);
    // The formula itself: black on white, and the disabled grey of the report.
    QCOMPARE(qRound(ContrastRatio(Qt::black, Qt::white)), 21);
    // The two greys have luminances of about 0.515 and 0.863, so the ratio is 0.913 / 0.565,
    // roughly 1.6 and far from the 4.5 required further down.
    QVERIFY(ContrastRatio(QColor(0xBE, 0xBE, 0xBE), QColor(0xEF, 0xEF, 0xEF)) < 1.7);
    log.AddRow("JA3AAA", 1, "100101", "山田", "テスト");
    log.doc.MoveTo(1);
    QVERIFY(log.form.IsLocked());
    for (QLineEdit* field : log.form.findChildren<QLineEdit*>()) {
        const QByteArray name = field->objectName().toUtf8();
        // Enabled, so drawn with the colours of the window's state, not the disabled ones.
        QVERIFY2(field->isEnabled() && field->isReadOnly(), name.constData());
        const QPalette::ColorGroup group =
            field->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        // The colours are read from the group that matches the window's state. Asking for a fixed
        // group could measure colours that are not the ones on screen.
        const QColor text = field->palette().color(group, QPalette::Text);
        const QColor base = field->palette().color(group, QPalette::Base);
        const double ratio = ContrastRatio(text, base);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                              .arg(field->objectName(), text.name(), base.name())
                                              .arg(ratio, 0, 'f', 1)));
        // What is drawn: the field's inside in that base, its text as dark as that text.
        const QImage image = field->grab().toImage();
        // The point lies 4 pixels in from the right edge at half height, inside the frame and
        // beyond the end of a short text, so it shows the plain background.
        QCOMPARE(image.pixelColor(image.width() - 4, image.height() / 2), base);
        if (field->text().isEmpty()) continue;
        // Starting from the background means that a field whose text is not drawn at all ends with
        // a ratio of 1 and fails. The loops leave out 2 pixels at each edge, so that a dark frame
        // is not taken for text.
        QColor darkest = base;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if (Luminance(image.pixelColor(x, y)) < Luminance(darkest))
                    darkest = image.pixelColor(x, y);
        QVERIFY2(ContrastRatio(darkest, base) >= 4.5, name.constData());
    }
    QCOMPARE(log.Text("No"), QStringLiteral("1"));
    QCOMPARE(log.Text("Name"), QString::fromUtf8("山田"));

    // A look of its own: the locked ring fields are not the white of the fields that take
    // typing, and turn white once the row is opened for editing.
    const auto inside = [](QLineEdit* field) {
        // The same spot as in the loop above, so both measure the background in the same way.
        const QImage image = field->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() / 2);
    };
    QLineEdit* call = log.Field("Call");
    const QColor locked = inside(call);
    QVERIFY2(ContrastRatio(locked, Qt::white) > 1.1, qPrintable(locked.name()));
    // The fields have to share one locked colour, since the comparison is with the exact colour
    // found in Call.
    for (const char* name : {"Ptbl", "Date", "Name", "Rem2", "Rcv"})
        QCOMPARE(inside(log.Field(name)), locked);
    QVERIFY(log.form.OnCommand(ID_QSO_MODIFY));
    for (const char* name : {"Call", "Ptbl", "Date", "Name", "Rem2", "Rcv"})
        QCOMPARE(inside(log.Field(name)), QColor(Qt::white));
    // Showing the row again locks it, and the look has to follow the lock back as well.
    log.doc.MoveTo(1);
    QCOMPARE(inside(call), locked);
}

void KorvaneViewTest::aLockedRowTakesNoTypingButCopies() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA3AAA", 1, "100101", "", "");
    log.doc.MoveTo(1);
    QVERIFY(log.form.IsLocked());
    // From the locked form Tab goes where it always went.
    log.form.setFocus();
    // Records where Tab leads from the form itself. The test expects the same target later from
    // inside a locked field, whichever widget it may be.
    QTest::keyClick(&log.form, Qt::Key_Tab);
    const QString afterForm = log.Focused();
    QVERIFY(!afterForm.isEmpty());

    // A click puts the caret into the field; typing changes nothing.
    QLineEdit* call = log.Field("Call");
    // Read-only fields still take the focus by a click, which is needed to select and copy their
    // text.
    QTest::mouseClick(call, Qt::LeftButton, Qt::NoModifier, call->rect().center());
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    QTest::keyClicks(call, "X7");
    QTest::keyClick(call, Qt::Key_Backspace);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA3AAA"));
    QVERIFY(!log.form.IsModified());
    // The form's keys do not act in it: Down in Date leaves the stored date.
    QLineEdit* date = log.Field("Date");
    const QString storedDate = date->text();
    QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, date->rect().center());
    QCOMPARE(log.Focused(), QStringLiteral("Date"));
    // In a field open for typing, Down in Date fills in the current date and time. In a locked row
    // that would overwrite a stored contact.
    QTest::keyClick(date, Qt::Key_Down);
    QCOMPARE(date->text(), storedDate);
    QVERIFY(!log.form.IsModified());

    // Its text is selected and copied with the usual keys.
    QTest::mouseClick(call, Qt::LeftButton, Qt::NoModifier, call->rect().center());
    QTest::keyClick(call, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(call->selectedText(), QStringLiteral("JA3AAA"));
    // Emptied first, so that a text left over from an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(call, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("JA3AAA"));
    // Tab passes the locked fields by, as from the form.
    QTest::keyClick(call, Qt::Key_Tab);
    QCOMPARE(log.Focused(), afterForm);

    // Modify opens the row for typing again.
    QVERIFY(log.form.OnCommand(ID_QSO_MODIFY));
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    // Modify leaves the whole of Call selected, so the six typed characters replace the old call
    // sign. Without the selection the field would already be at its limit and take none of them.
    QTest::keyClicks(log.Field("Call"), "jh1zzz");
    QCOMPARE(log.Text("Call"), QStringLiteral("JH1ZZZ"));
    QVERIFY(log.form.IsModified());
}

// Each row names a branch of the test below. A new path needs a branch of its own there, since a
// name without one sends nothing and the text stays empty by itself.
void KorvaneViewTest::aLockedRowTakesNoTextByAnyPath_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("keys") << "keys";
    QTest::newRow("input method commit") << "input method";
    QTest::newRow("paste with Ctrl+V") << "paste";
    QTest::newRow("paste from the context menu") << "context menu";
    QTest::newRow("drop") << "drop";
}

void KorvaneViewTest::aLockedRowTakesNoTextByAnyPath() {
    QFETCH(QString, path);
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA3AAA", 1, "100101", "", "");
    // The second row is there to be moved to at the end. Leaving a row is the moment when a
    // wrongly set modified mark would raise a question.
    log.AddRow("JA3BBB", 2, "", "", "");
    log.doc.MoveTo(1);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA3AAA"));
    QVERIFY(log.form.IsLocked());
    QLineEdit* name = log.Field("Name");
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    QCOMPARE(log.Focused(), QStringLiteral("Name"));
    const QString yamada = QString::fromUtf8("山田");
    if (path == "keys") {
        QTest::keyClicks(name, "yamada");
        // Sent as well as the ASCII keys, because keys that carry kanji as their text are another
        // way for an input method to deliver it.
        log.Type("Name", yamada);
    } else if (path == "input method") {
        log.Compose("Name", QString::fromUtf8("やまだ"), yamada);
    } else if (path == "paste") {
        QGuiApplication::clipboard()->setText(yamada);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    } else if (path == "context menu") {
        QGuiApplication::clipboard()->setText(yamada);
        // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr
        // deletes it. The action is found by its object name, which does not change with the
        // language of the menu texts.
        const std::unique_ptr<QMenu> menu(name->createStandardContextMenu());
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-paste")) action->trigger();
    } else if (path == "drop") {
        QMimeData data;
        data.setText(yamada);
        const QPointF at = name->rect().center();
        // A drag reaches a widget as enter, move and drop, so all three are sent in that order.
        // The mime data lives on the stack, which is enough because sendEvent finishes with each
        // event before it returns.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(name, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(name, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(name, &drop);
    }
    QCOMPARE(name->text(), QString());
    // The form's own text is checked beside the widget's, because a save reads the form through
    // StoreForm and not what the line edit displays.
    QCOMPARE(QString::fromStdString(log.form.Form().Text(ctlName)), QString());
    QVERIFY(!log.form.IsModified());
    // What a save would store is the row as it stands.
    CQsoRecord record;
    log.form.Form().StoreForm(record);
    QCOMPARE(QString::fromStdString(record.NAME), QString());
    // Ctrl+Enter stores nothing; the next row asks nothing and row 1 keeps its empty Name.
    log.ui.Answer(IDYES).Answer(IDYES);
    QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
    log.doc.MoveTo(2);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA3BBB"));
    QCOMPARE(log.Asked(), QStringList());
    log.doc.GetLogSet()->SetAbsolutePosition(1);
    CQsoRecord stored;
    log.doc.GetLogSet()->GetCurrentRecord(stored);
    QCOMPARE(QString::fromStdString(stored.CALL), QStringLiteral("JA3AAA"));
    QCOMPARE(QString::fromStdString(stored.NAME), QString());
    log.ui.asked.clear();
}

void KorvaneViewTest::aSavedRowLeavesNoModifiedStateBehind() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA3AAA", 1, "", "", "");
    log.AddRow("JA3BBB", 2, "", "", "");
    log.doc.MoveTo(1);
    // The row has to be opened first, as a stored row is locked and would not take the name typed
    // below.
    QVERIFY(log.form.OnCommand(ID_QSO_MODIFY));
    log.Field("Name")->setFocus();
    log.Type("Name", QString::fromUtf8("山田"));
    // A menu opened before the save: the main window has the form store itself first.
    log.doc.UpdateAllViews(nullptr, HintStoreForm, 0);
    log.ui.Answer(IDYES);
    log.Press("Name", Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kSaveQuestion, kYesDefault)}));
    QVERIFY(!log.form.IsModified());
    // Emptied here so that the comparison at the end covers only the moves that follow the save.
    log.ui.asked.clear();
    // Every row, Esc and F1 afterwards: clean, no question.
    log.doc.MoveTo(2);
    QCOMPARE(log.Text("Call"), QStringLiteral("JA3BBB"));
    QVERIFY(!log.form.IsModified());
    log.doc.MoveTo(1);
    QCOMPARE(log.Text("Name"), QString::fromUtf8("山田"));
    QVERIFY(!log.form.IsModified());
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QVERIFY(log.form.HandleFrameKey(&f1));
    QCOMPARE(log.doc.CurrentSlot(), 1);
    log.doc.MoveTo(2);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(log.form.HandleFrameKey(&esc));
    // The F1 above chose slot 1, so Esc on row 2 goes back there.
    QCOMPARE(log.doc.CurrentSlot(), 1);
    QCOMPARE(log.Asked(), QStringList());
    QCOMPARE(log.ui.unexpected, 0);
}

void KorvaneViewTest::leavingAModifiedRowAsksTwice() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA3AAA", 1, "", "", "");
    log.doc.MoveTo(1);
    log.form.OnCommand(ID_QSO_MODIFY);
    log.Type("Name", "Taro");
    // The first Yes means the edits are to be saved, the second confirms the save itself. The
    // answers are used up in this order.
    log.ui.Answer(IDYES).Answer(IDYES);
    log.doc.GoToWorkSlot(1);
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kLeaveRowQuestion, kNoDefault),
                                       CFormLog::Question(kSaveQuestion, kYesDefault)}));
    log.doc.GetLogSet()->SetAbsolutePosition(1);
    CQsoRecord stored;
    log.doc.GetLogSet()->GetCurrentRecord(stored);
    QCOMPARE(QString::fromStdString(stored.NAME), QStringLiteral("Taro"));
    // Still one row: a modified row is written back in place and not added as a new contact.
    QCOMPARE(log.doc.RowCount(), 1L);
    QCOMPARE(log.doc.CurrentSlot(), 1);
    QVERIFY(!log.form.IsModified());
}

void KorvaneViewTest::modifyingARowKeepsItsLongerCallAndMode() {
    CFormLog log;
    QVERIFY(log.ready);
    // As an import stores them: beyond the form's 6 and 3 characters.
    CQsoRecord r;
    // Stored through the document, because the form's limits of 6 and 3 characters would not let
    // these texts be typed.
    r.CALL = "VK9/VK3TKB";
    r.MODE = "PSK31";
    r.DATE = COrvDateTime(2024, 5, 1, 12, 0, 0);
    QCOMPARE(log.doc.StoreQso(r), 0);
    log.doc.MoveTo(1);
    // The limits hold for typing, not for showing. A stored row appears in full, since a text cut
    // on display would be cut in the log by the next save.
    QCOMPARE(log.Text("Call"), QStringLiteral("VK9/VK3TKB"));
    QCOMPARE(log.Text("Mode"), QStringLiteral("PSK31"));
    QVERIFY(log.form.OnCommand(ID_QSO_MODIFY));
    QLineEdit* rem1 = log.Field("Rem1");
    QTest::mouseClick(rem1, Qt::LeftButton, Qt::NoModifier, rem1->rect().center());
    QTest::keyClicks(rem1, "tnx");
    // Typing in the long Call neither cuts it nor lengthens it.
    log.Field("Call")->setFocus();
    // Puts the caret at the end with nothing selected. With a selection the Z would replace the
    // text and not test whether the full field refuses it.
    log.Field("Call")->end(false);
    QTest::keyClick(log.Field("Call"), Qt::Key_Z);
    QCOMPARE(log.Text("Call"), QStringLiteral("VK9/VK3TKB"));
    log.ui.Answer(IDYES);
    log.Press("Rem1", Qt::Key_Return, Qt::ControlModifier);
    log.doc.GetLogSet()->SetAbsolutePosition(1);
    CQsoRecord stored;
    log.doc.GetLogSet()->GetCurrentRecord(stored);
    QCOMPARE(QString::fromStdString(stored.REM1), QStringLiteral("tnx"));
    QCOMPARE(QString::fromStdString(stored.CALL), QStringLiteral("VK9/VK3TKB"));
    QCOMPARE(QString::fromStdString(stored.MODE), QStringLiteral("PSK31"));
    QCOMPARE(log.Text("Call"), QStringLiteral("VK9/VK3TKB"));
    QCOMPARE(log.Asked(), QStringList({CFormLog::Question(kSaveQuestion, kYesDefault)}));
}

void KorvaneViewTest::aSlashTypedInCallGoesOnInTheSuffix() {
    CFormLog log;
    QVERIFY(log.ready);
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    // Typed in one go, each key to whatever has the focus.
    for (const char c : std::string("ja1abc/3")) QTest::keyClick(QApplication::focusWidget(), c);
    // The slash moves the focus to the suffix and appears in neither field, so the 3 after it
    // arrives in Ptbl. This works only because each key goes to the widget that has the focus at
    // that moment.
    QCOMPARE(log.Text("Call"), QStringLiteral("JA1ABC"));
    QCOMPARE(log.Text("Ptbl"), QStringLiteral("3"));
    QCOMPARE(log.Focused(), QStringLiteral("Ptbl"));
    // Leaving the suffix feeds the history with what the fields show.
    log.Press("Ptbl", Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(log.History(CKorvaneDoc::historyCall), QStringList({"JA1ABC/3"}));

    // Pasted whole: the call into Call, the rest into the suffix, and the caret after it.
    log.Field("Call")->setFocus();
    // Selected so that the paste replaces the old call sign. Otherwise the six characters already
    // there would leave no room.
    log.Field("Call")->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("jh1zzz/p"));
    log.Press("Call", Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(log.Text("Call"), QStringLiteral("JH1ZZZ"));
    QCOMPARE(log.Text("Ptbl"), QStringLiteral("P"));
    QCOMPARE(log.Focused(), QStringLiteral("Ptbl"));
    // The caret stands behind the pasted P, so that the 1 typed next continues the suffix to P1
    // and does not replace it.
    QCOMPARE(log.Field("Ptbl")->cursorPosition(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QCOMPARE(log.Text("Ptbl"), QStringLiteral("P1"));
    CQsoRecord record;
    log.form.Form().StoreForm(record);
    QCOMPARE(QString::fromStdString(record.CALL), QStringLiteral("JH1ZZZ"));
    QCOMPARE(QString::fromStdString(record.PTBL), QStringLiteral("P1"));
}

void KorvaneViewTest::whatIsTypedIsCutWhereItIsSeen_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a pasted call") << "Call"
                                   << "paste"
                                   << "ja1abcdef"
                                   << "JA1ABC";
    QTest::newRow("a pasted mode") << "Mode"
                                   << "paste"
                                   << "psk31"
                                   << "PSK";
    // Seven full-width characters are 14 bytes, so the last one goes and 12 remain.
    QTest::newRow("a committed name") << "Name"
                                      << "input method"
                                      << "山田太郎花子様"
                                      << "山田太郎花子";
    // The limit falls inside the half-width part: five kanji make 10 bytes, the a brings 11 and ﾀ
    // fills the twelfth, so ﾛ and ｳ are dropped.
    QTest::newRow("a committed name at the last byte") << "Name"
                                                       << "input method"
                                                       << "山田太郎花aﾀﾛｳ"
                                                       << "山田太郎花aﾀ";
}

void KorvaneViewTest::whatIsTypedIsCutWhereItIsSeen() {
    QFETCH(QString, field);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    CFormLog log;
    QVERIFY(log.ready);
    const QByteArray name = field.toUtf8();
    QLineEdit* edit = log.Field(name.constData());
    edit->setFocus();
    // Emptied first, so that a text already in the field does not use up part of its limit.
    edit->clear();
    if (path == "paste") {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        log.Compose(name.constData(), text, text);
    }
    QCOMPARE(edit->text(), shown);
    // The caret belongs behind what was kept, not where the uncut text would have ended. It counts
    // characters, not bytes: 6 for 山田太郎花子.
    QCOMPARE(edit->cursorPosition(), static_cast<int>(shown.size()));
    CQsoRecord record;
    log.form.Form().StoreForm(record);
    // Covers just the three fields of the table: what is neither Call nor Mode is compared with
    // NAME. A row for another field needs its own case here.
    const std::string stored = field == "Call"   ? record.CALL
                               : field == "Mode" ? record.MODE
                                                 : record.NAME;
    QCOMPARE(QString::fromStdString(stored), shown);
    QVERIFY(log.form.IsModified());
}

void KorvaneViewTest::leavingAWorkSlotKeepsEditsFocusAndCaret() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Field("Rem1")->setFocus();
    log.Type("Rem1", "あいうえお");
    log.Field("Rem1")->setCursorPosition(3);  // after 6 bytes
    log.doc.GoToWorkSlot(2);
    QCOMPARE(log.Asked(), QStringList());
    QCOMPARE(log.Text("Rem1"), QString());
    QVERIFY(!log.form.IsModified());
    QCOMPARE(log.Focused(), QStringLiteral("Call"));  // a fresh slot
    log.doc.GoToWorkSlot(1);
    QCOMPARE(log.Text("Rem1"), QStringLiteral("あいうえお"));
    QVERIFY(log.form.IsModified());
    QCOMPARE(log.Focused(), QStringLiteral("Rem1"));
    QCOMPARE(log.Field("Rem1")->cursorPosition(), 3);
    // The slot keeps the caret in bytes while the line edit counts characters: three full-width
    // characters of two bytes each make 6. The form has to convert both ways, or the caret would
    // come back in the wrong place.
    QCOMPARE(log.doc.Slot(1).caret, 6);
}

void KorvaneViewTest::enterInCallCapturesFromTwoSearches() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA2XYZ", 2, "100101", "", "");          // newest: the first search's first hit
    log.AddRow("JA2XYZ", 1, "1002", "花子", "second");  // oldest: the second search's first hit
    log.AddRow("JA9OTH", 3, "2001", "other", "");
    // The placeholders are filled in when the search runs, with the log's own call sign as the
    // table and the text of Call as the value. The ascending date puts the oldest row first.
    log.doc.SetSearch(1, "Old", "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE]", 1,
                      1, "");
    log.doc.GoToWorkSlot(1);
    // Date is filled and Time left empty, to show that Enter fills in what is missing and keeps a
    // date that was typed.
    log.Type("Date", "2024-07-07");
    log.Type("Call", "JA2XYZ");
    log.Field("Call")->setFocus();
    QVERIFY(log.form.IsModified());
    log.doc.Slot(1).modified = 0;
    QSignalSpy status(&log.form, &CKorvaneView::qsoStatusChanged);
    log.other.hints.clear();
    // The clock is read before and after the key. If the minute changes in between, either value
    // is accepted and the test does not fail by chance.
    const QString before = QDateTime::currentDateTime().toString("HH:mm");
    log.Press("Call", Qt::Key_Return);
    const QString after = QDateTime::currentDateTime().toString("HH:mm");
    QCOMPARE(log.Text("Date"), QStringLiteral("2024-07-07"));
    QVERIFY(log.Text("Time") == before || log.Text("Time") == after);
    // The first search's hit supplies the code, and the 1002 of the older row does not replace it.
    // Name and Rem1 are empty in that first hit, so they come from the second search. QTH is the
    // place name of the code from the code table.
    QCOMPARE(log.Text("Code"), QStringLiteral("100101"));
    QCOMPARE(log.Text("QTH"), QStringLiteral("東京都千代田区"));
    QCOMPARE(log.Text("Name"), QStringLiteral("花子"));
    QCOMPARE(log.Text("Rem1"), QStringLiteral("second"));
    // Neither hit has a locator, so the field stays empty.
    QCOMPARE(log.Text("GL"), QString());
    QCOMPARE(log.Focused(), QStringLiteral("Ptbl"));
    QCOMPARE(log.other.hints, QStringList({"8:0"}));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("QSO"));
    QCOMPARE(log.form.StatusKind(), 2);
    const QStringList boxes = {log.Box(1)->text(), log.Box(2)->text(), log.Box(3)->text(),
                               log.Box(4)->text(), log.Box(5)->text()};
    // Searches 1 and 2 ran and show their hits in front of the caption: 2 each, as the row of
    // JA9OTH does not match. The other three boxes keep the bare caption and, as checked next, no
    // mark.
    QCOMPARE(boxes, QStringList({"2:QSO", "2:Old", "検索3", "検索4", "JCCG"}));
    const QList<bool> marks = {log.Box(1)->isChecked(), log.Box(2)->isChecked(),
                               log.Box(3)->isChecked(), log.Box(4)->isChecked(),
                               log.Box(5)->isChecked()};
    QCOMPARE(marks, QList<bool>({true, true, false, false, false}));
    QCOMPARE(log.ui.unexpected, 0);
}

void KorvaneViewTest::enterInCallCutsCapturedTextsToTheFieldLimits() {
    CFormLog log;
    QVERIFY(log.ready);
    // Rows written by other programs may hold longer texts than the form takes.
    log.AddRow("JA2XYZ", 2, "", "山田太郎花子様", std::string(60, 'x').c_str());
    log.doc.GoToWorkSlot(1);
    log.Type("Call", "JA2XYZ");
    log.Press("Call", Qt::Key_Return);
    QCOMPARE(log.Text("Name"), QStringLiteral("山田太郎花子"));  // 12 bytes
    // 60 characters are stored and 54 shown: captured texts obey the same limits as typed ones,
    // although they come from the log.
    QCOMPARE(log.Text("Rem1"), QString(54, QLatin1Char('x')));
}

void KorvaneViewTest::enterInCodeShowsThePlaceNameAndStatus() {
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA2XYZ", 2, "100101", "", "");
    log.doc.GoToWorkSlot(1);
    log.Type("QTH", "old");
    log.Type("Code", "100101");
    log.Field("Code")->setFocus();
    log.other.hints.clear();
    QSignalSpy status(&log.form, &CKorvaneView::qsoStatusChanged);
    log.Press("Code", Qt::Key_Return);
    QCOMPARE(log.Text("QTH"), QStringLiteral("東京都千代田区"));
    // The last signal is the one that counts, since it holds the status left on display. QSO fits
    // the stored row with the same code.
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("QSO"));
    QCOMPARE(log.Focused(), QStringLiteral("Name"));
    QCOMPARE(log.other.hints, QStringList({"8:0"}));
    // A code not in the table keeps QTH and still gives a status.
    log.Field("Code")->setText("1999");
    log.Press("Code", Qt::Key_Return);
    QCOMPARE(log.Text("QTH"), QStringLiteral("東京都千代田区"));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("1ST"));
    QCOMPARE(log.ui.unexpected, 0);
}

void KorvaneViewTest::aCheckBoxClickShowsItsSearchAndKeepsItsMark() {
    CFormLog log;
    QVERIFY(log.ready);
    log.other.hints.clear();
    QVERIFY(!log.Box(2)->isChecked());
    QTest::mouseClick(log.Box(2), Qt::LeftButton);
    // A checkable button normally flips its mark when clicked. Here the mark belongs to the search
    // results, so the form has to undo or prevent that.
    QVERIFY(!log.Box(2)->isChecked());
    QCOMPARE(log.Box(1)->text(), QStringLiteral("QSO"));
    QCOMPARE(log.other.hints, QStringList({"9:1"}));
}

// (field, caret setup, key, modifiers, the field that has the focus afterwards)
void KorvaneViewTest::keyTable_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");  // -1: the whole text selected
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Enter in RCV goes round to Call")
        << "Rcv"
        << "Y" << -1 << int(Qt::Key_Return) << none << "Call";
    QTest::newRow("Enter in Date goes to Time") << "Date"
                                                << "" << 0 << int(Qt::Key_Return) << none << "Time";
    QTest::newRow("Enter in QTH goes to G.L.") << "QTH"
                                               << "x" << -1 << int(Qt::Key_Return) << none << "GL";
    QTest::newRow("Shift+Enter in Call skips the look-ups")
        << "Call"
        << "JA1A" << 4 << int(Qt::Key_Return) << shift << "Ptbl";
    // The look-up also decides where Enter goes: with a known code it ends in Name, while
    // Shift+Enter just moves on to the next field, QTH.
    QTest::newRow("Shift+Enter in Code skips the look-ups")
        << "Code"
        << "1001" << 4 << int(Qt::Key_Return) << shift << "QTH";
    QTest::newRow("Enter in an empty Code stays")
        << "Code"
        << "" << 0 << int(Qt::Key_Return) << none << "Code";
    QTest::newRow("Right at the end of RCV goes to Call")
        << "Rcv"
        << "Y" << 1 << int(Qt::Key_Right) << none << "Call";
    QTest::newRow("Right inside a text stays")
        << "Name"
        << "abc" << 1 << int(Qt::Key_Right) << none << "Name";
    // With the whole text selected there is no caret position to speak of, so Right leaves the
    // field as if at the end, and Left, in a later row, as if at the start.
    QTest::newRow("Right on a selected text leaves")
        << "Name"
        << "abc" << -1 << int(Qt::Key_Right) << none << "Rem1";
    QTest::newRow("Left at the start of Call goes to RCV")
        << "Call"
        << "JA" << 0 << int(Qt::Key_Left) << none << "Rcv";
    QTest::newRow("Left on a selected text leaves")
        << "Name"
        << "abc" << -1 << int(Qt::Key_Left) << none << "GL";
    QTest::newRow("Left inside a text stays") << "Freq"
                                              << "7.0" << 2 << int(Qt::Key_Left) << none << "Freq";
    QTest::newRow("Left in an empty field leaves")
        << "Mode"
        << "" << 0 << int(Qt::Key_Left) << none << "Freq";
    // His has no history and no date to fill, so Down does nothing there, although it has a
    // meaning in Time, Freq or Mode.
    QTest::newRow("Down in His is not handled") << "His"
                                                << "59" << 2 << int(Qt::Key_Down) << none << "His";
    QTest::newRow("Down in Time goes to His") << "Time"
                                              << "" << 0 << int(Qt::Key_Down) << none << "His";
    QTest::newRow("Up is not handled") << "Date"
                                       << "" << 0 << int(Qt::Key_Up) << none << "Date";
    QTest::newRow("Ctrl+Shift+Enter is not handled")
        << "Call"
        << "JA" << 2 << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier)
        << "Call";
    QTest::newRow("Tab follows the control order")
        << "Call"
        << "JA" << 2 << int(Qt::Key_Tab) << none << "Ptbl";
    // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still set, so the row gives
    // both.
    QTest::newRow("Shift+Tab follows the control order")
        << "Code"
        << "" << 0 << int(Qt::Key_Backtab) << shift << "Mode";
}

void KorvaneViewTest::keyTable() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    CFormLog log;
    QVERIFY(log.ready);
    const QByteArray name = field.toUtf8();
    QLineEdit* edit = log.Field(name.constData());
    edit->setFocus();
    // The text goes in before the caret is placed, because setText moves the caret to the end and
    // drops a selection.
    edit->setText(text);
    if (caret < 0)
        edit->selectAll();
    else
        edit->setCursorPosition(caret);
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(log.Focused(), focus);
    // None of the keys in the table may ask a question or store a row, even where a text was put
    // into the field.
    QCOMPARE(log.Asked(), QStringList());
    QCOMPARE(log.doc.RowCount(), 0L);
}

void KorvaneViewTest::downInDateFillsBothAndModifies() {
    CFormLog log;
    QVERIFY(log.ready);
    log.doc.DefaultQso().HIS = "599";
    // Shows the slot with the new default, so that His holds a text that can be found selected
    // later.
    log.doc.ResetCurrent();
    log.Field("Date")->setText("2001-01-01");
    log.Field("Time")->setText("01:02");
    // The mark is cleared before the reset, so the form comes back clean and the later check can
    // put the change down to the Down key.
    log.doc.Slot(1).modified = 0;
    log.doc.ResetCurrent();
    QVERIFY(!log.form.IsModified());
    log.Type("Time", "");
    log.Field("Time")->setFocus();
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    log.Press("Time", Qt::Key_Down);
    QCOMPARE(log.Text("Date"), day);
    // Only the length is compared, five characters as in 09:30, since the minute may change while
    // the test runs.
    QCOMPARE(log.Text("Time").size(), 5);
    QVERIFY(log.form.IsModified());
    // Down in Time fills Date as well, then moves on to His and selects its text, ready to be
    // typed over.
    QCOMPARE(log.Focused(), QStringLiteral("His"));
    QCOMPARE(log.Field("His")->selectedText(), QStringLiteral("599"));

    // A fill within the same minute changes no text but still counts as typing.
    log.doc.Slot(1).modified = 0;
    log.doc.ResetCurrent();
    QCOMPARE(log.Text("Date"), QString());
    log.Field("Call")->setFocus();
    log.Press("Call", Qt::Key_Return);  // fills Date and Time without counting as typing
    QVERIFY(!log.Text("Time").isEmpty());
    QVERIFY(!log.form.IsModified());
    log.Field("Date")->setFocus();
    log.Press("Date", Qt::Key_Down);
    QVERIFY(log.form.IsModified());
}

void KorvaneViewTest::functionKeysChooseWorkSlots() {
    CFormLog log;
    QVERIFY(log.ready);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int slot;
    };
    // F1 to F20 choose slots 1 to 20, and Shift adds 20: Shift+F1 gives 21 and Shift+F20 gives 40.
    // The last case shows that slot 1 can be reached again from a high one.
    const Case cases[] = {{Qt::Key_F2, Qt::NoModifier, 2},
                          {Qt::Key_F20, Qt::NoModifier, 20},
                          {Qt::Key_F1, Qt::ShiftModifier, 21},
                          {Qt::Key_F20, Qt::ShiftModifier, 40},
                          {Qt::Key_F1, Qt::NoModifier, 1}};
    for (const Case& c : cases) {
        log.Press("Call", c.key, c.modifiers);
        QCOMPARE(log.doc.CurrentSlot(), c.slot);
    }
    // From outside the form only F1 to F8 are the form's.
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier);
    QVERIFY(log.form.HandleFrameKey(&f8));
    QCOMPARE(log.doc.CurrentSlot(), 28);
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    // A result of false tells the caller that the key is still free for other use, and the slot
    // must not have changed. Inside a field, F9 would be one of the form's own keys.
    QVERIFY(!log.form.HandleFrameKey(&f9));
    QCOMPARE(log.doc.CurrentSlot(), 28);
}

void KorvaneViewTest::inputMethodFollowsTheFields() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Field("Code")->setFocus();
    // Each control number from Call to RCV has to be in the field table, since the result is used
    // without a test. Starting with every field closed makes each opening visible as a call.
    for (int control = ctlCall; control <= ctlRcv; ++control)
        log.ime.closed.insert(QString::fromUtf8(FindFormField(control)->objectName));
    log.ime.calls.clear();
    log.form.OnCommand(32785);      // Alt+Q: QTH
    log.form.OnCommand(32786);      // Alt+G: G.L., closed already
    log.form.OnCommand(32784);      // Alt+N: Name
    log.ime.closed.insert("Name");  // the operator closes it by hand
    log.form.OnCommand(32787);      // Alt+R: Rem1
    // A marker in the list, so that the openings after it can be told from those before.
    log.ime.calls << "-";
    log.form.OnCommand(32784);      // back to Name, closed by hand
    log.form.OnCommand(32778);      // Alt+C: Call
    log.ime.closed.remove("Call");  // the operator opens it by hand
    log.form.OnCommand(32785);
    log.form.OnCommand(32778);
    // A field causes a call only when its state is not the wanted one. QTH, Name and Rem1 are
    // found closed and get opened, G.L. is closed already, and Call is closed once the operator
    // has opened it. The second visit to QTH adds nothing, because it is still open from the
    // first.
    QCOMPARE(log.ime.calls,
             QStringList({"open QTH", "open Name", "open Rem1", "-", "open Name", "close Call"}));
    // A field without an input method context is left alone.
    log.ime.calls.clear();
    log.ime.closed.insert("Name");
    log.ime.closed.insert("Rem1");
    log.ime.withoutContext.insert("Name");
    log.form.OnCommand(32784);
    log.ime.withoutContext.clear();
    log.form.OnCommand(32787);
    QCOMPARE(log.ime.calls, QStringList({"open Rem1"}));
    log.doc.SetImeControl(0);
    log.ime.calls.clear();
    log.form.OnCommand(32786);
    log.form.OnCommand(32785);
    QCOMPARE(log.ime.calls, QStringList());
}

void KorvaneViewTest::makeDefaultTakesTheDefaultFields() {
    CFormLog log;
    QVERIFY(log.ready);
    // Cleared first, so that the check below shows the command itself marking the document as
    // changed.
    log.doc.SetModifiedFlag(false);
    log.Type("Call", "JA2XYZ");
    log.Type("His", "57");
    log.Type("Freq", "7.025");
    log.Type("Rem2", "QRP");
    QVERIFY(log.form.OnCommand(ID_QSO_MAKE_DEFAULT));
    QVERIFY(log.doc.IsModified());
    // The call sign is left out of the defaults, since it differs from contact to contact, while
    // report, frequency and remark are taken over.
    QCOMPARE(QString::fromStdString(log.doc.DefaultQso().CALL), QString());
    QCOMPARE(QString::fromStdString(log.doc.DefaultQso().HIS), QStringLiteral("57"));
    QCOMPARE(QString::fromStdString(log.doc.DefaultQso().FREQ), QStringLiteral("7.025"));
    QCOMPARE(QString::fromStdString(log.doc.DefaultQso().REM2), QStringLiteral("QRP"));
}

void KorvaneViewTest::focusShowsTheFieldHintAndFeedsTheHistories() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Field("QSL")->setFocus();
    // Created after the focus has gone to QSL, so the hint of that field is not counted.
    QSignalSpy hints(&log.form, &CKorvaneView::fieldHintChanged);
    log.Type("Call", "ja1xyz");
    log.Type("Ptbl", "3");
    log.Type("Freq", " 7.025 ");
    log.form.OnCommand(32778);  // Call
    log.form.OnCommand(32790);  // His
    log.form.OnCommand(32780);  // Date
    log.form.OnCommand(32777);  // Code
    log.form.OnCommand(32782);  // Freq
    log.form.OnCommand(32781);  // My
    QStringList texts;
    for (const QList<QVariant>& args : hints) texts << args.at(0).toString();
    // Each of the six moves gives one signal. His and My have no hint and send an empty text,
    // which lets the display drop the hint of the field before.
    QCOMPARE(texts, QStringList({"↓でﾋｽﾄﾘｰを表示します", "", "↓で現在の日時が入力されます",
                                 "↓でCODE選択ﾀﾞｲｱﾛｸﾞが開きます", "↓でﾋｽﾄﾘｰを表示します", ""}));
    // Call and suffix enter the history as one entry joined by a slash, even though the focus went
    // from Call straight to His without passing the suffix.
    QCOMPARE(log.doc.History(CKorvaneDoc::historyCall), CHistoryList({"JA1XYZ/3"}));
    // The blanks typed around the frequency are gone, so the same frequency does not end up in the
    // history in two spellings.
    QCOMPARE(log.doc.History(CKorvaneDoc::historyFreq), CHistoryList({"7.025"}));
}

void KorvaneViewTest::storeFormHintKeepsTheEditsInTheSlot() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Type("Call", "JA1XYZ");
    log.Type("Date", "2024-06-01");
    log.Type("Time", "09:30");
    log.doc.UpdateAllViews(nullptr, HintStoreForm, 0);
    const CQsoRecord& slot = log.doc.Slot(1);
    QCOMPARE(QString::fromStdString(slot.CALL), QStringLiteral("JA1XYZ"));
    // The slot is still marked as modified: the hint copies the fields into the document but does
    // not save a row, so the edits have to be asked about later.
    QCOMPARE(slot.modified, 1);
    QVERIFY(slot.DATE.IsValid());
    QCOMPARE(QString::fromStdString(FormatQsoDate(slot.DATE).time), QStringLiteral("09:30"));
    QCOMPARE(log.Asked(), QStringList());
}

void KorvaneViewTest::downDropsTheFieldsHistory_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("history");
    QTest::newRow("Call") << "Call" << 1023 << int(CKorvaneDoc::historyCall);
    // Call and the suffix share one list and one history. Rem1 and Rem2 have a list each but draw
    // on the same history.
    QTest::newRow("the portable suffix") << "Ptbl" << 1023 << int(CKorvaneDoc::historyCall);
    QTest::newRow("Freq") << "Freq" << 1024 << int(CKorvaneDoc::historyFreq);
    QTest::newRow("Mode") << "Mode" << 1025 << int(CKorvaneDoc::historyMode);
    QTest::newRow("Rem1") << "Rem1" << 1026 << int(CKorvaneDoc::historyRem);
    QTest::newRow("Rem2") << "Rem2" << 1027 << int(CKorvaneDoc::historyRem);
}

void KorvaneViewTest::downDropsTheFieldsHistory() {
    QFETCH(QString, field);
    QFETCH(int, list);
    QFETCH(int, history);
    CFormLog log;
    QVERIFY(log.ready);
    // Before the first Down the five lists have to exist but be hidden and disabled, so that they
    // neither cover fields nor take the focus.
    for (int other = 1023; other <= 1027; ++other) {
        QVERIFY(log.List(other));
        QVERIFY(log.List(other)->isHidden());
        QVERIFY(!log.List(other)->isEnabled());
    }
    const auto index = static_cast<CKorvaneDoc::HistoryIndex>(history);
    // Neither ascending nor descending, so a list that sorted its entries would be noticed.
    log.SetHistory(index, {"B", "A", "C"}, 0);
    const QByteArray name = field.toUtf8();
    log.Field(name.constData())->setFocus();
    log.Press(name.constData(), Qt::Key_Down);
    QVERIFY(log.IsOpen(list));
    QCOMPARE(log.Focused(), QStringLiteral("List%1").arg(list));
    QCOMPARE(log.Items(list), QStringList({"B", "A", "C"}));  // in history order, not sorted
    QCOMPARE(log.List(list)->currentRow(), 0);
    QVERIFY(log.List(list)->item(0)->isSelected());
    for (int other = 1023; other <= 1027; ++other)
        if (other != list) QVERIFY(log.List(other)->isHidden());
    // Opening a list changes no field and so must not count as an edit.
    QVERIFY(!log.form.IsModified());
}

void KorvaneViewTest::leavingCallFeedsTheNextDropDown() {
    CFormLog log;
    QVERIFY(log.ready);
    log.SetHistory(CKorvaneDoc::historyCall, {"JA1ABC", "JA2XYZ", "JA1ABC/3"}, 0);
    log.Field("Call")->setFocus();
    log.Type("Call", "JA1ABC");
    log.Field("Ptbl")->setFocus();
    log.Type("Ptbl", "3");
    log.Field("Date")->setFocus();
    log.Field("Call")->setFocus();
    log.Press("Call", Qt::Key_Down);
    QVERIFY(log.IsOpen(1023));
    // The call with its suffix moves to the top and is listed once, although it was already there
    // as the third entry. The bare JA1ABC is gone, replaced by the fuller form of the same call.
    QCOMPARE(log.Items(1023), QStringList({"JA1ABC/3", "JA2XYZ"}));
    QVERIFY(log.List(1023)->item(0)->isSelected());
}

void KorvaneViewTest::aNewCallShowsOnlyInTheNextDropDown() {
    CFormLog log;
    QVERIFY(log.ready);
    log.SetHistory(CKorvaneDoc::historyCall, {"JA2XYZ"}, 0);
    log.Field("Call")->setFocus();
    log.Type("Call", "JA3NEW");
    log.Press("Call", Qt::Key_Down);
    QVERIFY(log.IsOpen(1023));
    // The list was filled before the focus left Call, so the call just typed is not in it yet.
    QCOMPARE(log.Items(1023), QStringList({"JA2XYZ"}));
    // Leaving Call for the list fed the history all the same.
    QCOMPARE(log.History(CKorvaneDoc::historyCall), QStringList({"JA3NEW", "JA2XYZ"}));
    QTest::keyClick(log.List(1023), Qt::Key_Escape);
    QCOMPARE(log.Focused(), QStringLiteral("Call"));
    QVERIFY(log.List(1023)->isHidden());
    log.Press("Call", Qt::Key_Down);
    QCOMPARE(log.Items(1023), QStringList({"JA3NEW", "JA2XYZ"}));
    QCOMPARE(log.Asked(), QStringList());
}

void KorvaneViewTest::enterTakesTheSelectedEntry_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("history");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");  // into the field before Down
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");  // Call, Ptbl, Freq, Mode, Rem1, Rem2 afterwards
    QTest::addColumn<QStringList>("after");  // the history afterwards
    const int call = CKorvaneDoc::historyCall;
    const int rem = CKorvaneDoc::historyRem;
    // A/B/C is split at its first slash, into A for Call and B/C for the suffix, which just fills
    // the 3 characters there.
    QTest::newRow("two slashes split at the first")
        << "Call" << 1023 << call << 0 << QStringList({"JA1X", "A/B/C"}) << "" << 1
        << QStringList({"A", "B/C", "", "", "", ""}) << QStringList({"A/B/C", "JA1X"});
    // The suffix AB/C has four characters and is cut to AB/. The history then gets the cut form as
    // a new entry at the top, while the longer original stays in its place.
    QTest::newRow("a longer suffix is cut as it is set")
        << "Call" << 1023 << call << 0 << QStringList({"JA1X", "JA2BBB/AB/C"}) << "" << 1
        << QStringList({"JA2BBB", "AB/", "", "", "", ""})
        << QStringList({"JA2BBB/AB/", "JA1X", "JA2BBB/AB/C"});
    QTest::newRow("a longer Mode is cut as it is set")
        << "Mode" << 1025 << int(CKorvaneDoc::historyMode) << 0 << QStringList({"CW", "PSK31"})
        << "" << 1 << QStringList({"", "", "", "PSK", "", ""})
        << QStringList({"PSK", "CW", "PSK31"});
    // JA2Y has no slash, so the suffix is emptied, not left as it was. The list was opened from
    // the suffix, yet the entry fills both fields.
    QTest::newRow("an entry without a slash empties the suffix")
        << "Ptbl" << 1023 << call << 0 << QStringList({"JA1X/P", "JA2Y"}) << "" << 1
        << QStringList({"JA2Y", "", "", "", "", ""}) << QStringList({"JA2Y", "JA1X/P"});
    QTest::newRow("a fixed Call history keeps its order")
        << "Call" << 1023 << call << 1 << QStringList({"JA1X", "JA2Y", "JA3Z/P"}) << "" << 2
        << QStringList({"JA3Z", "P", "", "", "", ""}) << QStringList({"JA1X", "JA2Y", "JA3Z/P"});
    QTest::newRow("Freq") << "Freq" << 1024 << int(CKorvaneDoc::historyFreq) << 0
                          << QStringList({"7.025", "14.050"}) << "" << 1
                          << QStringList({"", "", "14.050", "", "", ""})
                          << QStringList({"14.050", "7.025"});
    // Going to the list feeds the history with the typed 21.000, but the open list does not show
    // it. Row 1 therefore still means 14.050, which then moves ahead of 21.000.
    QTest::newRow("a typed Freq is in the history, not in the list")
        << "Freq" << 1024 << int(CKorvaneDoc::historyFreq) << 0 << QStringList({"7.025", "14.050"})
        << "21.000" << 1 << QStringList({"", "", "14.050", "", "", ""})
        << QStringList({"14.050", "21.000", "7.025"});
    QTest::newRow("Mode") << "Mode" << 1025 << int(CKorvaneDoc::historyMode) << 0
                          << QStringList({"A3J", "F3", "A1"}) << "" << 2
                          << QStringList({"", "", "", "A1", "", ""})
                          << QStringList({"A1", "A3J", "F3"});
    QTest::newRow("Rem1 with the Rem history free")
        << "Rem1" << 1026 << rem << 0 << QStringList({"tnx", "いつもありがとう"}) << "" << 1
        << QStringList({"", "", "", "", "いつもありがとう", ""})
        << QStringList({"いつもありがとう", "tnx"});
    // Both remark fields share the history, but the entry goes only into the field whose list was
    // opened. The fixed history keeps its order.
    QTest::newRow("Rem2 with the Rem history fixed")
        << "Rem2" << 1027 << rem << 1 << QStringList({"tnx", "いつもありがとう"}) << "" << 1
        << QStringList({"", "", "", "", "", "いつもありがとう"})
        << QStringList({"tnx", "いつもありがとう"});
}

void KorvaneViewTest::enterTakesTheSelectedEntry() {
    QFETCH(QString, field);
    QFETCH(int, list);
    QFETCH(int, history);
    QFETCH(int, fixed);
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, after);
    CFormLog log;
    QVERIFY(log.ready);
    // The mode is emptied and the slot reset to clean, so each row starts from the same state and
    // the modified checks below are due to the steps of the test.
    log.Field("Mode")->setText(QString());
    log.doc.Slot(1).modified = 0;
    log.doc.ResetCurrent();
    QVERIFY(!log.form.IsModified());
    const auto index = static_cast<CKorvaneDoc::HistoryIndex>(history);
    log.SetHistory(index, entries, fixed);
    const QByteArray name = field.toUtf8();
    log.Field(name.constData())->setFocus();
    log.Type(name.constData(), typed);
    QCOMPARE(log.form.IsModified(), !typed.isEmpty());
    log.Press(name.constData(), Qt::Key_Down);
    QVERIFY(log.IsOpen(list));
    QCOMPARE(log.Items(list), entries);
    // The list opens with row 0 selected, so pressing Down as many times as the row number reaches
    // that row.
    for (int i = 0; i < row; ++i) QTest::keyClick(log.List(list), Qt::Key_Down);
    QCOMPARE(log.List(list)->currentRow(), row);
    QTest::keyClick(log.List(list), Qt::Key_Return);
    const QStringList shown = {log.Text("Call"), log.Text("Ptbl"), log.Text("Freq"),
                               log.Text("Mode"), log.Text("Rem1"), log.Text("Rem2")};
    QCOMPARE(shown, texts);
    QCOMPARE(log.History(index), after);
    // Taking an entry counts as an edit even if nothing was typed before.
    QVERIFY(log.form.IsModified());
    // What is shown is what a save stores.
    CQsoRecord record;
    log.form.Form().StoreForm(record);
    QCOMPARE(
        QStringList({QString::fromStdString(record.CALL), QString::fromStdString(record.PTBL),
                     QString::fromStdString(record.FREQ), QString::fromStdString(record.MODE),
                     QString::fromStdString(record.REM1), QString::fromStdString(record.REM2)}),
        texts);
    // List 1023 serves Call and the suffix alike and returns to Call, even when it was opened from
    // the suffix. The other lists go back to their own field.
    const QString back = list == 1023 ? QStringLiteral("Call") : field;
    QCOMPARE(log.Focused(), back);
    const QByteArray backName = back.toUtf8();
    QLineEdit* edit = log.Field(backName.constData());
    // The caret stands behind the text with nothing selected, so further typing adds to the entry
    // and does not wipe it.
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), static_cast<int>(edit->text().size()));
    QVERIFY(log.List(list)->isHidden());
    QVERIFY(!log.List(list)->isEnabled());
    QCOMPARE(log.Asked(), QStringList());
}

void KorvaneViewTest::anEmptyHistoryOpensAnEmptyList() {
    CFormLog log;
    QVERIFY(log.ready);
    log.Field("Mode")->setText(QString());
    log.doc.Slot(1).modified = 0;
    log.doc.ResetCurrent();
    log.SetHistory(CKorvaneDoc::historyMode, {}, 0);
    log.Field("Mode")->setFocus();
    log.Press("Mode", Qt::Key_Down);
    QVERIFY(log.IsOpen(1025));
    QCOMPARE(log.Items(1025), QStringList());
    QTest::keyClick(log.List(1025), Qt::Key_Return);
    // With no entry to take, Enter does nothing at all: the list stays open, and field, history
    // and modified mark keep their state. Esc is then the way out.
    QVERIFY(log.IsOpen(1025));
    QCOMPARE(log.Text("Mode"), QString());
    QVERIFY(!log.form.IsModified());
    QCOMPARE(log.History(CKorvaneDoc::historyMode), QStringList());
    QTest::keyClick(log.List(1025), Qt::Key_Escape);
    QCOMPARE(log.Focused(), QStringLiteral("Mode"));
    QVERIFY(log.List(1025)->isHidden());
    QVERIFY(!log.List(1025)->isEnabled());
    QCOMPARE(log.Asked(), QStringList());
}

void KorvaneViewTest::keysInAnOpenList_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("caret");  // -1: the whole text selected
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    const int esc = Qt::Key_Escape;
    // The list stands for Call and the suffix together, so Tab passes both and goes on to Date,
    // while Shift+Tab stops at the suffix.
    QTest::newRow("Tab in the Call list goes to Date")
        << "Ptbl" << 1023 << tab << none << "Date" << -1;
    QTest::newRow("Shift+Tab in the Call list goes to the suffix")
        << "Call" << 1023 << backtab << shift << "Ptbl" << -1;
    QTest::newRow("Tab in the Freq list goes to Mode")
        << "Freq" << 1024 << tab << none << "Mode" << -1;
    QTest::newRow("Shift+Tab in the Freq list goes to My")
        << "Freq" << 1024 << backtab << shift << "My" << -1;
    QTest::newRow("Tab in the Mode list goes to Code")
        << "Mode" << 1025 << tab << none << "Code" << -1;
    QTest::newRow("Shift+Tab in the Mode list goes to Freq")
        << "Mode" << 1025 << backtab << shift << "Freq" << -1;
    QTest::newRow("Tab in the Rem1 list goes to Rem2")
        << "Rem1" << 1026 << tab << none << "Rem2" << -1;
    QTest::newRow("Shift+Tab in the Rem1 list goes to Name")
        << "Rem1" << 1026 << backtab << shift << "Name" << -1;
    QTest::newRow("Tab in the Rem2 list goes to QSL")
        << "Rem2" << 1027 << tab << none << "QSL" << -1;
    QTest::newRow("Shift+Tab in the Rem2 list goes to Rem1")
        << "Rem2" << 1027 << backtab << shift << "Rem1" << -1;
    // Esc returns to Call and not to the suffix the list was opened from. Caret 2 is the end of
    // the text 12 that the test puts into each field.
    QTest::newRow("Esc in the list of the suffix goes to Call")
        << "Ptbl" << 1023 << esc << none << "Call" << 2;
    QTest::newRow("Esc in the Freq list goes to Freq")
        << "Freq" << 1024 << esc << none << "Freq" << 2;
    QTest::newRow("Esc in the Rem2 list goes to Rem2")
        << "Rem2" << 1027 << esc << none << "Rem2" << 2;
}

void KorvaneViewTest::keysInAnOpenList() {
    QFETCH(QString, field);
    QFETCH(int, list);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(int, caret);
    CFormLog log;
    QVERIFY(log.ready);
    // Each field that a row can end in gets a text of two characters, so a full selection and a
    // caret at the end can be told apart from an empty field.
    for (const char* name :
         {"Call", "Ptbl", "Date", "My", "Freq", "Mode", "Code", "Name", "Rem1", "Rem2", "QSL"})
        log.Field(name)->setText(QStringLiteral("12"));
    log.SetHistory(CKorvaneDoc::historyCall, {"JA1X"}, 0);
    const QByteArray name = field.toUtf8();
    log.Field(name.constData())->setFocus();
    log.Press(name.constData(), Qt::Key_Down);
    QVERIFY(log.IsOpen(list));
    QTest::keyClick(log.List(list), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(log.Focused(), focus);
    const QByteArray focusName = focus.toUtf8();
    QLineEdit* edit = log.Field(focusName.constData());
    if (caret < 0) {
        // Leaving a list by Tab or Shift+Tab selects the whole target field, as moving between
        // fields does, whereas Esc puts the caret at the end.
        QCOMPARE(edit->selectedText(), edit->text());
    } else {
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->cursorPosition(), caret);
    }
    QVERIFY(log.List(list)->isHidden());
    QVERIFY(!log.List(list)->isEnabled());
    // Esc closes the list without the discard question, though the form is modified.
    QVERIFY(log.form.IsModified());
    QCOMPARE(log.Asked(), QStringList());
}

void KorvaneViewTest::theWholeFormShowsInTheSmallestWindow() {
    // The smallest main window the program opens without asking.
    CLogWindow log(576, 450);
    QVERIFY(log.ready);
    CMainFrame* window = log.Frame();
    QCOMPARE(window->frameGeometry().size(), QSize(576, 450));
    const auto wholeInWindow = [window](QWidget* control) {
        // The control's position is translated into the window's coordinates, so controls nested
        // at different depths are measured against the same rectangle.
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        // Inside the window, and not cut off by the pane that holds the form.
        return control->isVisible() && window->rect().contains(inWindow) &&
               control->visibleRegion() == QRegion(control->rect());
    };
    // The fields at the right and the bottom edges of the form, with their labels.
    const struct {
        const char* field;
        const char* label;
    } edges[] = {{"Freq", "Freq"}, {"Mode", "Mode"}, {"GL", "G.L."},  {"QSL", "QSL"},
                 {"Send", "SND"},  {"Rcv", "RCV"},   {"Rem2", "Rem2"}};
    QHash<QString, QLabel*> labels;
    for (QLabel* label : log.Form()->findChildren<QLabel*>()) {
        // Label texts hold markup, so they are reduced to plain text first. The table can then
        // name a label simply as G.L. or SND.
        QTextDocument markup;
        markup.setHtml(label->text());
        labels.insert(markup.toPlainText(), label);
        // Every label shows its whole text in its box.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(label->text()));
    }
    for (const auto& edge : edges) {
        QLineEdit* field = log.Field(edge.field);
        QVERIFY2(field && wholeInWindow(field), edge.field);
        // A label that is not found comes back as a null pointer, and the test before the use of
        // it turns that into a failure that names the label.
        QLabel* label = labels.value(QString::fromUtf8(edge.label));
        QVERIFY2(label && wholeInWindow(label), edge.label);
    }
    for (QPushButton* box : log.Form()->findChildren<QPushButton*>()) {
        QVERIFY2(wholeInWindow(box), qPrintable(box->text()));
        // The 8 pixels leave room for the edges of the button beside the text.
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) + 8 <= box->width(),
                 qPrintable(box->text()));
    }
}

void KorvaneViewTest::labelsAndBoxesShowTheirWholeTexts_data() {
    QTest::addColumn<QString>("face");  // the face FixedSys stands for, "" for the installed one
    QTest::newRow("the installed fixed face") << QString();
    // A desktop without IPAGothic: the proportional face stands in.
    QTest::newRow("a proportional face") << QStringLiteral("IPAPGothic");
}
void KorvaneViewTest::labelsAndBoxesShowTheirWholeTexts() {
    QFETCH(QString, face);
    if (!face.isEmpty()) {
        // Skipping happens before any setting is changed, so a machine without this face leaves
        // nothing to be restored.
        if (!QFontDatabase::hasFamily(face)) QSKIP("the proportional face is not installed");
        // A desktop whose only Japanese face is this one: FixedSys maps to it.
        SetJapaneseFacesInstalled(QStringList{face});
    }
    // Made before the form and so run after the form is gone, also when a check fails and returns
    // early. The setting holds for the whole process and would otherwise reach the tests that
    // follow.
    const auto restore = qScopeGuard([] { SetJapaneseFacesInstalled(std::nullopt); });
    CFormLog log;
    QVERIFY(log.ready);
    // Makes sure the form really uses the face asked for. Otherwise the measurements below would
    // pass for some other font.
    if (!face.isEmpty()) QCOMPARE(QFontInfo(log.Field("Call")->font()).family(), face);
    const QList<QLabel*> labels = log.form.findChildren<QLabel*>();
    // The fixed number keeps the loop from passing on an empty or partial list, so it has to
    // follow when a label is added or removed.
    QCOMPARE(labels.size(), 18);
    // Each text measured in its font against its box: the labels clear of their frames.
    for (QLabel* label : labels) {
        // TextCutIn gives an empty text when everything fits. Otherwise its text serves as the
        // failure message.
        const QString cut = TextCutIn(label);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
    for (QPushButton* box : log.form.findChildren<QPushButton*>()) {
        const QString cut = TextCutIn(box);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
    // The name depends on the face, so the two rows do not overwrite each other's picture.
    SaveFormScreenshot(log.form, face.isEmpty() ? "form" : "form-proportional-face");
}

void KorvaneViewTest::searchBoxesKeepTheirCountWhole_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("doublings");
    QTest::addColumn<QString>("shown");
    // Twelve doublings of one row give 4096. Four digits fill the box, so neither the colon nor
    // any of the caption is shown.
    QTest::newRow("4,096 hits, a long caption") << "SAMECALL" << 12 << "4096";
    QTest::newRow("2 hits, a short caption") << "QSO" << 1 << "2:QSO";
    // The caption is shortened from its end while the count stays whole, because a cut number
    // would look like a smaller one.
    QTest::newRow("2 hits, a long caption") << "SAMECALL" << 1 << "2:SA…";
}
void KorvaneViewTest::searchBoxesKeepTheirCountWhole() {
    QFETCH(QString, caption);
    QFETCH(int, doublings);
    QFETCH(QString, shown);
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA2XYZ", 2, "100101", "花子", "");
    // Each round copies the whole table into itself, so the single row becomes 2, 4, 8 and so on.
    // This gives thousands of hits with a dozen statements.
    for (int i = 0; i < doublings; ++i)
        QCOMPARE(log.doc.ExecuteDirectSql("INSERT INTO [JA1ABC] SELECT * FROM [JA1ABC]"), 0);
    log.doc.SetSearch(0, caption.toStdString(), "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%'", 0,
                      1, "");
    log.doc.GoToWorkSlot(1);
    // The operator's search: a call sign and Enter.
    QTest::keyClicks(log.Field("Call"), "ja2xyz");
    log.Press("Call", Qt::Key_Return);
    auto* box = log.form.findChild<QPushButton*>(QStringLiteral("Search1"));
    QVERIFY(box);
    // The document's own count is checked first, so a wrong text on the box can be blamed on the
    // display and not on the search.
    QCOMPARE(log.doc.Search(0).ResultCount(), 1L << doublings);
    QVERIFY(box->isChecked());
    // The count whole and first, the caption cut with "…" to the room left (none beside four
    // digits), and the whole text in the box's tip then.
    QCOMPARE(box->text(), shown);
    const QString cut = TextCutIn(box);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    const QString whole = QStringLiteral("%1:%2").arg(1L << doublings).arg(caption);
    // The tip appears only when something was cut: 2:QSO is already whole and gets none, while
    // 2:SA… gets 2:SAMECALL.
    QCOMPARE(box->toolTip(), shown == whole ? QString() : whole);
    // Limited to the row with the four-digit count, as the other rows would write to the same file
    // name.
    if (doublings == 12) SaveFormScreenshot(log.form, "form-search-count");
}

void KorvaneViewTest::screenshot() {
    // This variable names one picture file, unlike KORVANE_SCREENSHOT_DIR, which names a folder.
    // Without it the test is reported as skipped, not as passed.
    const QByteArray target = qgetenv("KORVANE_SCREENSHOT");
    if (target.isEmpty()) QSKIP("KORVANE_SCREENSHOT names no file");
    CFormLog log;
    QVERIFY(log.ready);
    log.AddRow("JA2XYZ", 2, "100101", "花子", "いつもありがとう");
    log.doc.MoveTo(1);
    // Brought to its preferred size first, so that the picture does not depend on the size the
    // window happened to open with.
    log.form.resize(log.form.sizeHint());
    QVERIFY(log.form.grab().save(QString::fromLocal8Bit(target)));
}

// Supplies a main that creates the application object the widgets need and runs the slots. The
// include after it is needed because a class with Q_OBJECT defined in a .cpp file has its
// generated code compiled in the same file.
QTEST_MAIN(KorvaneViewTest)
#include "KorvaneViewTest.moc"
