#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/app/MainFrame.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListView.h"
#include "util/OrvProfile.h"

namespace {

// Stands for the entry form: takes F1 to F8 and Esc, and on HintStoreForm writes its text into
// the current slot's call sign, as the form stores what the operator typed.
class CFormStandIn final : public QLineEdit, public IView {
public:
    explicit CFormStandIn(CKorvaneDoc& document, QWidget* parent)
        : QLineEdit(parent), m_document(document) {
        setObjectName(QStringLiteral("FormStandIn"));
    }
    void OnUpdate(IView*, int hint, long) override {
        hints << hint;
        if (hint == HintStoreForm && !text().isEmpty())
            m_document.CurrentRecord().CALL = text().toStdString();
    }
    bool FrameKey(QKeyEvent* event) {
        offered << QKeySequence(event->key()).toString();
        return event->key() != Qt::Key_F8;  // F8 left to the ordinary route
    }
    QList<int> hints;
    QStringList offered;
    QList<int> commands;

private:
    CKorvaneDoc& m_document;
};

// An application that only answers the start-up choice and the recent files.
class CApplicationStandIn final : public ICommandTarget {
public:
    CCommandState GetCommandState(int command) const override {
        CCommandState state;
        if (command == ID_STARTUP_CHOICE) state = {true, autoLoad == 0, false};
        return state;
    }
    bool OnCommand(int command) override {
        if (command != ID_STARTUP_CHOICE) return false;
        autoLoad = 1 - autoLoad;
        return true;
    }
    std::vector<std::string> RecentFiles() const override { return recent; }
    int autoLoad = 0;
    std::vector<std::string> recent;
};

}  // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CWorkingDir> m_cwd;
    std::unique_ptr<CScriptedUi> m_ui;
    std::optional<std::pair<std::string, int>> m_fontAnswer;  // none: the chooser is cancelled
    QStringList m_fontPresets;
    std::unique_ptr<CKorvaneDoc> m_doc;
    std::unique_ptr<COrvProfile> m_profile;
    CApplicationStandIn m_app;
    CFormStandIn* m_form = nullptr;

    std::string IniPath() const {
        return QDir(m_dir->path()).filePath(QStringLiteral("Korvane.ini")).toStdString();
    }

    std::unique_ptr<CMainFrame> MakeFrame() {
        m_profile = std::make_unique<COrvProfile>(IniPath());
        auto frame = std::make_unique<CMainFrame>(
            *m_doc, *m_profile, &m_app, [this](CKorvaneDoc& doc, QWidget* parent) {
                CFramePanes panes;
                m_form = new CFormStandIn(doc, parent);
                panes.form = m_form;
                panes.formView = m_form;
                panes.formKey = [form = m_form](QKeyEvent* event) { return form->FrameKey(event); };
                panes.formState = [](int command) {
                    return CCommandState{command == ID_QSO_SAVE, false, false};
                };
                panes.formCommand = [form = m_form](int command) {
                    form->commands << command;
                    return true;
                };
                panes.focusCall = [form = m_form] { form->setFocus(); };
                panes.results = new CQsoListViewBase(parent);
                panes.loglist = new CLoglistView(doc, parent);
                return panes;
            });
        return frame;
    }

    // A new log JA1ABC in the temporary folder, on work slot 1.
    void OpenLog() { QVERIFY(MakeNewLog(*m_doc, *m_ui, m_dir->path().toStdString())); }

    // The texts of the message boxes shown.
    QStringList Asked() const {
        QStringList texts;
        for (const CScriptedUi::Asked& asked : m_ui->asked)
            texts << QString::fromStdString(asked.text);
        return texts;
    }

    QRect StoredPlacement() const {
        COrvProfile profile(IniPath());
        return {profile.GetInt("Window", "Left", -1), profile.GetInt("Window", "Top", -1),
                profile.GetInt("Window", "Width", -1), profile.GetInt("Window", "Height", -1)};
    }

    void WritePlacement(int left, int top, int width, int height) {
        COrvProfile profile(IniPath());
        profile.WriteInt("Window", "Left", left);
        profile.WriteInt("Window", "Top", top);
        profile.WriteInt("Window", "Width", width);
        profile.WriteInt("Window", "Height", height);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_cwd = std::make_unique<CWorkingDir>(m_dir->path().toStdString());
        QVERIFY(m_cwd->Entered());
        m_fontAnswer.reset();
        m_fontPresets.clear();
        m_ui = std::make_unique<CScriptedUi>();
        m_ui->onDialog = [this](CDialogModel& model) {
            auto* font = dynamic_cast<CFontChoiceModel*>(&model);
            if (font == nullptr) return IDCANCEL;
            m_fontPresets
                << QStringLiteral("%1 %2").arg(QString::fromStdString(font->face)).arg(font->size);
            if (!m_fontAnswer) return IDCANCEL;
            font->face = m_fontAnswer->first;
            font->size = m_fontAnswer->second;
            return IDOK;
        };
        m_doc = std::make_unique<CKorvaneDoc>();
        m_doc->SetProgramFolder(m_dir->path().toStdString());
        m_app = CApplicationStandIn();
    }

    void cleanup() {
        m_doc.reset();
        m_ui.reset();
        if (m_cwd) QVERIFY(m_cwd->Restore());
        m_cwd.reset();
        m_dir.reset();
    }

    void menuBarHasItsMenusInOrder() {
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        QStringList titles;
        for (QAction* action : frame->menuBar()->actions()) titles << action->text();
        QCOMPARE(titles, QString::fromUtf8(
                             "ﾌｧｲﾙ(&F)|編集(&E)|表示(&V)|ﾚｺｰﾄﾞ(&R)|ﾒﾝﾃﾅﾝｽ(&M)|"
                             "QSL(&Q)|環境設定(&E)|QSO1(&1)|QSO2(&2)|ｺﾝﾃｽﾄ(&T)|賞(&W)|ﾍﾙﾌﾟ(&H)")
                             .split(QLatin1Char('|')));
        QStringList file;
        for (QAction* action : frame->menuBar()->actions().first()->menu()->actions())
            file << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(file, QString::fromUtf8(
                           "新規作成(&N)\tCtrl+N|開く(&O)...\tCtrl+O|上書き保存(&S)\tCtrl+S|"
                           "名前を付けて保存(&A)...|-|ADIF ﾌｧｲﾙへのｴｸｽﾎﾟｰﾄ(&E)...|-|"
                           "印刷(&P)...\tCtrl+P|印刷ﾌﾟﾚﾋﾞｭｰ(&V)|"
                           "ﾌﾟﾘﾝﾀの設定(&R)...|-|最近使ったﾌｧｲﾙ|-|ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)")
                           .split(QLatin1Char('|')));
        // The QSL menu holds the confirmations and the cards, and nothing of another menu.
        QStringList qsl;
        for (QAction* action : frame->menuBar()->actions().at(5)->menu()->actions())
            qsl << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(qsl, QString::fromUtf8("LoTW, eQSL などの QSL 受領の取り込み(&M)...|-|"
                                        "QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷(&P)...")
                          .split(QLatin1Char('|')));
    }

    void promptsGoToTheStatusBarAndTheToolTips() {
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        struct Case {
            int command;
            const char* status;
            const char* tip;
        } cases[] = {
            {57600, "新規にﾌｧｲﾙを作成", "新規ﾌｧｲﾙ"},
            {57604, "作業中のﾌｧｲﾙを新しい名前で保存", "名前をつけて保存"},
            {32774, "現在のQSOﾃﾞｰﾀを削除します｡", "QSO削除"},
            {32873, "ﾀﾞｲｱﾛｸﾞにSQL文を入力して直接実行します｡", nullptr},
            {ID_FILE_EXPORT_ADIF, "ﾛｸﾞの QSO を ADIF ﾌｧｲﾙに書き出します｡", nullptr},
            {32794, "新規C", "新規C"},
            {57664, "ﾌﾟﾛｸﾞﾗﾑの情報､ﾊﾞｰｼﾞｮﾝそして著作権を表示", "ﾊﾞｰｼﾞｮﾝ情報"},
        };
        for (const Case& c : cases) {
            QAction* action = frame->Action(c.command);
            QVERIFY2(action, qPrintable(QString::number(c.command)));
            action->showStatusText(frame.get());
            QCOMPARE(frame->statusBar()->currentMessage(), QString::fromUtf8(c.status));
            // A prompt without a second line leaves Qt's own tool tip.
            if (c.tip) QCOMPARE(action->toolTip(), QString::fromUtf8(c.tip));
        }
    }

    void workSlotTextsAndAccessCharacters_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("ptbl");
        QTest::addColumn<QString>("text");
        QTest::newRow("slot 5, no portable suffix") << 5 << "JA1ABC"
                                                    << ""
                                                    << " 5: JA1ABC  (&5)";
        QTest::newRow("slot 25, second menu, P") << 25 << "JA1ABC"
                                                 << ""
                                                 << "25: JA1ABC  (&P)";
        QTest::newRow("empty slot 12") << 12 << ""
                                       << ""
                                       << "12:         (&C)";
        QTest::newRow("portable suffix") << 3 << "7K1XYZ"
                                         << "1"
                                         << " 3: 7K1XYZ/1(&3)";
        QTest::newRow("slot 10 is A") << 10 << ""
                                      << ""
                                      << "10:         (&A)";
        QTest::newRow("slot 35 is Z") << 35 << ""
                                      << ""
                                      << "35:         (&Z)";
        QTest::newRow("slot 36 is [") << 36 << ""
                                      << ""
                                      << "36:         (&[)";
        QTest::newRow("slot 40 is _") << 40 << "JR2AAA"
                                      << ""
                                      << "40: JR2AAA  (&_)";
    }
    void toolBarCutIsNoBinAndPasteNoCheckMark() {
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        const auto picture = [&](int command) {
            return frame->Action(command)->icon().pixmap(frame->ToolBar()->iconSize()).toImage();
        };
        QVERIFY(frame->ToolBar()->actions().contains(frame->Action(ID_EDIT_CUT)));
        QVERIFY(!picture(ID_EDIT_CUT).isNull());
        QVERIFY(picture(ID_EDIT_CUT) != picture(ID_QSO_DELETE));
        QVERIFY(picture(ID_EDIT_PASTE) != picture(ID_QSO_SAVE));
        QVERIFY(picture(ID_EDIT_COPY) != picture(ID_QSO_MODIFY));
    }

    void workSlotTextsAndAccessCharacters() {
        QFETCH(int, slot);
        QFETCH(QString, call);
        QFETCH(QString, ptbl);
        QFETCH(QString, text);
        QCOMPARE(CMainFrame::WorkSlotMenuText(slot, call.toStdString(), ptbl.toStdString()), text);
    }

    void qsoMenusAreRebuiltFromTheStoredFormBeforeOpening() {
        OpenLog();
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        m_doc->Slot(5).CALL = "JA1ABC";
        m_doc->Slot(22).CALL = "JH3XYZ";
        m_doc->Slot(22).PTBL = "3";
        m_doc->GoToWorkSlot(25);
        m_form->setText(QStringLiteral("7N4QQQ"));  // typed, not yet stored
        m_form->hints.clear();
        emit frame->WorkSlotMenu(1)->aboutToShow();
        QVERIFY(m_form->hints.contains(HintStoreForm));
        QStringList expected;
        QStringList texts;
        QList<int> commands;
        QList<int> checked;
        for (int slot = 1; slot <= 40; ++slot) {
            const std::string call = slot == 5    ? "JA1ABC"
                                     : slot == 22 ? "JH3XYZ"
                                     : slot == 25 ? "7N4QQQ"
                                                  : "";
            expected << CMainFrame::WorkSlotMenuText(slot, call, slot == 22 ? "3" : "");
            QAction* action = frame->WorkSlotMenu((slot - 1) / 20)->actions().at((slot - 1) % 20);
            texts << action->text();
            commands << action->data().toInt();
            if (action->isChecked()) checked << slot;
            QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());  // a radio mark
        }
        QCOMPARE(texts, expected);
        QCOMPARE(commands.first(), 1078);
        QCOMPARE(commands.last(), 1117);
        QCOMPARE(checked, QList<int>{25});
        QCOMPARE(frame->WorkSlotMenu(0)->actions().size(), 20);

        // Choosing an item makes its slot current; the mark follows.
        frame->WorkSlotMenu(0)->actions().at(4)->trigger();
        QCOMPARE(m_doc->CurrentSlot(), 5);
        QVERIFY(frame->Action(1082)->isChecked());
        QVERIFY(!frame->Action(1102)->isChecked());
        QVERIFY(frame->Action(ID_NEW_A + 4)->isChecked());  // the 新規F button shows slot 5
    }

    void freshPlacementIsTheWorkArea() {
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        QVERIFY(m_ui->asked.empty());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QCOMPARE(frame->frameGeometry(), QRect(0, 0, area.width(), area.height()));
    }

    void placementRoundTripsThroughTheIniFile() {
        WritePlacement(40, 30, 700, 520);
        QRect moved;
        {
            auto frame = MakeFrame();
            QVERIFY(frame->Create());
            frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
            // The window has a frame: the stored rectangle is the outer one, the client area
            // lies inside it.
            const QRect outer = frame->frameGeometry();
            const QRect client = frame->geometry();
            QCOMPARE(outer, QRect(40, 30, 700, 520));
            QVERIFY2(client != outer && outer.contains(client), "no frame to test with");
            frame->move(70, 50);
            frame->resize(640, 480);
            moved = frame->frameGeometry();
            QVERIFY(frame->close());
        }
        QCOMPARE(moved.topLeft(), QPoint(70, 50));
        QCOMPARE(StoredPlacement(), moved);
        // Session after session the same outer rectangle comes back and is stored again.
        for (int session = 0; session < 3; ++session) {
            auto again = MakeFrame();
            QVERIFY(again->Create());
            again->show();
            QVERIFY(QTest::qWaitForWindowExposed(again.get()));
            QCOMPARE(again->frameGeometry(), moved);
            QVERIFY(again->close());
            QCOMPARE(StoredPlacement(), moved);
        }
    }

    void restoredWindowHasItsTitleAndStatusBarOnTheScreen_data() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("title bar above the screen")
            << QRect(-1, -20, 600, 500) << QRect(area.left(), area.top(), 600, 500);
        QTest::newRow("grown past the screen")
            << QRect(0, 0, area.width() + 2, area.height() + 25) << area;
        QTest::newRow("on a screen that is gone")
            << QRect(area.right() + 400, 100, 600, 500)
            << QRect(area.right() + 1 - 600, area.top() + 100, 600, 500);
    }
    void restoredWindowHasItsTitleAndStatusBarOnTheScreen() {
        QFETCH(QRect, stored);
        QFETCH(QRect, shown);
        WritePlacement(stored.left(), stored.top(), stored.width(), stored.height());
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        QVERIFY(m_ui->asked.empty());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QCOMPARE(frame->frameGeometry(), shown);
        QVERIFY(frame->close());
        QCOMPARE(StoredPlacement(), shown);
    }

    void questionShowsTheSizeTheWindowOpensWith() {
        // Taller than the screen and too narrow: the question names the height it gets.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        WritePlacement(0, -30, 500, area.height() + 100);
        m_ui->Answer(IDYES);
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        QCOMPARE(Asked(), QStringList{QString::fromUtf8(
                                          "デスクトップが狭すぎます。(500, %1)\n(最低でも 576 x "
                                          "450 Pixel 必要です)\n\n"
                                          "このままでは実用にならないと思われますが続けますか？")
                                          .arg(area.height())});
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QCOMPARE(frame->frameGeometry(), QRect(area.left(), area.top(), 500, area.height()));
    }

    void tooSmallAsksAndNoEndsCreation_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("narrow, No") << 500 << 600 << IDNO << false;
        QTest::newRow("narrow, Yes") << 500 << 600 << IDYES << true;
        QTest::newRow("low, No") << 800 << 449 << IDNO << false;
    }
    void tooSmallAsksAndNoEndsCreation() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, answer);
        QFETCH(bool, created);
        WritePlacement(0, 0, width, height);
        m_ui->Answer(answer);
        auto frame = MakeFrame();
        QCOMPARE(frame->Create(), created);
        QCOMPARE(
            Asked(),
            QStringList{
                QString::fromUtf8(
                    "デスクトップが狭すぎます。(%1, %2)\n(最低でも 576 x 450 Pixel 必要です)\n\n"
                    "このままでは実用にならないと思われますが続けますか？")
                    .arg(width)
                    .arg(height)});
        if (created) {
            frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
            QCOMPARE(frame->frameGeometry().size(), QSize(width, height));
        }
    }

    void smallestUsableSizeDoesNotAsk() {
        WritePlacement(0, 0, 576, 450);
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        QVERIFY(m_ui->asked.empty());
    }

    void listPaneHeights() {
        struct Case {
            int client, list;
        } cases[] = {{700, 229}, {701, 230}, {241, 0}, {243, 1}, {100, 0}, {0, 0}};
        for (const Case& c : cases) QCOMPARE(CMainFrame::ListPaneHeight(c.client), c.list);
        WritePlacement(0, 0, 900, 700);
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        const QList<int> sizes = frame->Splitter()->sizes();
        QCOMPARE(sizes.size(), 3);
        QCOMPARE(sizes[0], CMainFrame::kFormHeight);
        QCOMPARE(sizes[1], sizes[2]);
        QCOMPARE(frame->Splitter()->widget(2), frame->Panes().loglist);
        QCOMPARE(frame->Splitter()->widget(1), frame->Panes().results);
    }

    void splitCommandMovesTheBarNextToTheActivePane() {
        WritePlacement(0, 0, 900, 700);
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        const QList<int> start = frame->Splitter()->sizes();
        QVERIFY(start[1] > 40 && start[2] > 40);
        QWidget* key = frame->Panes().loglist;
        key->setFocus();
        QVERIFY(frame->GetCommandState(ID_WINDOW_SPLIT).enabled);

        // From the log list: the bar above it. Up twice, Ctrl+Down once, Enter keeps it.
        QVERIFY(frame->OnCommand(ID_WINDOW_SPLIT));
        QVERIFY(!frame->GetCommandState(ID_WINDOW_SPLIT).enabled);
        QTest::keyClick(key, Qt::Key_Up);
        QTest::keyClick(key, Qt::Key_Up);
        QTest::keyClick(key, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(key, Qt::Key_Return);
        QList<int> sizes = frame->Splitter()->sizes();
        QCOMPARE(sizes[0], start[0]);
        QCOMPARE(sizes[1], start[1] - 31);
        QCOMPARE(sizes[2], start[2] + 31);
        QVERIFY(frame->GetCommandState(ID_WINDOW_SPLIT).enabled);

        // From the form: the bar below it; Esc puts it back.
        const QList<int> kept = frame->Splitter()->sizes();
        m_form->setFocus();
        QVERIFY(frame->OnCommand(ID_WINDOW_SPLIT));
        QTest::keyClick(m_form, Qt::Key_Down);
        QCOMPARE(frame->Splitter()->sizes()[0], kept[0] + 16);
        QTest::keyClick(m_form, Qt::Key_Escape);
        QCOMPARE(frame->Splitter()->sizes(), kept);
        QVERIFY(m_form->offered.isEmpty());  // Esc ended the move and did not reach the form
    }

    void statusBarShowsTheClockEveryTenthOfASecond() {
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        const QRegularExpression clock(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY2(clock.match(frame->PaneText(CMainFrame::paneClock)).hasMatch(),
                 qPrintable(frame->PaneText(CMainFrame::paneClock)));
        const QString first = frame->PaneText(CMainFrame::paneClock);
        QTRY_VERIFY_WITH_TIMEOUT(frame->PaneText(CMainFrame::paneClock) != first, 2500);
        QCOMPARE(frame->PaneText(CMainFrame::paneCaps), QStringLiteral("CAP"));
        QCOMPARE(frame->PaneText(CMainFrame::paneNum), QStringLiteral("NUM"));
        QCOMPARE(frame->PaneText(CMainFrame::paneKana), QString::fromUtf8("ｶﾅ"));
    }

    void commandStatesFollowTheirHandlers() {
        OpenLog();
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->UpdateCommandUi();
        for (int command : {57607, 57609, 57643, 57635, 57634, 57637})
            QVERIFY2(!frame->Action(command)->isEnabled(), qPrintable(QString::number(command)));
        // The form is the active pane: its save is on, the log list's delete is not.
        QVERIFY(frame->Action(ID_QSO_SAVE)->isEnabled());
        QVERIFY(!frame->Action(ID_QSO_DELETE)->isEnabled());
        QVERIFY(frame->Action(ID_STARTUP_CHOICE)->isChecked());
        frame->Action(ID_STARTUP_CHOICE)->trigger();
        QCOMPARE(m_app.autoLoad, 1);
        QVERIFY(!frame->Action(ID_STARTUP_CHOICE)->isChecked());
        QVERIFY(frame->Action(ID_VIEW_TOOLBAR)->isChecked());
        frame->Action(ID_VIEW_TOOLBAR)->trigger();
        QVERIFY(frame->ToolBar()->isHidden());
        QVERIFY(!frame->Action(ID_VIEW_TOOLBAR)->isChecked());
        frame->Action(ID_QSO_SAVE)->trigger();
        QCOMPARE(m_form->commands, QList<int>{ID_QSO_SAVE});
        // Once the log list has the focus the form's commands are not offered.
        frame->Panes().loglist->setFocus();
        QTRY_VERIFY(frame->Panes().loglist->hasFocus());
        frame->UpdateCommandUi();
        QVERIFY(!frame->Action(ID_QSO_SAVE)->isEnabled());
    }

    void recentLogsAreListedInTheFileMenu() {
        m_app.recent = {"/logs/JA1ABC.krv", "/a/very/long/folder/name/for/the/logs/JH3XYZ.krv"};
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        QMenu* file = frame->menuBar()->actions().first()->menu();
        emit file->aboutToShow();
        QStringList texts;
        for (QAction* action : file->actions())
            if (action->isVisible())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts.mid(11, 4),
                 (QStringList{QStringLiteral("&1 /logs/JA1ABC.krv"),
                              QStringLiteral("&2 /.../for/the/logs/JH3XYZ.krv"),
                              QStringLiteral("-"), QString::fromUtf8("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)")}));
        QCOMPARE(frame->Action(ID_FILE_MRU_FIRST + 1)->statusTip(),
                 QString::fromUtf8("指定のﾌｧｲﾙを開く"));
    }

    void escAndF1ToF8ReachTheFormFromTheLogList() {
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QWidget* list = frame->Panes().loglist;
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F3);
        QTest::keyClick(list, Qt::Key_Escape, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_F9);
        QTest::keyClick(list, Qt::Key_F8);  // not taken: offered once, then the ordinary route
        QCOMPARE(m_form->offered,
                 (QStringList{QStringLiteral("F3"), QStringLiteral("Esc"), QStringLiteral("F8")}));
    }

    void fontCommandsChangeTheirOwnList() {
        OpenLog();
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->InitialUpdatePanes();
        CQsoListViewBase* loglist = frame->Panes().loglist;
        CQsoListViewBase* results = frame->Panes().results;
        const double resultSize = results->font().pointSizeF();
        m_doc->SetModifiedFlag(false);

        m_fontAnswer = std::make_pair(std::string("IPAGothic"), 140);
        QVERIFY(frame->OnCommand(ID_FONT_LOGLIST));
        QCOMPARE(m_fontPresets, QStringList{QString::fromUtf8("ＭＳ ゴシック 90")});
        QCOMPARE(m_doc->Fonts()[CKorvaneDoc::fontLogList].name, std::string("IPAGothic"));
        QCOMPARE(m_doc->Fonts()[CKorvaneDoc::fontLogList].size, 140);
        QCOMPARE(m_doc->Fonts()[CKorvaneDoc::fontQsoList].size, 90);
        QVERIFY(m_doc->IsModified());
        QCOMPARE(loglist->font().pointSizeF(), 14.0);
        QCOMPARE(loglist->model()->columnCount(), 16);
        QCOMPARE(loglist->horizontalHeader()->count(), 16);
        const int w = QFontMetrics(loglist->font()).horizontalAdvance(QLatin1Char('W'));
        QCOMPARE(loglist->columnWidth(1), (8 + 2) * w);

        // The chooser starts from the stored font; cancelling it changes nothing.
        m_fontAnswer.reset();
        QVERIFY(frame->OnCommand(ID_FONT_LOGLIST));
        QCOMPARE(m_fontPresets.last(), QStringLiteral("IPAGothic 140"));
        QCOMPARE(m_doc->Fonts()[CKorvaneDoc::fontLogList].size, 140);
        QCOMPARE(loglist->font().pointSizeF(), 14.0);

        m_fontAnswer = std::make_pair(std::string("IPAGothic"), 120);
        QVERIFY(frame->OnCommand(ID_FONT_QSOLIST));
        QCOMPARE(m_doc->Fonts()[CKorvaneDoc::fontQsoList].size, 120);
        QCOMPARE(m_doc->Fonts()[CKorvaneDoc::fontLogList].size, 140);
        QCOMPARE(loglist->font().pointSizeF(), 14.0);
        QCOMPARE(results->font().pointSizeF(), 12.0);
        QVERIFY(resultSize != 12.0);
        QCOMPARE(results->horizontalHeader()->count(), 16);
    }

    void closeAsksWhenASlotHoldsEditsAndNoKeepsTheWindow() {
        OpenLog();
        auto frame = MakeFrame();
        QVERIFY(frame->Create());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        m_doc->Slot(7).modified = 1;
        m_ui->Answer(IDNO);
        QVERIFY(!frame->close());
        QVERIFY(frame->isVisible());
        QCOMPARE(Asked(),
                 QStringList{QString::fromUtf8("編集中のデータがありますが終了しますか？")});
        // The placement is written before the question, whatever the answer.
        QCOMPARE(COrvProfile(IniPath()).GetInt("Window", "Width", -1),
                 frame->frameGeometry().width());
        m_ui->Answer(IDYES);
        QVERIFY(frame->close());
        QVERIFY(QFileInfo::exists(QDir(m_dir->path()).filePath(QStringLiteral("JA1ABC.krv"))));
    }
};

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
