// The main window with its real panes over a small log: what only shows when the form, the
// lists and the frame's key routing work together.

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"
#include "ui/form/KorvaneView.h"
#include "ui/views/LoglistView.h"
#include "util/OrvProfile.h"

class AssembledWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTempDir> m_dir;
    std::unique_ptr<CWorkingDir> m_cwd;
    std::unique_ptr<CKorvaneApp> m_app;
    CScriptedUi m_ui;
    IUiServices* m_appUi = nullptr;

    CMainFrame* Frame() const { return m_app->Frame(); }
    CKorvaneDoc& Doc() const { return *m_app->Document(); }
    CLoglistView* LogList() const { return static_cast<CLoglistView*>(Frame()->Panes().loglist); }
    QWidget* Form() const { return Frame()->Panes().form; }
    QLineEdit* Field(const char* name) const {
        return Form()->findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    QString Focused() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }
    void ClickRow(int row) {
        const QRect cell = LogList()->visualRect(LogList()->model()->index(row, 1));
        QTest::mouseClick(LogList()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

private slots:
    // A log of ten QSOs, opened by the program with its own panes; every question afterwards is
    // answered by the script.
    void init() {
        m_dir = std::make_unique<CTempDir>();
        m_cwd = std::make_unique<CWorkingDir>(m_dir->Path());
        QVERIFY(m_cwd->Entered());
        {
            COrvProfile profile("Korvane.ini");
            profile.WriteInt("Window", "Width", 1000);
            profile.WriteInt("Window", "Height", 740);
        }
        {
            IUiServices* previous = SetUiServices(&m_ui);
            CKorvaneDoc doc;
            QVERIFY(MakeNewLog(doc, m_ui, m_dir->Path()));
            for (int day = 1; day <= 10; ++day) {
                CQsoRecord r;
                r.CALL = "JA2X" + std::string(1, static_cast<char>('A' + day - 1));
                r.DATE = COrvDateTime(2024, 5, day, 12, 0, 0);
                r.FREQ = "7.050";
                r.MODE = "CW";
                QCOMPARE(doc.StoreQso(r), 0);
            }
            SetUiServices(previous);
        }
        m_app = std::make_unique<CKorvaneApp>(CreateStandardPanes);
        QVERIFY(m_app->InitInstance({QString::fromStdString(m_dir->Path() + "/JA1ABC.krv")}));
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        m_appUi = SetUiServices(&m_ui);
        m_ui.asked.clear();
        m_ui.unexpected = 0;
        m_ui.onDialog = nullptr;
        QCOMPARE(Doc().RowCount(), 10L);
        QCOMPARE(Doc().CurrentSlot(), 1);
    }

    void cleanup() {
        QCOMPARE(m_ui.DropUnusedAnswers(), std::size_t{0});
        SetUiServices(m_appUi);
        m_app.reset();
        if (m_cwd) QVERIFY(m_cwd->Restore());
        m_cwd.reset();
        m_dir.reset();
    }

    // What a screen reader says for each field of the form (its label, the portable suffix by
    // what it is) and for the two lists: every name there, none twice.
    void theFieldsAndListsAreNamedForAScreenReader() {
        const QStringList objects{"No",   "Call", "Ptbl", "Date", "Time", "His",
                                  "My",   "Freq", "Mode", "Code", "QTH",  "GL",
                                  "Name", "Rem1", "Rem2", "QSL",  "Send", "Rcv"};
        const QStringList names{"No.",  "Call", "ポータブル", "Date", "Time", "His",
                                "My",   "Freq", "Mode",       "Code", "QTH",  "G.L.",
                                "Name", "Rem1", "Rem2",       "QSL",  "SND",  "RCV"};
        const auto spoken = [](QWidget* widget) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QStringList said;
        for (const QString& object : objects) {
            QLineEdit* field = Field(object.toUtf8().constData());
            QVERIFY2(field, qPrintable(object));
            QCOMPARE(QAccessible::queryAccessibleInterface(field)->role(),
                     QAccessible::EditableText);
            said << spoken(field);
        }
        QCOMPARE(said, names);
        // Also the way the operator meets them: the field Tab reaches has its name.
        Field("Call")->setFocus();
        QTRY_COMPARE(spoken(QApplication::focusWidget()), QStringLiteral("Call"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(spoken(QApplication::focusWidget()), QStringLiteral("ポータブル"));
        // The history drop-downs by their fields.
        QStringList histories;
        for (int list = 1023; list <= 1027; ++list)
            histories << spoken(Form()->findChild<QWidget*>(QStringLiteral("List%1").arg(list)));
        QCOMPARE(histories, QStringList({"Call の履歴", "Freq の履歴", "Mode の履歴", "Rem1 の履歴",
                                         "Rem2 の履歴"}));
        QCOMPARE(spoken(LogList()), QStringLiteral("ログ一覧"));
        QCOMPARE(spoken(Frame()->Panes().results), QStringLiteral("検索結果"));
    }

    void cursorKeysStepThroughTheLogListAfterAClick() {
        ClickRow(2);
        QCOMPARE(Doc().Position(), 3L);
        QCOMPARE(Field("Call")->text(), QStringLiteral("JA2XH"));  // newest first
        QVERIFY(LogList()->hasFocus());
        // The keys are posted as commands and carried out from the event loop.
        QTest::keyClick(LogList(), Qt::Key_Down);
        QTRY_COMPARE(Doc().Position(), 4L);
        QVERIFY(LogList()->hasFocus());
        QTest::keyClick(LogList(), Qt::Key_Down);
        QTRY_COMPARE(Doc().Position(), 5L);
        QVERIFY(LogList()->hasFocus());
        QCOMPARE(LogList()->selectionModel()->selectedRows().value(0).row(), 4);
    }

    void modifyReachesTheFormFromTheLogList() {
        ClickRow(0);
        QVERIFY(Field("Call")->isReadOnly());
        QVERIFY(LogList()->hasFocus());
        QVERIFY(Frame()->GetCommandState(ID_QSO_MODIFY).enabled);
        QVERIFY(Frame()->OnCommand(ID_QSO_MODIFY));
        QVERIFY(!Field("Call")->isReadOnly());
        QCOMPARE(Focused(), QStringLiteral("Call"));
        QCOMPARE(Field("Call")->selectedText(), QStringLiteral("JA2XJ"));
        QVERIFY(!Frame()->GetCommandState(ID_QSO_MODIFY).enabled);
    }

    // Rows written by imports, direct SQL or other programs may hold lower-case texts: shown,
    // edited and captured, they keep them; only what the operator types becomes capitals.
    void storedTextsKeepTheirCaseWhenShownEditedAndCaptured() {
        QCOMPARE(Doc().ExecuteDirectSql("UPDATE [JA1ABC] SET [CALL]='ja1low', [GL]='pm95xb', "
                                        "[MODE]='ssb' WHERE [NO]=10"),
                 0);
        ClickRow(0);
        QCOMPARE(Field("Call")->text(), QStringLiteral("ja1low"));
        QCOMPARE(Field("GL")->text(), QStringLiteral("pm95xb"));
        QTRY_VERIFY(Frame()->Action(ID_QSO_MODIFY)->isEnabled());  // the toolbar's idle update
        Frame()->Action(ID_QSO_MODIFY)->trigger();
        QTest::keyClicks(Field("Rem2"), QStringLiteral("x"));
        QTest::keyClicks(Field("Ptbl"), QStringLiteral("p"));  // typed: a capital
        m_ui.Answer(IDYES);
        QTest::keyClick(Field("Ptbl"), Qt::Key_Return, Qt::ControlModifier);
        CQsoRecord stored;
        Doc().GetLogSet()->SetAbsolutePosition(1);
        Doc().GetLogSet()->GetCurrentRecord(stored);
        QCOMPARE(QString::fromStdString(stored.CALL), QStringLiteral("ja1low"));
        QCOMPARE(QString::fromStdString(stored.GL), QStringLiteral("pm95xb"));
        QCOMPARE(QString::fromStdString(stored.MODE), QStringLiteral("ssb"));
        QCOMPARE(QString::fromStdString(stored.PTBL), QStringLiteral("P"));
        QCOMPARE(QString::fromStdString(stored.REM2), QStringLiteral("x"));

        // Captured from the row of a call sign typed in a work slot.
        QCOMPARE(Doc().ExecuteDirectSql("UPDATE [JA1ABC] SET [GL]='pm95xb' WHERE [NO]=9"), 0);
        QTest::keyClick(Field("Call"), Qt::Key_F1);
        QCOMPARE(Doc().CurrentSlot(), 1);
        Field("Call")->setFocus();
        QTest::keyClicks(Field("Call"), QStringLiteral("ja2xi"));
        QCOMPARE(Field("Call")->text(), QStringLiteral("JA2XI"));
        QTest::keyClick(Field("Call"), Qt::Key_Return);
        QCOMPARE(Field("GL")->text(), QStringLiteral("pm95xb"));
    }

    // An Alt key that is no field key opens its menu from the form as from the log list, and is
    // never typed into the field.
    void altKeysOfTheMenusOpenThemFromTheForm() {
        const struct {
            Qt::Key key;
            const char* menu;
        } keys[] = {{Qt::Key_1, "QSO1(&1)"}, {Qt::Key_2, "QSO2(&2)"}, {Qt::Key_V, "表示(&V)"}};
        {
            Field("Call")->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier, QStringLiteral("z"));
            QApplication::sendEvent(Field("Call"), &press);
            QCOMPARE(Field("Call")->text(), QString());  // a key of no menu is not typed either
        }
        for (const auto& k : keys) {
            qInfo("%s", k.menu);
            Field("Call")->setFocus();
            // As an input method (fcitx5) hands on a key it does not take: the press alone,
            // straight to the field, without the shortcut stage first.
            const QString text = QKeySequence(k.key).toString().toLower();
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::AltModifier, text);
            QApplication::sendEvent(Field("Call"), &press);
            QKeyEvent release(QEvent::KeyRelease, k.key, Qt::AltModifier, text);
            QApplication::sendEvent(Field("Call"), &release);
            QCOMPARE(Field("Call")->text(), QString());
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            QCOMPARE(Frame()->menuBar()->activeAction()->text(), QString::fromUtf8(k.menu));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTest::keyClick(Frame()->menuBar(), Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        }
    }

    // A new date moves the row in the newest-first order: the list and the form stay on it.
    void savingANewDateFollowsTheRowToItsNewPlace() {
        ClickRow(2);  // JA2XH of May 8
        QCOMPARE(Field("Call")->text(), QStringLiteral("JA2XH"));
        QVERIFY(Frame()->OnCommand(ID_QSO_MODIFY));
        QLineEdit* date = Field("Date");
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("2024-04-30"));
        m_ui.Answer(IDYES);
        QTest::keyClick(date, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_ui.asked.size(), std::size_t{1});
        QCOMPARE(m_ui.asked[0].text, std::string("保存しますか？"));
        QCOMPARE(m_ui.unexpected, 0);

        // Newest first it now stands last, after May 1.
        QCOMPARE(Doc().Position(), 10L);
        const QModelIndexList selected = LogList()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].row(), 9);
        QCOMPARE(LogList()->model()->data(LogList()->model()->index(9, 1)).toString(),
                 QStringLiteral("JA2XH"));
        QCOMPARE(Field("Call")->text(), QStringLiteral("JA2XH"));
        QCOMPARE(Field("Date")->text(), QStringLiteral("2024-04-30"));
        QVERIFY(Field("Call")->isReadOnly());  // shown as a stored row again
        QCOMPARE(Field("No")->text(), QStringLiteral("8"));
    }

    void altLettersFocusTheirFieldsAheadOfTheMenus() {
        Field("QTH")->setText(QStringLiteral("Tokyo"));
        Field("Freq")->setText(QStringLiteral("7.050"));
        LogList()->setFocus();
        QTest::keyClick(LogList(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(Focused(), QStringLiteral("QTH"));
        QCOMPARE(Field("QTH")->selectedText(), QStringLiteral("Tokyo"));
        QCOMPARE(Field("QTH")->text(), QStringLiteral("Tokyo"));  // no letter typed
        // Alt+F is also the File menu's access key; the field wins.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(Focused(), QStringLiteral("Freq"));
        QCOMPARE(Field("Freq")->selectedText(), QStringLiteral("7.050"));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // A letter without a field command is left to the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
        QCOMPARE(Focused(), QStringLiteral("Freq"));
    }

    void escInAnOpenHistoryListOnlyClosesIt() {
        Field("Freq")->setFocus();
        QTest::keyClicks(Field("Freq"), QStringLiteral("14.2"));
        QTest::keyClick(Field("Freq"), Qt::Key_Down);
        auto* list = Form()->findChild<QListWidget*>(QStringLiteral("List1024"));
        QVERIFY(list && list->isVisible() && list->hasFocus());
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QCOMPARE(Focused(), QStringLiteral("Freq"));
        QCOMPARE(Field("Freq")->text(), QStringLiteral("14.2"));
        QVERIFY(m_ui.asked.empty());
        // Outside the list Esc discards, after its question.
        m_ui.Answer(IDNO);
        QTest::keyClick(Field("Freq"), Qt::Key_Escape);
        QCOMPARE(m_ui.asked.size(), std::size_t{1});
    }

    void closingTheWindowClosesTheLog() {
        const std::string wal = m_dir->Path() + "/Korvane.db-wal";
        QVERIFY(QFile::exists(QString::fromStdString(wal)));  // the open log writes ahead
        QVERIFY(Frame()->close());
        QCOMPARE(Doc().GetLogSet(), nullptr);
        // The last connection folded its journal back: the database file is whole by itself.
        QVERIFY(!QFile::exists(QString::fromStdString(wal)));
        QVERIFY(m_ui.asked.empty());
    }

    // The close button and File > Exit both see what is being typed, not only what the slot held
    // when a menu last opened.
    void closingWithAQsoBeingTypedAsksFirst() {
        const struct {
            const char* name;
            std::function<void(CMainFrame*)> close;
        } ways[] = {
            {"the close button", [](CMainFrame* frame) { frame->close(); }},
            {"File > Exit", [](CMainFrame* frame) { frame->OnCommand(ID_APP_EXIT); }},
        };
        for (const auto& way : ways) {
            qInfo("%s", way.name);
            Field("Call")->setFocus();
            QTest::keyClicks(Field("Call"), QStringLiteral("JA3ZZ"));
            m_ui.asked.clear();
            m_ui.Answer(IDNO);
            way.close(Frame());
            QCOMPARE(m_ui.asked.size(), std::size_t{1});
            QCOMPARE(m_ui.asked[0].text, std::string("編集中のデータがありますが終了しますか？"));
            QVERIFY(Frame()->isVisible());
            QCOMPARE(Field("Call")->text(), QStringLiteral("JA3ZZ"));
            QVERIFY(Doc().GetLogSet() != nullptr);
            Field("Call")->clear();
        }
        m_ui.Answer(IDYES);
        QVERIFY(Frame()->close());
        QCOMPARE(Doc().GetLogSet(), nullptr);
    }

    void escInTheMenuBarOnlyLeavesTheMenus() {
        QTest::keyClicks(Field("Call"), QStringLiteral("JA3ZZ"));
        QTest::keyClick(Frame()->menuBar(), Qt::Key_Escape);
        QVERIFY(m_ui.asked.empty());
        QCOMPARE(Field("Call")->text(), QStringLiteral("JA3ZZ"));
    }

    void startUpShowsTheHintOfCall() {
        QCOMPARE(Focused(), QStringLiteral("Call"));
        QCOMPARE(Frame()->statusBar()->currentMessage(), QString::fromUtf8("↓でﾋｽﾄﾘｰを表示します"));
    }

    // After a cancelled new log no log is open: the title says so, the form takes no typing,
    // nothing offers to save, and closing asks about no row.
    void aCancelledNewLogLeavesNoLogOpen() {
        m_ui.onDialog = [](CDialogModel&) { return IDCANCEL; };
        QTest::keyClick(Field("Call"), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(Doc().GetLogSet(), nullptr);
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("ログが開かれていません - Korvane"));
        QVERIFY(Field("Call")->isReadOnly());
        QVERIFY(!Frame()->GetCommandState(ID_QSO_SAVE).enabled);
        QVERIFY(!Frame()->GetCommandState(ID_QSO_MODIFY).enabled);
        // Alt+F is Freq's key while the form takes typing; now it opens the File menu.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QCOMPARE(Frame()->menuBar()->activeAction()->text(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(Frame()->menuBar(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        m_ui.asked.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(m_ui.asked.empty());
        // No stored row was shown and no QSO typed: closing asks nothing.
        QVERIFY(Frame()->close());
        QVERIFY(m_ui.asked.empty());
    }

    // Opening, creating and reopening a log put the focus into Call, as the first start does.
    void aLogOpenedOrCreatedTakesTheFocusIntoCall() {
        Field("Code")->setFocus();
        QVERIFY(Frame()->OnCommand(ID_FILE_MRU_FIRST));  // the log itself, reopened
        QVERIFY(Doc().GetLogSet() != nullptr);
        QCOMPARE(Focused(), QStringLiteral("Call"));

        Field("Code")->setFocus();
        m_ui.onDialog = [](CDialogModel& model) {
            dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA2NEW");
            return IDOK;
        };
        m_ui.Answer(IDYES);  // the new table
        QTest::keyClick(Field("Code"), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(Doc().Call(), std::string("JA2NEW"));
        QCOMPARE(Focused(), QStringLiteral("Call"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("JA2NEW.krv - Korvane"));
    }

    // A new or another log would drop the QSOs typed into work slots: it asks first, and No
    // keeps them and the log.
    void aNewOrOpenedLogAsksBeforeDroppingTypedQsos() {
        const char* const question = "編集中のデータがありますが破棄しますか？";
        QTest::keyClicks(Field("Call"), QStringLiteral("JA3ZZ"));
        m_ui.asked.clear();
        m_ui.Answer(IDNO);
        QTest::keyClick(Field("Call"), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_ui.asked.size(), std::size_t{1});
        QCOMPARE(m_ui.asked[0].text, std::string(question));
        QCOMPARE(m_ui.asked[0].type, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
        QCOMPARE(Field("Call")->text(), QStringLiteral("JA3ZZ"));
        QCOMPARE(Doc().RowCount(), 10L);

        m_ui.asked.clear();
        m_ui.Answer(IDYES);
        QVERIFY(Frame()->OnCommand(ID_FILE_MRU_FIRST));
        QCOMPARE(m_ui.asked.size(), std::size_t{1});
        QCOMPARE(m_ui.asked[0].text, std::string(question));
        QVERIFY(Doc().GetLogSet() != nullptr);
        QCOMPARE(Field("Call")->text(), QString());
    }

    void aLetterTwoMenusShareOpensEachInTurn() {
        QMenuBar* bar = Frame()->menuBar();
        QTest::keyClick(Field("Call"), Qt::Key_Alt, Qt::AltModifier);  // the menu bar's keys
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_E, Qt::NoModifier);
        QCOMPARE(bar->activeAction()->text(), QString::fromUtf8("編集(&E)"));
        QVERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_E, Qt::NoModifier);
        QCOMPARE(bar->activeAction()->text(), QString::fromUtf8("環境設定(&E)"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
    }

    void tabGoesRoundTheFormsOwnControls() {
        auto* last = Form()->findChild<QPushButton*>(QStringLiteral("Search5"));
        QVERIFY(last);
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Call"));
        QTest::keyClick(Field("Call"), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), QStringLiteral("Search5"));
    }
};

QTEST_MAIN(AssembledWindowTest)
#include "AssembledWindowTest.moc"
