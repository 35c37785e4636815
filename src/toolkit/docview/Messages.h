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
