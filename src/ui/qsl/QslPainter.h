#pragma once

#include <vector>

#include "qsl/QslCards.h"

class QPrinter;

// Sets the printer's paper for the kind: the Japanese postcard or A4, the whole sheet ours (the
// layout keeps its own margins).
void QslSetUpPrinter(QPrinter& printer, QslPrintKind kind);
// Paints the pages on the printer, one sheet each; false when the printer cannot be painted on
// (a PDF file that cannot be written).
bool QslPaintPages(QPrinter& printer, const std::vector<CQslPage>& pages);
