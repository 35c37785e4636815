#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Startup.h"
#include "ui/app/MainFrame.h"
#include "util/OrvProfile.h"

class CKorvaneDoc;
class CQtUiServices;
class QPrinter;

// The application: the program profile "Korvane.ini" in the program folder, the recent logs,
// the start-up choice, the one document and the main window. Runs the start-up sequence and
// the shell's commands (file, start-up choice, About).
class CKorvaneApp final : public ICommandTarget {
public:
    explicit CKorvaneApp(CMainFrame::PaneFactory panes);
    ~CKorvaneApp() override;
    CKorvaneApp(const CKorvaneApp&) = delete;
    CKorvaneApp& operator=(const CKorvaneApp&) = delete;

    // The whole program: start-up, the event loop, exit, inside the running QApplication, which
    // must outlive this object (its windows go with it), with the command line the QApplication
    // left. Answers the process exit code; a start-up that the operator or a failed log ended is
    // a quiet end, 0 as well.
    int Run(int argc, char** argv);

    // Start-up from the command line's arguments after the program name: enters the program
    // folder they name or else the user's own (made on first start), then InitInstance with the
    // log they name, taken relative to the folder the program was started in. Answers the exit
    // code when the program ends here, none when it goes on into the event loop.
    std::optional<int> Start(const std::vector<std::string>& arguments);

    // Start-up with the command line's arguments after the program name; false ends the
    // program (the log was not opened, the chooser or a question was cancelled).
    bool InitInstance(const QStringList& arguments);
    // Writes the recent-file list; answers the exit code.
    int ExitInstance();

    CCommandState GetCommandState(int command) const override;
    bool OnCommand(int command) override;
    std::vector<std::string> RecentFiles() const override;

    CMainFrame* Frame() const { return m_frame.get(); }
    CKorvaneDoc* Document() const { return m_document.get(); }
    CQtUiServices& Ui() const { return *m_ui; }
    const CRecentFileList& RecentFileList() const { return m_recent; }
    const std::string& ProgramFolder() const { return m_programFolder; }
    int AutoLoad() const { return m_autoLoad; }

    // Lets the database begin reading the log that start-up opens (CKorvaneDoc::ReadLogAhead),
    // once for a log in the process; folder is the program folder when it is not entered yet.
    static void ReadLogAhead(const std::string& path, const std::string& folder = {});

private:
    bool OpenLog(const std::string& path);
    bool NewLog();
    // The panes after a log was opened or created (or was not, and none is open now).
    void ShowReplacedLog(bool opened);
    bool SaveLog(bool askName);
    // The printer 印刷 and ﾌﾟﾘﾝﾀの設定 use, made when first asked for.
    QPrinter& Printer();

    CMainFrame::PaneFactory m_paneFactory;
    std::unique_ptr<CQtUiServices> m_ui;
    IUiServices* m_previousUi = nullptr;
    COrvProfile m_profile;
    CRecentFileList m_recent;
    std::string m_programFolder;
    int m_autoLoad = 0;
    int m_previewPages = 0;
    std::unique_ptr<CKorvaneDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<QPrinter> m_printer;
};
