#pragma once

#include <string>
#include <vector>

// What a layer below the document may know of the operator's dialogs without being able to open
// one: the message box types and answers it hands back to its caller, what a file chooser is
// asked for, and the data a modal dialog edits. Opening them is the UI services' alone
// (UiServices.h).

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

// What a file chooser is asked for.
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
