// The entry form through its real widgets on the offscreen platform: a history of 100 entries
// (as many as a log keeps) dropped down by Down in Freq until the list is painted, and the form
// painted with the 64 bands of a gradient behind it. Each beside what Qt alone takes for the
// same: a bare list widget filled with the 100 texts and painted, the form painted without a
// background.
//
//   korvane_bench_form [runs]     (default: 200)

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "document/KorvaneDoc.h"
#include "ui/common/DialogUnits.h"
#include "ui/form/KorvaneView.h"

namespace {

using bench::Clock;
using bench::Ms;

void SendKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    bench::CBenchFolder folder("korvane-formbench");
    if (!folder.entered) return 1;
    CLogGenerator generator;
    bench::FillLog(folder.connect, 1000, generator);

    bench::Figure drop;
    drop.name = "drop down a Freq history of 100 entries, list painted";
    drop.unit = "ms";
    drop.baselineName = "bare QListWidget: 100 texts added and painted";
    drop.limit = 50;  // "at once": well inside the time a key takes to feel answered
    bench::Figure paint;
    paint.name = "paint the form with a 64-band gradient";
    paint.unit = "ms";
    paint.baselineName = "the same form without a background";
    paint.ratioLimit = 3;
    {
        CKorvaneDoc doc;
        CKorvaneView form(doc);
        doc.AddView(&form);
        if (!doc.OnNewDocument()) return 1;
        CHistoryList& history = doc.History(CKorvaneDoc::historyFreq);
        history.clear();
        for (int i = 0; i < kMaxStoredHistory; ++i)
            history.push_back(std::to_string(1 + i / 10) + "." + std::to_string(100 + i));
        form.resize(form.sizeHint() + QSize(300, 60));
        form.show();
        form.activateWindow();
        for (int i = 0; i < 100 && !form.isActiveWindow(); ++i) QApplication::processEvents();

        auto* freq = form.findChild<QLineEdit*>(QStringLiteral("Freq"));
        auto* list = form.findChild<QListWidget*>(QStringLiteral("List1024"));
        if (!freq || !list) return 1;
        for (int r = 0; r < runs; ++r) {
            freq->setFocus();
            QApplication::processEvents();
            const auto start = Clock::now();
            SendKey(freq, Qt::Key_Down);
            QApplication::processEvents();
            list->grab();
            drop.measured.Add(Ms(start));
            drop.checked = drop.checked && list->isVisible() && list->count() == 100 &&
                           list->currentRow() == 0 && history.size() == 100;
            SendKey(list, Qt::Key_Escape);
            QApplication::processEvents();
            drop.checked = drop.checked && !list->isVisible();
        }

        for (int r = 0; r < runs; ++r) {
            doc.SetBackground(0, 16750899, 16777215);
            doc.UpdateAllViews(nullptr, HintRepaint, 0);
            auto start = Clock::now();
            form.grab();
            paint.baseline.Add(Ms(start));
            doc.SetBackground(2, 16750899, 16777215);
            doc.UpdateAllViews(nullptr, HintRepaint, 0);
            start = Clock::now();
            const QImage image = form.grab().toImage();
            paint.measured.Add(Ms(start));
            paint.checked =
                paint.checked && image.pixelColor(image.width() - 1, 0) == QColor(51, 153, 255);
        }
        doc.RemoveView(&form);
        doc.DeleteContents();
    }

    // What Qt alone takes to fill and paint such a list.
    {
        QListWidget bare;
        bare.resize(160, 180);
        bare.show();
        QApplication::processEvents();
        for (int r = 0; r < runs; ++r) {
            const auto start = Clock::now();
            bare.clear();
            for (int i = 0; i < kMaxStoredHistory; ++i)
                new QListWidgetItem(QString::number(1 + i / 10) + "." + QString::number(100 + i),
                                    &bare);
            bare.setCurrentRow(0);
            bare.grab();
            drop.baseline.Add(Ms(start));
        }
    }

    bench::PrintTable("Entry form, " + std::to_string(runs) + " runs", {drop, paint});
    return bench::AllMet({drop, paint}) ? 0 : 1;
}
