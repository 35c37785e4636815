#include "ui/common/PaintReport.h"

#include <unistd.h>

#include <QByteArray>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The descriptor from the environment, read once; -1 when there is none.
int ReportDescriptor() {
    static const int descriptor = [] {
        const QByteArray text = qgetenv("KORVANE_PAINT_REPORT_FD");
        bool number = false;
        const int fd = text.toInt(&number);
        return number && fd > 2 ? fd : -1;
    }();
    return descriptor;
}

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WriteLine(const QByteArray& line) {
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(ReportDescriptor(), data, static_cast<size_t>(left));
        if (written <= 0) return;  // the reader is gone: the program goes on without it
        data += written;
        left -= written;
    }
}

}  // namespace

bool PaintReportOn() { return ReportDescriptor() >= 0; }

void ReportListPainted(QTableView& list) {
    if (!PaintReportOn()) return;
    const QAbstractItemModel* model = list.model();
    const int rows = model ? model->rowCount() : 0;
    const int top = list.rowAt(0);
    QByteArray call = model && top >= 0 && model->columnCount() > 1
                          ? model->index(top, 1).data().toString().toUtf8()
                          : QByteArray();
    if (call.isEmpty() || call.contains(' ')) call = "-";
    QWidget* rowsArea = list.viewport();
    const QPoint origin = rowsArea->mapToGlobal(QPoint(0, 0));
    char line[512];
    std::snprintf(line, sizeof line, "%lld painted %s %d %d %d %s %d %d %d %d\n", Now(),
                  list.objectName().isEmpty() ? "-" : qPrintable(list.objectName()), rows, top,
                  list.currentIndex().row(), call.constData(), origin.x(), origin.y(),
                  rowsArea->width(), rowsArea->height());
    WriteLine(line);
}

void ReportMessageShown() {
    if (!PaintReportOn()) return;
    char line[64];
    std::snprintf(line, sizeof line, "%lld shown message\n", Now());
    WriteLine(line);
}
