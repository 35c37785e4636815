#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/docview/DialogModel.h"

// The answer a message box of this type gives when the operator just presses Enter.
int DefaultAnswer(unsigned type);

// The font chooser (screen fonts): starts from a face and a size and, after IDOK, holds the
// chosen ones.
class CFontChoiceModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "FontChoice";
    const char* Name() const override { return kName; }
    std::string face;
    int size = 0;  // tenths of a point; 0 for the chooser's own default
};

// The one seam through which the core asks the operator anything. The program implements it
// with real dialogs; tests implement it with a script of answers.
class IUiServices {
public:
    virtual ~IUiServices() = default;

    // Shows text in a message box of the given type; answers IDOK, IDYES, IDNO or IDCANCEL.
    virtual int MessageBox(const std::string& text, unsigned type) = 0;

    // Asks for a file to open or to save; no value when the operator cancels.
    virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;

    // Asks for a data source when a log names none; answers its connection string, no value
    // when the operator cancels.
    virtual std::optional<std::string> ChooseDataSource() = 0;

    // Shows a modal dialog over its model; answers IDOK or IDCANCEL.
    virtual int ShowDialog(CDialogModel& model) = 0;

    // Sets the text of the status bar's message pane.
    virtual void SetStatusText(const std::string& text) = 0;

    // Starts playing a sound file and returns at once; a sound still playing is cut off.
    virtual void PlaySound(const std::string& path) = 0;

    // Hands work to the GUI thread from any thread and returns at once: the work runs there,
    // in the order posted, after the event being handled. The one way a thread of the program's
    // own (a radio link) reaches the document or a window; the work must not outlive what it
    // touches, so it checks that first. Without a window (and in tests) it runs at once.
    virtual void PostToGui(std::function<void()> work) = 0;

    // Runs work that may wait long (a connection to a server) on a thread of its own and
    // returns when it is done, throwing what it threw; meanwhile the window goes on painting and
    // the status bar says text, while keys, clicks and closing the window wait. Without a window
    // (and in tests) it runs at once.
    virtual void RunWhileWaiting(const std::string& text, const std::function<void()>& work) {
        (void)text;
        work();
    }
};

// The process-wide UI services; never null (a silent stand-in answers the default button until
// the program or a test installs its own).
IUiServices& UiServices();

// Installs services (nullptr puts the silent stand-in back); answers the previous ones.
IUiServices* SetUiServices(IUiServices* services);
