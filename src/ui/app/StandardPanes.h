#pragma once

#include "ui/app/MainFrame.h"

// The program's panes: the entry form, the search-result list and the log list. Kept apart from
// the frame so that a program or test that brings its own panes does not link the form.
CFramePanes CreateStandardPanes(CKorvaneDoc& document, QWidget* parent);
