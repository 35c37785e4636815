#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Message box types and answers. The values are those of the Windows message box so that a
// type reads the same to anyone who knows it.
namespace mb {
// Buttons
inline constexpr unsigned OK = 0x0;
inline constexpr unsigned OKCANCEL = 0x1;
inline constexpr unsigned YESNOCANCEL = 0x3;
inline constexpr unsigned YESNO = 0x4;
inline constexpr unsigned BUTTON_MASK = 0xF;
// Icons
inline constexpr unsigned ICONSTOP = 0x10;
inline constexpr unsigned ICONQUESTION = 0x20;
inline constexpr unsigned ICONEXCLAMATION = 0x30;
inline constexpr unsigned ICONINFORMATION = 0x40;
inline constexpr unsigned ICON_MASK = 0xF0;
// Default button
inline constexpr unsigned DEFBUTTON1 = 0x000;
inline constexpr unsigned DEFBUTTON2 = 0x100;
inline constexpr unsigned DEFBUTTON3 = 0x200;
inline constexpr unsigned DEFBUTTON_MASK = 0xF00;
}  // namespace mb

// Answers of a message box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answer a message box of this type gives when the operator just presses Enter.
int DefaultAnswer(unsigned type);

struct FileDialogRequest {
    std::string title;
    std::string initialPath;           // folder or file name the dialog starts with
    std::string defaultSuffix;         // without the dot, for example "krv"
    std::vector<std::string> filters;  // "ログファイル (*.krv)", ...
};

// The data a modal dialog edits. The program maps each kind to its window; tests answer it
// from a script. The core fills it before the dialog and reads it after IDOK.
class CDialogModel {
public:
    virtual ~CDialogModel() = default;
    // The dialog's name, for example "Welcome": the window the program shows for it. A model
    // keeps its name in a constant kName (or, for one model of several windows, a constant per
    // kind) that the program's registration of the window uses too.
    virtual const char* Name() const = 0;
};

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
};

// The process-wide UI services; never null (a silent stand-in answers the default button until
// the program or a test installs its own).
IUiServices& UiServices();

// Installs services (nullptr puts the silent stand-in back); answers the previous ones.
IUiServices* SetUiServices(IUiServices* services);
