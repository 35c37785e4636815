#pragma once

#include "form/EntryForm.h"
#include "toolkit/docview/View.h"

// Carries the document's hints to a form model, as the entry form widget does.
class CFormHints final : public IView {
public:
    explicit CFormHints(CEntryForm& form) : m_form(form) {}
    void OnUpdate(IView*, int hint, long value) override { m_form.OnHint(hint, value); }

private:
    CEntryForm& m_form;
};
