#include "ui/app/MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "document/KorvaneDoc.h"
#include "document/LogWatch.h"
#include "document/RigIntake.h"
#include "form/FormRules.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/CommandTable.h"
#include "toolkit/docview/Messages.h"
#include "ui/app/ToolBarIcons.h"
#include "ui/contest/ContestPane.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListView.h"
#include "util/Exception.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"

namespace {

constexpr int kStatusPaneWidth = 26;
constexpr int kIdleUpdateMs = 250;
// How often the log is looked at for other stations' changes: a QSO saved elsewhere shows
// within a second, and a look costs a question the database answers without reading the log.
constexpr int kLogWatchMs = 250;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool Contains(const QWidget* outer, const QWidget* inner) {
    return outer != nullptr && inner != nullptr && (outer == inner || outer->isAncestorOf(inner));
}

}  // namespace

CMainFrame::CMainFrame(CKorvaneDoc& document, COrvProfile& profile, ICommandTarget* application,
                       PaneFactory panes)
    : m_document(document),
      m_profile(profile),
      m_application(application),
      m_paneFactory(std::move(panes)) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Korvane"));
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // The window's own closing below moves the focus: this frame is no longer there to hear it.
    disconnect(qApp, &QApplication::focusChanged, this, &CMainFrame::OnFocusChanged);
    // The panes go with the window; the document must not call them afterwards.
    if (m_panes.formView) m_document.RemoveView(m_panes.formView);
    if (m_panes.results) m_document.RemoveView(m_panes.results);
    if (m_panes.loglist) m_document.RemoveView(m_panes.loglist);
}

// ---------------------------------------------------------------------------------------------
// Creation

namespace {

CScreenRect ToScreenRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

QRect ToQRect(const CScreenRect& rect) { return {rect.left, rect.top, rect.width, rect.height}; }

// How long after the window is shown a frame from the window manager is still waited for.
constexpr int kPlacementSettleMs = 3000;
constexpr int kPlacementPollMs = 20;

}  // namespace

std::vector<CScreenInfo> CMainFrame::Screens() {
    std::vector<CScreenInfo> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (const QScreen* screen : all)
        screens.push_back({ToScreenRect(screen->geometry()),
                           ToScreenRect(screen->availableGeometry()), screen->devicePixelRatio()});
    return screens;
}

void CMainFrame::WritePlacement() {
    try {
        WriteWindowPlacement(m_profile,
                             StoredWindowPlacement(ToScreenRect(frameGeometry()), Screens()));
    } catch (const CException& e) {
        // The window still closes; the next start uses the old placement.
        OrvMessage("%s", DbErrorWithCause(e));
    }
}

void CMainFrame::PlacementMayHaveSettled() {
    if (!m_settler || !m_placementPoll) return;
    // The window's own margins: the widget's frame geometry is only brought up to date by
    // events that a window manager framing the window in place need not send.
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (const std::optional<CScreenRect> client = m_settler->FrameSeen(
            {margins.left(), margins.top(), margins.right(), margins.bottom()}))
        setGeometry(ToQRect(*client));
    if (!m_settler->Settling()) m_placementPoll->stop();
}

int CMainFrame::FormRowHeight() const {
    // The form's own size wins when its font makes it taller than the row was meant to be:
    // a cut-off form hides the Rem fields.
    const int wanted =
        m_panes.form ? m_panes.form->sizeHint().height() + 2 * m_formArea->frameWidth() : 0;
    return std::max(kFormHeight, wanted);
}

int CMainFrame::ListPaneHeight(int clientHeight) { return std::max(0, (clientHeight - 241) / 2); }

bool CMainFrame::Create() {
    const std::vector<CScreenInfo> screens = Screens();
    m_placement = RestoreWindowPlacement(ReadWindowPlacement(m_profile, screens), screens);
    if (IsTooSmallForUse(m_placement.device)) {
        if (OrvMessageBox(
                mb::YESNO | mb::ICONQUESTION,
                "デスクトップが狭すぎます。(%i, %i)\n(最低でも 576 x 450 Pixel 必要です)\n\n"
                "このままでは実用にならないと思われますが続けますか？",
                m_placement.device.width, m_placement.device.height) != IDYES)
            return false;
    }
    m_settler.emplace(m_placement.logical);
    setGeometry(ToQRect(m_settler->FirstClientRect()));

    CreateMenus();

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("PaneSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_formArea = new QScrollArea(m_splitter);
    m_formArea->setObjectName(QStringLiteral("FormArea"));
    m_formArea->setWidgetResizable(true);
    m_formArea->setFrameShape(QFrame::NoFrame);
    m_panes = m_paneFactory(m_document, m_splitter);
    if (!m_panes.form || !m_panes.results || !m_panes.loglist) return false;
    // A form taller than its row scrolls, as a form view does.
    m_panes.form->setMinimumSize(m_panes.form->sizeHint());
    m_formArea->setWidget(m_panes.form);
    m_splitter->addWidget(m_formArea);
    m_splitter->addWidget(m_panes.results);
    m_splitter->addWidget(m_panes.loglist);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 1);
    setCentralWidget(m_splitter);
    // The form tells its field hints and the worked/confirmed status through signals; the hints
    // go to the message pane, the status to its own pane.
    const QMetaObject* form = m_panes.form->metaObject();
    if (form->indexOfSignal("fieldHintChanged(QString)") >= 0)
        connect(m_panes.form, SIGNAL(fieldHintChanged(QString)), this,
                SLOT(ShowFieldHint(QString)));
    if (form->indexOfSignal("qsoStatusChanged(QString)") >= 0)
        connect(m_panes.form, SIGNAL(qsoStatusChanged(QString)), this,
                SLOT(ShowQsoStatus(QString)));
    // Registration order is the order of the hints: form, result pane, log list.
    if (m_panes.formView) m_document.AddView(m_panes.formView);
    m_document.AddView(m_panes.results);
    m_document.AddView(m_panes.loglist);
    // Contest mode's score in a dock of its own, shown while a contest runs.
    AttachContestPane(*this, m_document);
    m_initialListHeight =
        ListPaneHeight(m_placement.logical.height - menuBar()->sizeHint().height());
    m_splitter->setSizes({FormRowHeight(), m_initialListHeight, m_initialListHeight});
    m_activePane = m_panes.form;

    CreateToolBar();
    CreateStatusBar();

    m_clock = new QTimer(this);
    m_clock->setInterval(100);
    connect(m_clock, &QTimer::timeout, this, &CMainFrame::OnClock);
    m_clock->start();
    OnClock();

    m_idle = new QTimer(this);
    m_idle->setInterval(kIdleUpdateMs);
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
    m_idle->start();

    m_logWatch = new QTimer(this);
    m_logWatch->setInterval(kLogWatchMs);
    connect(m_logWatch, &QTimer::timeout, this, &CMainFrame::OnLogWatch);
    m_logWatch->start();

    connect(qApp, &QApplication::focusChanged, this, &CMainFrame::OnFocusChanged);
    qApp->installEventFilter(this);
    UpdateTitle();
    UpdateCommandUi();
    return true;
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placementPoll) return;
    // The frame comes with no event of its own: it is looked for until it is there or the
    // wait ends.
    m_placementPoll = new QTimer(this);
    m_placementPoll->setInterval(kPlacementPollMs);
    m_placementClock.start();
    connect(m_placementPoll, &QTimer::timeout, this, [this] {
        PlacementMayHaveSettled();
        if (m_placementClock.elapsed() >= kPlacementSettleMs) {
            if (m_settler) m_settler->Stop();
            m_placementPoll->stop();
        }
    });
    m_placementPoll->start();
    PlacementMayHaveSettled();
    if (m_splitter)
        m_splitter->setSizes({FormRowHeight(), m_initialListHeight, m_initialListHeight});
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    PlacementMayHaveSettled();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlacementMayHaveSettled();
}

QAction* CMainFrame::MakeAction(int command, const QString& text) {
    auto found = m_actions.find(command);
    if (found != m_actions.end()) return found->second;
    const CCommandInfo* info = FindCommand(command);
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("command%1").arg(command));
    action->setData(command);
    if (info) {
        action->setStatusTip(Utf8(info->StatusText()));
        if (!info->ToolTip().empty()) action->setToolTip(Utf8(info->ToolTip()));
        if (*info->shortcut)
            action->setShortcut(
                QKeySequence(QString::fromLatin1(info->shortcut), QKeySequence::PortableText));
        action->setCheckable(info->checkable);
    }
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_actions[command] = action;
    return action;
}

QAction* CMainFrame::MakeAction(int command) {
    const CCommandInfo* info = FindCommand(command);
    return MakeAction(command, info ? QString::fromUtf8(info->text) : QString());
}

QAction* CMainFrame::Action(int command) const {
    auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::CreateMenus() {
    // The layout, the texts and the prompts are the command table's (CommandTable.cpp).
    QMenuBar* bar = menuBar();
    QMenu* menu = nullptr;
    QMenu* topMenu = nullptr;
    for (const CMenuEntry& entry : MenuBarLayout()) {
        switch (entry.kind) {
            case MenuEntryKind::menu:
                topMenu = menu = bar->addMenu(QString::fromUtf8(entry.text));
                break;
            case MenuEntryKind::subMenu:
                menu = topMenu->addMenu(QString::fromUtf8(entry.text));
                break;
            case MenuEntryKind::endSubMenu:
                menu = topMenu;
                break;
            case MenuEntryKind::command:
                menu->addAction(MakeAction(entry.first));
                break;
            case MenuEntryKind::separator:
                menu->addSeparator();
                break;
            case MenuEntryKind::recentFiles:
                m_fileMenu = menu;
                m_recentPlaceholder = menu->addAction(QString::fromUtf8(entry.text));
                m_recentPlaceholder->setEnabled(false);
                break;
            case MenuEntryKind::workSlots: {
                if (!m_workSlotGroup) {
                    m_workSlotGroup = new QActionGroup(this);
                    m_workSlotGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                }
                const int index = (entry.first - ID_WORK_SLOT_FIRST) / 20;
                m_workSlotMenus[index] = menu;
                menu->setObjectName(QStringLiteral("QSO%1").arg(index + 1));
                for (int command = entry.first; command <= entry.last; ++command) {
                    const int slot = command - ID_WORK_SLOT_FIRST + 1;
                    QAction* action = MakeAction(command, WorkSlotMenuText(slot, {}, {}));
                    menu->addAction(action);
                    m_workSlotGroup->addAction(action);
                }
                break;
            }
        }
    }

    for (QAction* top : bar->actions()) {
        if (QMenu* popup = top->menu())
            connect(popup, &QMenu::aboutToShow, this, &CMainFrame::OnMenuAboutToOpen);
    }
}

void CMainFrame::CreateToolBar() {
    m_toolBar = new QToolBar(QString::fromUtf8("ﾂｰﾙ ﾊﾞｰ"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setMovable(true);  // the band's gripper
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    for (const int command : ToolBarLayout()) {
        if (command == kToolBarSeparator) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = MakeAction(command);
        action->setIcon(ToolBarIcon(command, *style()));
        m_toolBar->addAction(action);
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    static const char* const kSizingTexts[paneCount] = {"",   "CFM", "2000-12-31 00:00:00",
                                                        "ｶﾅ", "CAP", "NUM"};
    for (int pane = paneQsoStatus; pane < paneCount; ++pane) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPane%1").arg(pane));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        const QString sizing = QString::fromUtf8(kSizingTexts[pane]);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sizing) + 8);
        if (pane >= paneKana) {
            // The lock states cannot be read portably; the indicators show their names greyed.
            label->setText(sizing);
            label->setEnabled(false);
        }
        bar->addPermanentWidget(label);
        m_panesText[pane] = label;
    }
    m_rigPane = new QLabel(bar);
    m_rigPane->setObjectName(QStringLiteral("statusPaneRig"));
    m_rigPane->setFrameShape(QFrame::Panel);
    m_rigPane->setFrameShadow(QFrame::Sunken);
    m_rigPane->setAlignment(Qt::AlignCenter);
    m_rigPane->setMinimumWidth(
        m_rigPane->fontMetrics().horizontalAdvance(QStringLiteral("1296.000000 MHz PKTUSB")) + 8);
    m_rigPane->hide();
    bar->insertPermanentWidget(0, m_rigPane);
    m_panesText[paneQsoStatus]->setFixedWidth(std::max(
        kStatusPaneWidth,
        m_panesText[paneQsoStatus]->fontMetrics().horizontalAdvance(QStringLiteral("CFM")) + 8));
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
    if (pane > 0 && pane < paneCount && m_panesText[pane]) m_panesText[pane]->setText(text);
}

QString CMainFrame::PaneText(int pane) const {
    return pane > 0 && pane < paneCount && m_panesText[pane] ? m_panesText[pane]->text()
                                                             : QString();
}

void CMainFrame::OnClock() {
    SetPaneText(paneClock,
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (m_rigPane) {
        const QString rig = QString::fromStdString(m_document.Rig().PaneText());
        if (m_rigPane->text() != rig) m_rigPane->setText(rig);
        m_rigPane->setVisible(!rig.isEmpty());
    }
}

void CMainFrame::OnLogWatch() {
    // Not beneath a question, a dialog or an open menu: what they show stays as it was asked.
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return;
    RefreshIfChangedElsewhere(m_document);
}

void CMainFrame::FocusForm() {
    if (m_panes.focusCall) m_panes.focusCall();
}

void CMainFrame::InitialUpdatePanes() {
    // Also when no log opened: the form then shows that there is none to type into.
    if (m_panes.formView) m_panes.formView->OnUpdate(nullptr, HintCurrentRecord, 0);
    m_panes.results->OnInitialUpdate();
    m_panes.loglist->OnInitialUpdate();
    UpdateTitle();
    UpdateCommandUi();
}

void CMainFrame::UpdateTitle() {
    const std::string& path = m_document.GetPathName();
    if (!m_document.IsLogOpen()) {
        setWindowTitle(QStringLiteral("ログが開かれていません - Korvane"));
    } else if (path.empty()) {
        setWindowTitle(QStringLiteral("Korvane"));
    } else {
        setWindowTitle(QFileInfo(QString::fromStdString(path)).fileName() +
                       QStringLiteral(" - Korvane"));
    }
}

// ---------------------------------------------------------------------------------------------
// Menus

QString CMainFrame::WorkSlotMenuText(int slot, const std::string& call, const std::string& ptbl) {
    // Digits up to 9, then "A" for 10 onwards (the characters after "Z" for 36 to 40).
    const char access = static_cast<char>(slot <= 9 ? '0' + slot : 55 + slot);
    std::string text;
    if (call.empty()) {
        text = OrvFormat("%2i:         (&%c)", slot, access);
    } else if (!ptbl.empty()) {
        text = OrvFormat("%2i: %s/%s(&%c)", slot, call, ptbl, access);
    } else {
        text = OrvFormat("%2i: %s  (&%c)", slot, call, access);
    }
    return QString::fromStdString(text);
}

QString CMainFrame::AbbreviatedPath(const QString& path) {
    constexpr qsizetype kMax = 30;
    if (path.size() <= kMax) return path;
    QStringList parts = path.split(QLatin1Char('/'));
    const QString name = parts.takeLast();
    const QString root = parts.isEmpty() ? QString() : parts.takeFirst();
    // Leave folders out after the root, nearest the root first, until it fits.
    while (!parts.isEmpty()) {
        const QString shortened =
            root + QStringLiteral("/.../") + parts.join(QLatin1Char('/')) + QLatin1Char('/') + name;
        if (shortened.size() <= kMax) return shortened;
        parts.removeFirst();
    }
    const QString shortest = root + QStringLiteral("/.../") + name;
    return shortest.size() <= kMax ? shortest : name;
}

void CMainFrame::RebuildRecentFiles() {
    for (QAction* action : m_recentActions) {
        m_actions.erase(action->data().toInt());
        m_fileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    const std::vector<std::string> files =
        m_application ? m_application->RecentFiles() : std::vector<std::string>{};
    int shown = 0;
    for (const std::string& file : files) {
        if (file.empty() || shown > ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST) continue;
        const int command = ID_FILE_MRU_FIRST + shown;
        ++shown;
        const QString text = QStringLiteral("&%1 %2")
                                 .arg(shown % 10)
                                 .arg(AbbreviatedPath(QString::fromStdString(file))
                                          .replace(QLatin1Char('&'), QStringLiteral("&&")));
        QAction* action = MakeAction(command, text);
        m_fileMenu->insertAction(m_recentPlaceholder, action);
        m_recentActions.push_back(action);
    }
    m_recentPlaceholder->setVisible(shown == 0);
}

void CMainFrame::OnMenuAboutToOpen() {
    // The form stores what the operator typed, so that the menus show it.
    m_document.UpdateAllViews(nullptr, HintStoreForm, 0);
    for (int slot = 1; slot <= CKorvaneDoc::kWorkSlots; ++slot) {
        const CQsoRecord& record = m_document.Slot(slot);
        QAction* action = m_workSlotMenus[(slot - 1) / 20]->actions().value((slot - 1) % 20);
        if (!action) continue;
        action->setText(WorkSlotMenuText(slot, record.CALL, record.PTBL));
    }
    RebuildRecentFiles();
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi() {
    for (const auto& [command, action] : m_actions) {
        const CCommandState state = GetCommandState(command);
        action->setEnabled(state.enabled);
        if (action->isCheckable()) action->setChecked(state.checked || state.radio);
    }
    // An exclusive group keeps one item checked; no current work slot leaves none.
    if (m_workSlotGroup && m_document.CurrentSlot() == 0) {
        if (QAction* checked = m_workSlotGroup->checkedAction()) checked->setChecked(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

bool CMainFrame::ActivePaneHandles(int command) const {
    switch (HandlerOf(command)) {
        case CommandHandler::form:
            return ActivePane() == m_panes.form;
        case CommandHandler::loglist:
            return ActivePane() == m_panes.loglist;
        default:
            return false;
    }
}

CCommandState CMainFrame::GetCommandState(int command) const {
    CCommandState state;
    switch (HandlerOf(command)) {
        case CommandHandler::form:
            if (ActivePaneHandles(command) && m_panes.formState) state = m_panes.formState(command);
            break;
        case CommandHandler::formAnywhere:
            if (m_panes.formState) state = m_panes.formState(command);
            break;
        case CommandHandler::loglist:
            if (ActivePaneHandles(command)) state = m_panes.loglist->GetCommandState(command);
            break;
        case CommandHandler::document:
            state = m_document.GetCommandState(command);
            break;
        case CommandHandler::frame:
            if (command == ID_VIEW_TOOLBAR) {
                state = {true, m_toolBar && !m_toolBar->isHidden(), false};
            } else if (command == ID_VIEW_STATUS_BAR) {
                state = {true, !statusBar()->isHidden(), false};
            } else if (command == ID_FONT_LOGLIST || command == ID_FONT_QSOLIST) {
                state.enabled = true;
            }
            if (command == ID_WINDOW_SPLIT)
                state.enabled = m_splitter != nullptr && m_splitHandle == 0;
            break;
        case CommandHandler::application:
            if (m_application) state = m_application->GetCommandState(command);
            break;
        case CommandHandler::none:
            break;
    }
    return state;
}

bool CMainFrame::OnCommand(int command) {
    if (!GetCommandState(command).enabled) {
        UpdateCommandUi();
        return false;
    }
    bool handled = false;
    switch (HandlerOf(command)) {
        case CommandHandler::form:
        case CommandHandler::formAnywhere:
            handled = m_panes.formCommand && m_panes.formCommand(command);
            break;
        case CommandHandler::loglist:
            handled = m_panes.loglist->OnCommand(command);
            break;
        case CommandHandler::document:
            handled = m_document.OnCommand(command);
            break;
        case CommandHandler::frame:
            handled = true;
            if (command == ID_VIEW_TOOLBAR) {
                m_toolBar->setVisible(m_toolBar->isHidden());
            } else if (command == ID_VIEW_STATUS_BAR) {
                statusBar()->setVisible(statusBar()->isHidden());
            } else if (command == ID_WINDOW_SPLIT) {
                BeginKeyboardSplit();
            } else if (command == ID_FONT_LOGLIST) {
                ChangeListFont(CKorvaneDoc::fontLogList, m_panes.loglist);
            } else if (command == ID_FONT_QSOLIST) {
                ChangeListFont(CKorvaneDoc::fontQsoList, m_panes.results);
            } else {
                handled = false;
            }
            break;
        case CommandHandler::application:
            handled = m_application && m_application->OnCommand(command);
            break;
        case CommandHandler::none:
            break;
    }
    UpdateTitle();
    UpdateCommandUi();
    return handled;
}

void CMainFrame::ChangeListFont(int fontIndex, CQsoListViewBase* pane) {
    CKorvaneDoc::CFontSetting& setting = m_document.Fonts()[static_cast<std::size_t>(fontIndex)];
    CFontChoiceModel choice;
    choice.face = setting.name;
    choice.size = setting.size;
    if (UiServices().ShowDialog(choice) != IDOK || choice.face.empty()) return;
    setting.name = choice.face;
    setting.size = choice.size;
    m_document.SetModifiedFlag(true);
    pane->ChangeListFont(setting.name.c_str(), setting.size);
}

QWidget* CMainFrame::PaneOf(const QWidget* widget) const {
    if (!widget || widget->window() != this) return nullptr;
    if (Contains(m_formArea, widget)) return m_panes.form;
    if (Contains(m_panes.results, widget)) return m_panes.results;
    if (Contains(m_panes.loglist, widget)) return m_panes.loglist;
    return nullptr;
}

QWidget* CMainFrame::ActivePane() const {
    // The window's own focus child also counts when no focus event arrived, as after a dialog
    // on a desktop that did not activate the window again.
    if (QWidget* pane = PaneOf(focusWidget())) return pane;
    return m_activePane;
}

void CMainFrame::OnFocusChanged(QWidget*, QWidget* now) {
    if (QWidget* pane = PaneOf(now)) m_activePane = pane;
}

// ---------------------------------------------------------------------------------------------
// Keys and closing

namespace {

// The field command of an Alt+letter key press; 0 for any other key.
int AltLetterCommand(const QKeyEvent& key) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return 0;
    if (key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return 0;
    return FocusCommandOfAltLetter(static_cast<char>('A' + (key.key() - Qt::Key_A)));
}

}  // namespace

void CMainFrame::BeginKeyboardSplit() {
    m_splitHandle = ActivePane() == m_panes.form ? 1 : 2;
    m_splitSizesBefore = m_splitter->sizes();
    statusBar()->showMessage(QString::fromUtf8("↑↓で境界を移動し Enter で確定､Esc で取消"));
}

bool CMainFrame::SplitTrackingKey(QEvent* event) {
    const auto stop = [this](bool keep) {
        if (!keep) m_splitter->setSizes(m_splitSizesBefore);
        m_splitHandle = 0;
        statusBar()->clearMessage();
        UpdateCommandUi();
    };
    if (event->type() == QEvent::MouseButtonPress) {
        stop(true);
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = (key->modifiers() & Qt::ControlModifier) ? 1 : 16;
            QList<int> sizes = m_splitter->sizes();
            const int above = m_splitHandle - 1;
            const int move = key->key() == Qt::Key_Up ? -std::min(step, sizes[above])
                                                      : std::min(step, sizes[m_splitHandle]);
            sizes[above] += move;
            sizes[m_splitHandle] -= move;
            m_splitter->setSizes(sizes);
            break;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            stop(true);
            break;
        case Qt::Key_Escape:
            stop(false);
            break;
        default:
            break;
    }
    return true;
}

namespace {

// The letter after the "&" of an action's text, upper case; a null character without one.
QChar AccessLetter(const QAction* action) {
    const QString text = action->text();
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toUpper() : QChar();
}

}  // namespace

bool CMainFrame::CycleMenusOfLetter(QObject* watched, QKeyEvent* key) {
    if (key->modifiers() != Qt::NoModifier || key->text().size() != 1) return false;
    const QChar letter = key->text().at(0).toUpper();
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        // A letter of the open menu's own items is that menu's to take.
        for (const QAction* action : menu->actions())
            if (AccessLetter(action) == letter) return false;
    } else if (watched != menuBar()) {
        return false;
    }
    QList<QAction*> matches;
    for (QAction* action : menuBar()->actions())
        if (AccessLetter(action) == letter) matches << action;
    if (matches.size() < 2) return false;
    // Two menus share the letter (編集 and 環境設定): each press moves on to the next of them.
    const qsizetype current = matches.indexOf(menuBar()->activeAction());
    menuBar()->setActiveAction(matches.at(current < 0 ? 0 : (current + 1) % matches.size()));
    return true;
}

bool CMainFrame::OpenMenuOfAltKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if ((mods & Qt::AltModifier) == 0 || (mods & (Qt::ControlModifier | Qt::MetaModifier)) != 0)
        return false;
    if (key.text().isEmpty() || !key.text().at(0).isPrint()) return false;
    // The key, not its text, so that Shift or the keyboard layout does not change the letter.
    QChar letter = key.text().at(0).toUpper();
    if ((key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) ||
        (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z))
        letter = QChar(key.key());
    for (QAction* action : menuBar()->actions()) {
        if (action->isVisible() && AccessLetter(action) == letter) {
            menuBar()->setActiveAction(action);
            break;
        }
    }
    return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        CycleMenusOfLetter(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (m_splitHandle != 0) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && SplitTrackingKey(event)) return true;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key that is not taken travels up to the parents of the widget that got it first;
    // those are the focus widget's ancestors, and the form has had its offer by then.
    const QWidget* focus = QApplication::focusWidget();
    const bool propagated = widget && focus && widget != focus && widget->isAncestorOf(focus);
    // The menus keep their own keys: Esc there leaves the menu and nothing else.
    const bool inMenus = qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget) ||
                         QApplication::activePopupWidget();
    if (propagated || inMenus || !widget || widget->window() != this ||
        QApplication::activeModalWidget())
        return QMainWindow::eventFilter(watched, event);

    // The field keys win over the menu bar's access keys of the same letters (Alt+F, Alt+M
    // and Alt+E): claiming the shortcut stage makes the press arrive as a key.
    // A locked form (a stored row, no log open) leaves the letters to the menus.
    if (const int command = AltLetterCommand(*key); command && GetCommandState(command).enabled) {
        if (press)
            OnCommand(command);
        else
            event->accept();
        return true;
    }
    // Any other Alt key with a character belongs to the menus: it opens the menu of that access
    // key, and is never typed into a field. The menu bar's own shortcut takes it first where the
    // key comes the usual way; an input method hands keys it does not take straight to the
    // field, past the shortcuts.
    if (press && OpenMenuOfAltKey(*key)) return true;
    const bool routed =
        key->key() == Qt::Key_Escape || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F8);
    if (press && routed && m_panes.formKey && m_panes.formKey(key)) return true;
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    WritePlacement();
    if (!m_document.CanCloseFrame()) {
        event->ignore();
        return;
    }
    if (!m_document.SaveBeforeClosing()) {
        event->ignore();
        return;
    }
    // The log closes with its window: the connection is let go while the program still runs,
    // so the database file is complete on disk before anything else ends.
    m_document.DeleteContents();
    event->accept();
}

void CMainFrame::ShowFieldHint(const QString& text) { statusBar()->showMessage(text); }

void CMainFrame::ShowQsoStatus(const QString& text) { SetPaneText(paneQsoStatus, text); }
