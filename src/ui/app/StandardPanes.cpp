#include "ui/app/StandardPanes.h"

#include "ui/form/KorvaneView.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListView.h"

CFramePanes CreateStandardPanes(CKorvaneDoc& document, QWidget* parent) {
    CFramePanes panes;
    auto* form = new CKorvaneView(document, parent);
    panes.form = form;
    panes.formView = form;
    panes.formKey = [form](QKeyEvent* event) { return form->HandleFrameKey(event); };
    panes.formState = [form](int command) { return form->GetCommandState(command); };
    panes.formCommand = [form](int command) { return form->OnCommand(command); };
    panes.focusCall = [form] { form->FocusCall(); };
    panes.results = new CQsoListView(document, parent);
    panes.loglist = new CLoglistView(document, parent);
    return panes;
}
