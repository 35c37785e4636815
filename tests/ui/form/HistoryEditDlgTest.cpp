// The history drop-downs and the history edit dialog in the running program: the
// dialog reached through its menu command, the histories fed by the form and taken from it.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/form/HistoryEditDlg.h"

namespace {

using Edit = std::function<void(CHistoryEditDlg*)>;

void ClickOk(CHistoryEditDlg* dialog) {
    dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
}
void ClickCancel(CHistoryEditDlg* dialog) {
    dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
}
// Replaces the whole text and confirms.
Edit Replace(const QString& text) {
    return [text](CHistoryEditDlg* dialog) {
        dialog->Editor()->setPlainText(text);
        ClickOk(dialog);
    };
}

}  // namespace

class HistoryEditDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CLogWindow> m_log;

    CLogWindow& Log() { return *m_log; }
    // Opens the edit dialog of a history by its menu command (32879 to 32882), hands it to edit
    // and answers the text it showed on opening; the caption is checked on the way.
    QString EditHistory(int command, const Edit& edit) {
        auto shown = std::make_shared<QString>(QStringLiteral("<not shown>"));
        WhenShown<CHistoryEditDlg>([shown, edit](CHistoryEditDlg* dialog) {
            *shown = dialog->Editor()->toPlainText();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("履歴編集"));
            edit(dialog);
        });
        if (!Log().ChooseMenuCommand(command)) return QStringLiteral("<no such menu command>");
        return *shown;
    }
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = Log().Field(field);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            CLogWindow::TypeText(edit, text);
    }
    void Press(const char* field, Qt::Key key) { QTest::keyClick(Log().Field(field), key); }

private slots:
    void init() {
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
    }
    void cleanup() { m_log.reset(); }

    void theFourCommandsOpenTheirHistories();
    void callAndSuffixFeedTheCallHistory();
    void aFixedHistoryKeepsItsOrderWhenAnEntryIsTaken();
    void anEntryWithTwoSlashesSplitsAtTheFirst();
    void theDialogSplitsAtLineBreaksAndKeepsTheTrailingEmptyEntry();
    void enterInTheTextIsALineBreakAndCancelChangesNothing();
    void aHistoryOf150EntriesKeepsItsNewest100AcrossReopening();
    void controlsFitAndShowTheJapaneseFace();
};

void HistoryEditDlgTest::theFourCommandsOpenTheirHistories() {
    // A new log's Mode history, each entry a line ending in a line break.
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_MODE, ClickCancel), QStringLiteral("A3J\nF3\nA1\n"));
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_CALL, ClickCancel), QString());
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_FREQ, Replace(QStringLiteral("7.025"))), QString());
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_REM, Replace(QStringLiteral("TNX"))), QString());
    QCOMPARE(Log().History(CKorvaneDoc::historyFreq), QStringList({"7.025"}));
    QCOMPARE(Log().History(CKorvaneDoc::historyRem), QStringList({"TNX"}));
    QCOMPARE(Log().History(CKorvaneDoc::historyMode), QStringList({"A3J", "F3", "A1"}));
}

void HistoryEditDlgTest::callAndSuffixFeedTheCallHistory() {
    EditHistory(ID_HISTORY_EDIT_CALL, Replace(QStringLiteral("JA1ABC\nJA2XYZ\nJA1ABC/3")));
    QCOMPARE(Log().History(CKorvaneDoc::historyCall),
             QStringList({"JA1ABC", "JA2XYZ", "JA1ABC/3"}));

    // JA1ABC with the suffix 3: both JA1ABC and JA1ABC/3 go, JA1ABC/3 comes to the front.
    Type("Call", QStringLiteral("ja1abc"));
    Press("Call", Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Log().Field("Ptbl"));
    Type("Ptbl", QStringLiteral("3"));
    Press("Ptbl", Qt::Key_Tab);
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_CALL, ClickCancel), QStringLiteral("JA1ABC/3\nJA2XYZ\n"));

    // Without a suffix only the call itself moves: JA1ABC/3 stays. Leaving the suffix feeds the
    // history as leaving Call does.
    Type("Ptbl", QString());
    Press("Ptbl", Qt::Key_Tab);
    QCOMPARE(Log().History(CKorvaneDoc::historyCall),
             QStringList({"JA1ABC", "JA1ABC/3", "JA2XYZ"}));
    Type("Call", QStringLiteral("JA2XYZ"));
    Press("Call", Qt::Key_Tab);
    QCOMPARE(Log().History(CKorvaneDoc::historyCall),
             QStringList({"JA2XYZ", "JA1ABC", "JA1ABC/3"}));

    // Blanks only: nothing.
    Type("Call", QStringLiteral("   "));
    Press("Call", Qt::Key_Tab);
    QCOMPARE(Log().History(CKorvaneDoc::historyCall).size(), 3);
}

void HistoryEditDlgTest::aFixedHistoryKeepsItsOrderWhenAnEntryIsTaken() {
    EditHistory(ID_HISTORY_EDIT_CALL, Replace(QStringLiteral("JA1AAA\nJA2BBB\nJA3CCC/5")));
    QAction* fix = Log().MenuAction(ID_HISTORY_FIX_CALL);
    QVERIFY(fix != nullptr);
    Log().Frame()->OnMenuAboutToOpen();
    QVERIFY(!fix->isChecked());
    QVERIFY(Log().ChooseMenuCommand(ID_HISTORY_FIX_CALL));
    Log().Frame()->OnMenuAboutToOpen();
    QVERIFY(fix->isChecked());
    QCOMPARE(Log().Doc().HistoryFixed(CKorvaneDoc::historyCall), 1);

    // The third entry fills Call and the suffix; the order stays.
    Log().Field("Call")->setFocus();
    Press("Call", Qt::Key_Down);
    QListWidget* list = Log().List(1023);
    QTRY_VERIFY(list->isVisible() && list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Log().Field("Call")->text(), QStringLiteral("JA3CCC"));
    QCOMPARE(Log().Field("Ptbl")->text(), QStringLiteral("5"));
    QCOMPARE(QApplication::focusWidget(), Log().Field("Call"));
    QVERIFY(!list->isVisible());
    QCOMPARE(Log().History(CKorvaneDoc::historyCall),
             QStringList({"JA1AAA", "JA2BBB", "JA3CCC/5"}));

    // A new call still comes to the front: feeding does not ask the Fix flag.
    Type("Call", QStringLiteral("JA4DDD"));
    Press("Call", Qt::Key_Tab);
    QCOMPARE(Log().History(CKorvaneDoc::historyCall),
             QStringList({"JA4DDD/5", "JA1AAA", "JA2BBB", "JA3CCC/5"}));

    // Free again, the entry taken moves to the front.
    QVERIFY(Log().ChooseMenuCommand(ID_HISTORY_FIX_CALL));
    QCOMPARE(Log().Doc().HistoryFixed(CKorvaneDoc::historyCall), 0);
    Type("Call", QString());
    Press("Call", Qt::Key_Down);
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(Log().Items(1023), QStringList({"JA4DDD/5", "JA1AAA", "JA2BBB", "JA3CCC/5"}));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Log().Field("Call")->text(), QStringLiteral("JA1AAA"));
    QCOMPARE(Log().Field("Ptbl")->text(), QString());
    QCOMPARE(Log().History(CKorvaneDoc::historyCall),
             QStringList({"JA1AAA", "JA4DDD/5", "JA2BBB", "JA3CCC/5"}));
}

void HistoryEditDlgTest::anEntryWithTwoSlashesSplitsAtTheFirst() {
    EditHistory(ID_HISTORY_EDIT_CALL, Replace(QStringLiteral("A/B/C\nJA1ABC")));
    Log().Field("Call")->setFocus();
    Press("Call", Qt::Key_Down);
    QListWidget* list = Log().List(1023);
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(Log().Items(1023), QStringList({"A/B/C", "JA1ABC"}));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(Log().Field("Call")->text(), QStringLiteral("A"));
    QCOMPARE(Log().Field("Ptbl")->text(), QStringLiteral("B/C"));
    // Taken from a free history, it is at the front already and stays one entry.
    QCOMPARE(Log().History(CKorvaneDoc::historyCall), QStringList({"A/B/C", "JA1ABC"}));
}

void HistoryEditDlgTest::theDialogSplitsAtLineBreaksAndKeepsTheTrailingEmptyEntry() {
    // Unchanged, the text ends in a line break: one empty entry more.
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_MODE, ClickOk), QStringLiteral("A3J\nF3\nA1\n"));
    QCOMPARE(Log().History(CKorvaneDoc::historyMode), QStringList({"A3J", "F3", "A1", ""}));
    // The drop-down shows it as a blank line at the end.
    Log().Field("Mode")->setFocus();
    Press("Mode", Qt::Key_Down);
    QTRY_VERIFY(Log().List(1025)->hasFocus());
    QCOMPARE(Log().Items(1025), QStringList({"A3J", "F3", "A1", ""}));
    QTest::keyClick(Log().List(1025), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), Log().Field("Mode"));

    // abc, an empty line, def without a line break at the end.
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_MODE, Replace(QStringLiteral("abc\n\ndef"))),
             QStringLiteral("A3J\nF3\nA1\n\n"));
    QCOMPARE(Log().History(CKorvaneDoc::historyMode), QStringList({"abc", "", "def"}));

    // The settings file keeps the non-empty entries only.
    QVERIFY(Log().ChooseMenuCommand(ID_FILE_SAVE));
    const COrvProfile written(Log().LogPath());
    QCOMPARE(written.GetInt("HistoryMode", "Count", -1), 2);
    QCOMPARE(written.GetString("HistoryMode", "History00", ""), std::string("abc"));
    QCOMPARE(written.GetString("HistoryMode", "History01", ""), std::string("def"));
}

void HistoryEditDlgTest::enterInTheTextIsALineBreakAndCancelChangesNothing() {
    EditHistory(ID_HISTORY_EDIT_REM, [](CHistoryEditDlg* dialog) {
        QPlainTextEdit* text = dialog->Editor();
        QCOMPARE(QApplication::focusWidget(), text);
        CLogWindow::TypeText(text, QStringLiteral("CFM TNX"));
        QTest::keyClick(text, Qt::Key_Return);  // a line break, not OK
        QVERIFY(dialog->isVisible());
        CLogWindow::TypeText(text, QStringLiteral("ｴｰｼﾞ 59"));
        ClickOk(dialog);
    });
    QCOMPARE(Log().History(CKorvaneDoc::historyRem), QStringList({"CFM TNX", "ｴｰｼﾞ 59"}));

    EditHistory(ID_HISTORY_EDIT_REM, [](CHistoryEditDlg* dialog) {
        dialog->Editor()->setPlainText(QStringLiteral("gone"));
        ClickCancel(dialog);
    });
    EditHistory(ID_HISTORY_EDIT_REM, [](CHistoryEditDlg* dialog) {
        dialog->Editor()->setPlainText(QStringLiteral("gone"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EditHistory(ID_HISTORY_EDIT_REM, [](CHistoryEditDlg* dialog) {
        dialog->Editor()->setPlainText(QStringLiteral("gone"));
        dialog->close();
    });
    QCOMPARE(Log().History(CKorvaneDoc::historyRem), QStringList({"CFM TNX", "ｴｰｼﾞ 59"}));
}

void HistoryEditDlgTest::aHistoryOf150EntriesKeepsItsNewest100AcrossReopening() {
    QStringList lines;
    for (int i = 0; i < 150; ++i) lines << QStringLiteral("%1.%2").arg(i / 10 + 1).arg(i % 10);
    EditHistory(ID_HISTORY_EDIT_FREQ, Replace(lines.join(QLatin1Char('\n'))));
    QCOMPARE(Log().History(CKorvaneDoc::historyFreq), lines);  // no limit while it runs

    QVERIFY(Log().ChooseMenuCommand(ID_FILE_SAVE));
    {
        const COrvProfile written(Log().LogPath());
        QCOMPARE(written.GetInt("HistoryFreq", "Count", -1), 100);
        QCOMPARE(written.GetString("HistoryFreq", "History00", ""), lines[0].toStdString());
        QCOMPARE(written.GetString("HistoryFreq", "History99", ""), lines[99].toStdString());
        QCOMPARE(written.GetString("HistoryFreq", "History100", "none"), std::string("none"));
    }

    // The log opened again, as the first recent log: the 50 oldest are gone.
    QVERIFY(Log().ChooseMenuCommand(ID_FILE_MRU_FIRST));
    QTRY_COMPARE(Log().History(CKorvaneDoc::historyFreq), lines.mid(0, 100));
    QCOMPARE(EditHistory(ID_HISTORY_EDIT_FREQ, ClickCancel),
             lines.mid(0, 100).join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // All 100 drop down at once.
    Log().Field("Freq")->setFocus();
    Press("Freq", Qt::Key_Down);
    QTRY_VERIFY(Log().List(1024)->hasFocus());
    QCOMPARE(Log().Items(1024), lines.mid(0, 100));
    QCOMPARE(Log().List(1024)->currentRow(), 0);
}

void HistoryEditDlgTest::controlsFitAndShowTheJapaneseFace() {
    CHistoryEditModel model;
    model.text = "JA1ABC/3\r\nJH3XYZ\r\n7K1QQQ\r\n";
    CHistoryEditDlg dialog(model, Log().Frame());
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("ok"))->isDefault(), true);
    QCOMPARE(dialog.Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(dialog.Editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    CheckLayoutAndSave(dialog, QStringLiteral("history-edit"));
}

QTEST_MAIN(HistoryEditDlgTest)
#include "HistoryEditDlgTest.moc"
