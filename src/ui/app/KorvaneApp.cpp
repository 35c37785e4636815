#include "ui/app/KorvaneApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSessionManager>
#include <QStatusBar>
#include <cstdio>

#include "document/KorvaneDoc.h"
#include "document/RigIntake.h"
#include "document/WsjtxIntake.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/Messages.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/OpenChoiceDlg.h"
#include "ui/app/ProgramIcon.h"
#include "ui/app/WelcomeDlg.h"
#include "ui/awards/AwardTablesWnd.h"
#include "ui/codes/CodeImportDlg.h"
#include "ui/codes/CodeSearchDlg.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/common/PasswordDlg.h"
#include "ui/common/QtUiServices.h"
#include "ui/contest/ContestDlgs.h"
#include "ui/export/AdifExportDlg.h"
#include "ui/form/BackgroundDlg.h"
#include "ui/form/HistoryEditDlg.h"
#include "ui/import/AdifImportDlg.h"
#include "ui/import/QsoTextImportDlg.h"
#include "ui/import/ThlImportDlg.h"
#include "ui/import/ThlTextImportDlg.h"
#include "ui/qsl/QslPrintDlg.h"
#include "ui/rig/RigSettingsDlg.h"
#include "ui/views/DirectSqlDlg.h"
#include "ui/views/LogPrint.h"
#include "ui/views/LoglistView.h"
#include "ui/views/SearchConditionDlg.h"
#include "ui/wsjtx/WsjtxSettingsDlg.h"
#include "util/Exception.h"
#include "util/OrvPath.h"
#include "util/OrvString.h"
#include "util/OrvSystem.h"

namespace {
constexpr const char* kSettingsSection = "Settings";
}

CKorvaneApp::CKorvaneApp(CMainFrame::PaneFactory panes)
    : m_paneFactory(std::move(panes)), m_ui(std::make_unique<CQtUiServices>()) {
    RegisterWelcomeDialog(*m_ui);
    RegisterPasswordDialog(*m_ui);
    RegisterOpenChoiceDialog(*m_ui);
    RegisterSearchConditionDialog(*m_ui);
    RegisterDirectSqlDialog(*m_ui);
    RegisterHistoryEditDialog(*m_ui);
    RegisterBackgroundDialog(*m_ui);
    RegisterCodeSearchDialog(*m_ui);
    RegisterCodeImportDialog(*m_ui);
    RegisterThlImportDialog(*m_ui);
    RegisterQsoTextImportDialog(*m_ui);
    RegisterThlTextImportDialog(*m_ui);
    RegisterAdifImportDialog(*m_ui);
    RegisterAdifExportDialog(*m_ui);
    RegisterWsjtxDialogs(*m_ui);
    RegisterContestDialogs(*m_ui);
    RegisterQslPrintDialog(*m_ui, [this]() -> const QPrinter* { return m_printer.get(); });
    RegisterRigSettingsDialog(*m_ui);
    RegisterAwardTablesDialog(*m_ui);
    RegisterLogPrintDialog(*m_ui, [this]() -> QPrinter& { return Printer(); });
    m_previousUi = SetUiServices(m_ui.get());
}

CKorvaneApp::~CKorvaneApp() {
    m_frame.reset();
    m_document.reset();
    SetUiServices(m_previousUi);
}

int CKorvaneApp::Run(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> ended = Start(arguments)) return *ended;
    QApplication::exec();
    return ExitInstance();
}

std::optional<int> CKorvaneApp::Start(const std::vector<std::string>& arguments) {
    // The log named relative to the starting folder is made absolute before the program folder
    // becomes the current one.
    const CCommandLine line = ParseCommandLine(arguments, OrvGetCurrentDir());
    if (line.action == CCommandLine::wrong) {
        std::fprintf(stderr, "korvane: %s\n詳しくは korvane --help をご覧ください。\n",
                     line.error.c_str());
        return 2;
    }
    if (const std::string failed = EnterProgramFolder(ChooseProgramFolder(line)); !failed.empty()) {
        UseJapaneseDesktop();
        OrvMessage("%s", failed);
        return 1;
    }
    // The log of the command line is known from here on: its keys are read while the desktop's
    // fonts are looked for and the window is built.
    if (line.file) ReadLogAhead(*line.file);
    UseJapaneseDesktop();
    QStringList log;
    if (line.file) log << QString::fromStdString(*line.file);
    if (!InitInstance(log)) return ExitInstance();
    return std::nullopt;
}

bool CKorvaneApp::InitInstance(const QStringList& arguments) {
    QApplication::setWindowIcon(ProgramIcon());
    OrvInitLocale();
    m_programFolder = OrvGetCurrentDir();
    m_profile.SetPath(OrvGetFullPath("Korvane.ini"));
    m_recent.Read(m_profile);
    m_previewPages = m_profile.GetInt(kSettingsSection, "PreviewPages", 0);
    m_autoLoad = m_profile.GetInt(kSettingsSection, "AutoLoad", 0);

    std::optional<std::string> commandLineFile;
    for (const QString& argument : arguments) {
        // Switches of the shell are not the program's; the first other argument is the log.
        if (!argument.startsWith(QLatin1Char('-'))) {
            commandLineFile = argument.toStdString();
            break;
        }
    }
    const CStartupRequest request = ChooseStartupLog(commandLineFile, m_autoLoad, m_recent);
    if (request.kind == CStartupRequest::quit) return false;
    if (request.kind == CStartupRequest::openLog) ReadLogAhead(request.path);

    m_document = std::make_unique<CKorvaneDoc>();
    m_document->SetProgramFolder(m_programFolder);
    m_document->SetRecentPathSink([this](const std::string& path) { m_recent.Add(path); });
    m_frame = std::make_unique<CMainFrame>(*m_document, m_profile, this, m_paneFactory);
    m_ui->SetParentWidget(m_frame.get());
    QObject::connect(m_ui.get(), &CQtUiServices::statusTextChanged, m_frame.get(),
                     [frame = m_frame.get()](const QString& text) {
                         // Progress texts come from loops that do not return to the event loop:
                         // besides the text, what a closed question box or another window
                         // uncovered is painted now, but no key or click is taken.
                         frame->statusBar()->showMessage(text);
                         frame->statusBar()->repaint();
                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                                         QEventLoop::ExcludeSocketNotifiers);
                     });
    // The session ending closes the window as the operator would, with the same question; No
    // keeps the session from ending.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_frame.get(),
                     [frame = m_frame.get()](QSessionManager& manager) {
                         if (!manager.allowsInteraction()) return;
                         const bool closed = frame->close();
                         manager.release();
                         if (!closed) manager.cancel();
                     });
    if (!m_frame->Create()) {
        m_frame.reset();
        return false;
    }
    CStartupRequest asked = request;
    for (;;) {
        const bool opened = asked.kind == CStartupRequest::newLog ? NewLog() : OpenLog(asked.path);
        if (opened) break;
        // A log whose password question was cancelled goes back to the chooser, as if it had
        // not been picked; any other failure ends start-up, as it was told.
        if (!m_document->PasswordCancelled() || asked.kind != CStartupRequest::openLog ||
            (asked = ChooseStartupLog(std::nullopt, 0, m_recent)).kind == CStartupRequest::quit) {
            m_frame.reset();
            return false;
        }
    }
    // The radio's link hands its readings to the GUI thread, where the document takes them; its
    // settings are the program's, in Korvane.ini.
    CRigIntake& rig = m_document->Rig();
    rig.SetProfile(&m_profile);
    rig.SetPost([](CRigLink::Work work) { UiServices().PostToGui(std::move(work)); });
    rig.Start();
    m_frame->show();
    m_frame->repaint();
    m_frame->FocusForm();
    // Listening starts over an open log and a shown window, so that the first QSO has its row
    // to go to and the status bar says where the program listens.
    m_document->Wsjtx().SetProfile(&m_profile);
    return true;
}

void CKorvaneApp::ReadLogAhead(const std::string& path, const std::string& folder) {
    // Once for a log: a second walk would wait for the first.
    static std::string readAhead;
    if (path == readAhead) return;
    readAhead = path;
    // The keys of a large log take as long to read as the window takes to build: both at once,
    // in the order the log list opens every log in.
    CKorvaneDoc::ReadLogAhead(path, CLoglistView::NewestFirst(), folder);
}

int CKorvaneApp::ExitInstance() {
    if (m_document) m_document->Rig().Stop();
    try {
        m_recent.Write(m_profile);
    } catch (const std::exception&) {
        // A profile that cannot be written loses the list; the program still ends normally.
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Logs

bool CKorvaneApp::OpenLog(const std::string& path) {
    if (!m_document->CanDiscardWorkSlots() || !m_document->SaveBeforeClosing()) return false;
    const bool opened = m_document->OnOpenDocument(path);
    ShowReplacedLog(opened);
    return opened;
}

bool CKorvaneApp::NewLog() {
    if (!m_document->CanDiscardWorkSlots() || !m_document->SaveBeforeClosing()) return false;
    const bool created = m_document->OnNewDocument();
    ShowReplacedLog(created);
    return created;
}

void CKorvaneApp::ShowReplacedLog(bool opened) {
    if (!m_frame) return;
    // The award tables counted the log that was open: they go with it.
    for (CAwardTablesWnd* awards : m_frame->findChildren<CAwardTablesWnd*>()) awards->close();
    m_frame->InitialUpdatePanes();
    // The next letter typed is a call sign, as after the first start (which focuses the form
    // itself once the window shows).
    if (opened && m_frame->isVisible()) m_frame->FocusForm();
}

bool CKorvaneApp::SaveLog(bool askName) {
    if (!askName) return m_document->SaveModified();
    FileDialogRequest request;
    request.title = "名前を付けて保存";
    request.initialPath = m_document->GetPathName();
    request.defaultSuffix = "krv";
    request.filters = {kLogFileFilter};
    const auto chosen = m_ui->ChooseSaveFile(request);
    return chosen && m_document->OnSaveDocument(*chosen);
}

std::vector<std::string> CKorvaneApp::RecentFiles() const {
    std::vector<std::string> files;
    for (int k = 0; k < CRecentFileList::kSize; ++k) {
        if (!m_recent.Get(k).empty()) files.push_back(m_recent.Get(k));
    }
    return files;
}

// ---------------------------------------------------------------------------------------------
// Commands

CCommandState CKorvaneApp::GetCommandState(int command) const {
    CCommandState state;
    switch (command) {
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS:
        case ID_APP_EXIT:
        case ID_FILE_PRINT_SETUP:
        case ID_APP_ABOUT:
            state.enabled = true;
            break;
        case ID_STARTUP_CHOICE:
            state.enabled = true;
            state.checked = m_autoLoad == 0;
            break;
        default:
            if (command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST)
                state.enabled =
                    static_cast<std::size_t>(command - ID_FILE_MRU_FIRST) < RecentFiles().size();
            break;
    }
    return state;
}

QPrinter& CKorvaneApp::Printer() {
    // The system's default printer until ﾌﾟﾘﾝﾀの設定 chooses one; the sixteen columns of the
    // log list fit across a sheet on its side.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>();
        m_printer->setPageOrientation(QPageLayout::Landscape);
    }
    return *m_printer;
}

bool CKorvaneApp::OnCommand(int command) {
    switch (command) {
        case ID_FILE_NEW:
            NewLog();
            return true;
        case ID_FILE_OPEN: {
            FileDialogRequest request;
            request.filters = {kLogFileFilter};
            request.defaultSuffix = "krv";
            if (const auto chosen = m_ui->ChooseOpenFile(request)) OpenLog(*chosen);
            return true;
        }
        case ID_FILE_SAVE:
            SaveLog(false);
            return true;
        case ID_FILE_SAVE_AS:
            SaveLog(true);
            return true;
        case ID_APP_EXIT:
            if (m_frame) m_frame->close();
            return true;
        case ID_FILE_PRINT_SETUP: {
            // The printer and paper chosen here are kept for the rest of the run.
            QPageSetupDialog setup(&Printer(), m_frame.get());
            setup.exec();
            return true;
        }
        case ID_APP_ABOUT: {
            CAboutDlg about(m_frame.get());
            about.exec();
            return true;
        }
        case ID_STARTUP_CHOICE:
            m_autoLoad = 1 - m_autoLoad;
            try {
                m_profile.WriteInt(kSettingsSection, "AutoLoad", m_autoLoad);
            } catch (const CException& e) {
                OrvMessage("%s", DbErrorWithCause(e));
            }
            return true;
        default:
            break;
    }
    if (command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST) {
        const std::vector<std::string> files = RecentFiles();
        const auto index = static_cast<std::size_t>(command - ID_FILE_MRU_FIRST);
        if (index < files.size()) OpenLog(files[index]);
        return true;
    }
    return false;
}
