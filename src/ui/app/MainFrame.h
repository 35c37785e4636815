#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Document.h"
#include "toolkit/docview/WindowPlacement.h"

class CKorvaneDoc;
class CLoglistView;
class COrvProfile;
class CQsoListViewBase;
class IView;
class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;

// Something that carries out commands and says how their menu items look: the application.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    virtual CCommandState GetCommandState(int command) const = 0;
    virtual bool OnCommand(int command) = 0;
    // The recent logs for the File menu, most recent first.
    virtual std::vector<std::string> RecentFiles() const = 0;
};

// The three panes of the frame, top to bottom, and what the frame asks of the entry form.
// The panes are parented to the frame's splitter; the form's calls are plain functions so that
// the frame does not depend on how the form is built.
struct CFramePanes {
    QWidget* form = nullptr;
    IView* formView = nullptr;
    CQsoListViewBase* results = nullptr;
    CLoglistView* loglist = nullptr;
    std::function<bool(QKeyEvent*)> formKey;      // Esc, F1 to F8 from anywhere
    std::function<CCommandState(int)> formState;  // the form's commands
    std::function<bool(int)> formCommand;
    std::function<void()> focusCall;
};

// The main window: menu bar, toolbar, status bar with a clock and three panes in a splitter,
// its placement kept in "Korvane.ini". Commands go to the active pane, then the document, then
// the frame itself, then the application.
class CMainFrame final : public QMainWindow {
    Q_OBJECT

public:
    using PaneFactory = std::function<CFramePanes(CKorvaneDoc& document, QWidget* parent)>;

    // Status bar panes after the message pane.
    enum StatusPane { paneQsoStatus = 1, paneClock, paneKana, paneCaps, paneNum, paneCount };

    static constexpr int kFormHeight = 173;  // the form's row, unless the form needs more

    CMainFrame(CKorvaneDoc& document, COrvProfile& profile, ICommandTarget* application,
               PaneFactory panes);
    ~CMainFrame() override;

    // Places the window from "Korvane.ini" (the work area without a placement), asks when it is
    // too small, then builds panes, toolbar, status bar and clock. False: the program does not
    // start.
    bool Create();

    // Focus on the Call field, once the window is first shown.
    void FocusForm();

    // The list panes show a newly opened or created log.
    void InitialUpdatePanes();

    // The menu text of work slot i (1 to 40) with its call sign and portable suffix.
    static QString WorkSlotMenuText(int slot, const std::string& call, const std::string& ptbl);
    // Row heights of the splitter for a client area of that height.
    static int ListPaneHeight(int clientHeight);

    // Routing: the state of a command's menu item and carrying it out.
    CCommandState GetCommandState(int command) const;
    bool OnCommand(int command);

    // The screens as the placement rule sees them, the primary one first.
    static std::vector<CScreenInfo> Screens();

    // Rebuilds the QSO menus and every item's state, as before a menu opens.
    void OnMenuAboutToOpen();
    // Brings every action's enabled, check and radio state up to date.
    void UpdateCommandUi();

    // The text of a status bar pane (1 to 5).
    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    // The radio's pane: its frequency and mode, or that it does not answer; hidden while off.
    QLabel* RigPane() const { return m_rigPane; }

    QAction* Action(int command) const;
    QMenu* WorkSlotMenu(int index) const { return m_workSlotMenus[index]; }
    QSplitter* Splitter() const { return m_splitter; }
    QToolBar* ToolBar() const { return m_toolBar; }
    const CFramePanes& Panes() const { return m_panes; }
    // "name.krv - Korvane" for the document's log; "Korvane" without one.
    void UpdateTitle();

private slots:
    // The form's field hint in the message pane, its worked/confirmed status in pane 1.
    void ShowFieldHint(const QString& text);
    void ShowQsoStatus(const QString& text);

public:
    // A recent log as the File menu shows it: at most 30 characters, folders left out first.
    static QString AbbreviatedPath(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FormRowHeight() const;
    // Sizes the client area for the restored outer rectangle with the frame the window has now,
    // while the placement settles.
    void PlacementMayHaveSettled();
    void WritePlacement();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // The action of a command, made on first use with its prompt and checkability from the
    // command table; text: the table's unless the frame makes it (recent logs, work slots).
    QAction* MakeAction(int command, const QString& text);
    QAction* MakeAction(int command);
    void ChangeListFont(int fontIndex, CQsoListViewBase* pane);
    void OnClock();
    void OnLogWatch();
    void RebuildRecentFiles();
    void OnFocusChanged(QWidget* old, QWidget* now);
    // The pane a widget lies in (the form, the result pane or the log list); nullptr for none.
    QWidget* PaneOf(const QWidget* widget) const;
    // The pane that takes the pane commands: the one holding the focus, else the last one that did.
    QWidget* ActivePane() const;
    bool ActivePaneHandles(int command) const;
    // The split command: the bar next to the active pane follows Up and Down (16 pixels, 1 with
    // Ctrl) until Enter or a click keeps it or Esc puts it back.
    void BeginKeyboardSplit();
    bool SplitTrackingKey(QEvent* event);
    // A letter pressed in the menu bar or an open menu that two menus of the bar share: opens
    // the next of them. False when the letter is not such a one.
    bool CycleMenusOfLetter(QObject* watched, QKeyEvent* key);
    // An Alt key with a character that is no field key: opens the menu of that access key, if
    // any; true when the key was the menus' (and so is not typed).
    bool OpenMenuOfAltKey(const QKeyEvent& key);

    CKorvaneDoc& m_document;
    COrvProfile& m_profile;
    ICommandTarget* m_application;
    PaneFactory m_paneFactory;
    CFramePanes m_panes;
    QSplitter* m_splitter = nullptr;
    QScrollArea* m_formArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_workSlotMenus[2] = {nullptr, nullptr};
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    QActionGroup* m_workSlotGroup = nullptr;
    QLabel* m_panesText[paneCount] = {};
    // The radio's frequency and whether it answers, shown while the radio is read.
    QLabel* m_rigPane = nullptr;
    QTimer* m_clock = nullptr;
    QTimer* m_idle = nullptr;
    QTimer* m_logWatch = nullptr;  // looks for other stations' changes to the log
    std::map<int, QAction*> m_actions;
    QPointer<QWidget> m_activePane;
    int m_splitHandle = 0;  // the bar being moved: 1 above the result pane, 2 above the log list
    QList<int> m_splitSizesBefore;
    int m_initialListHeight = 0;
    CRestoredPlacement m_placement;
    std::optional<CPlacementSettler> m_settler;
    QTimer* m_placementPoll = nullptr;
    QElapsedTimer m_placementClock;
};
