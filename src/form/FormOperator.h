#pragma once

#include <string>

#include "toolkit/docview/DialogModel.h"

class CCodeSearchModel;

// The operator as the entry form reaches them: its questions, the failures it cannot go on
// from, the code search dialog and the status bar's message pane. The form's owner implements
// it over the program's dialogs (document/EntryFormDocument.h); the form opens none itself.
class IFormOperator {
public:
    virtual ~IFormOperator() = default;
    // A question in a message box of the type (mb:: buttons, icon and default button); answers
    // the button pressed (IDYES, IDNO, ...).
    virtual int Ask(const std::string& question, unsigned type) = 0;
    // A failure's message, with a single OK.
    virtual void Tell(const std::string& failure) = 0;
    // The code search dialog over its model; answers IDOK or IDCANCEL.
    virtual int SearchCode(CCodeSearchModel& search) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
};
