// A second Korvane for the tests of two programs on one log, run as a process of its own:
// opens the log settings file it is given through the document, as the program does, waits
// until its standard input is closed (so that a test starts two of them together), then saves
// count new QSOs through the document's StoreQso as fast as it can. It prints
// "saved <n> failed <m>" and every message the operator would have seen, and exits 0 only when
// every save succeeded and nothing was shown.
//
//   korvane_save_qsos <settings file> <count> <tag>
//
// The tag goes into each QSO's call sign and remark, so that the test tells whose rows are
// whose.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "document/KorvaneDoc.h"
#include "toolkit/docview/UiServices.h"

namespace {

// An operator who is not there: every message goes to the error stream and is counted, every
// question is answered No, every dialog cancelled.
class CAbsentOperator final : public IUiServices {
public:
    int messages = 0;

    int MessageBox(const std::string& text, unsigned type) override {
        ++messages;
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return (type & mb::BUTTON_MASK) == mb::OK ? IDOK : IDNO;
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseDataSource() override { return {}; }
    int ShowDialog(CDialogModel&) override { return IDCANCEL; }
    void SetStatusText(const std::string&) override {}
    void PlaySound(const std::string&) override {}
    void PostToGui(std::function<void()> work) override { work(); }
};

CQsoRecord MakeQso(const std::string& tag, int i) {
    CQsoRecord r;
    r.CALL = "JA" + std::to_string(1 + i % 9) + tag + std::to_string(i);
    r.DATE = COrvDateTime(2024, 6, 1 + (i / 1440) % 28, (i / 60) % 24, i % 60, 0);
    r.HIS = "59";
    r.MY = "59";
    r.FREQ = "7.025";
    r.MODE = "A3J";
    r.REM1 = tag;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <settings file> <count> <tag>\n", argv[0]);
        return 2;
    }
    const std::string settings = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string tag = argv[3];

    CAbsentOperator ui;
    SetUiServices(&ui);
    int saved = 0;
    int failed = 0;
    {
        CKorvaneDoc doc;
        if (!doc.OnOpenDocument(settings)) {
            std::fprintf(stderr, "the log %s does not open\n", settings.c_str());
            SetUiServices(nullptr);
            return 3;
        }
        char ignored[64];
        while (read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
        }
        for (int i = 0; i < count; ++i) {
            CQsoRecord record = MakeQso(tag, i);
            if (doc.StoreQso(record) == 0)
                ++saved;
            else
                ++failed;
        }
        doc.DeleteContents();
    }
    SetUiServices(nullptr);
    std::printf("saved %d failed %d\n", saved, failed);
    return failed == 0 && ui.messages == 0 ? 0 : 1;
}
