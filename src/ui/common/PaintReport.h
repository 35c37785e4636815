#pragma once

class QString;
class QTableView;

// What the operator sees and when, for a program that starts Korvane and measures it from the
// outside (the benchmarks): when the environment variable KORVANE_PAINT_REPORT_FD names an open
// file descriptor, a line goes there each time a list has been painted and each time a message
// box is up, stamped with the monotonic clock in nanoseconds:
//
//   <ns> painted <list name> <rows> <top row> <current row> <top row's Call or -> <x> <y> <width>
//       <height>
//   <ns> shown message
//
// (the rectangle is the list's visible rows in screen coordinates). Without the variable nothing
// is written and each call costs one test.
bool PaintReportOn();
void ReportListPainted(QTableView& list);
void ReportMessageShown();
