#pragma once

// Message boxes with formatted texts, through the UI services.

#include "toolkit/docview/UiServices.h"
#include "util/OrvString.h"

// Shows the formatted text in a message box of that type (mb:: buttons, icon and default
// button) through the UI services; answers the button pressed (IDOK, IDYES, IDNO, IDCANCEL).
template <typename... Args>
int OrvMessageBox(unsigned type, const char* format, const Args&... args) {
    return UiServices().MessageBox(OrvFormat(format, args...), type);
}

// OrvMessageBox with a single OK button.
template <typename... Args>
int OrvMessage(const char* format, const Args&... args) {
    return OrvMessageBox(mb::OK, format, args...);
}

// Shows a failure that a layer below the document handed back to its caller, in a message box
// with a single OK; an empty text (nothing failed) shows nothing.
inline void OrvTellFailure(const std::string& failure) {
    if (!failure.empty()) OrvMessage("%s", failure);
}
