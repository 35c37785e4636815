#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "document/Startup.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"
#include "util/OrvPath.h"
#include "util/OrvSystem.h"

int main(int argc, char** argv) {
    OrvInitProcess();
    // --version and --help answer on the terminal before the toolkit looks for a display. What
    // else the command line holds is read once the toolkit has taken its own switches.
    const CCommandLine line =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), OrvGetCurrentDir());
    if (line.action == CCommandLine::showVersion) {
        std::printf("%s\n", CAboutDlg::ProgramVersionText().toUtf8().constData());
        return 0;
    }
    if (line.action == CCommandLine::showHelp) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    }
    // The keys of the command line's log take as long to read as the toolkit and the window take
    // to start: the reading begins before either.
    if (line.action == CCommandLine::run && line.file)
        CKorvaneApp::ReadLogAhead(*line.file, ChooseProgramFolder(line));
    // Declared first so that it goes last: the application's windows need it to the end.
    QApplication qt(argc, argv);
    CKorvaneApp application(CreateStandardPanes);
    return application.Run(argc, argv);
}
