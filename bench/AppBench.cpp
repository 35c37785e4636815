// The whole program on a large log, through the real widgets on the offscreen platform: start-up
// on an existing log until the newest QSOs are painted, Enter in Call for a known station, and
// Ctrl+Enter saving a new row until the log list shows it.
//
//   korvane_bench_app [rows] [repeats]     (default: 1000000 rows, 20 repeats)

#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "codes/CodeFile.h"
#include "codes/CodeImport.h"
#include "document/KorvaneDoc.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/MainFrame.h"
#include "ui/app/StandardPanes.h"
#include "ui/common/DialogUnits.h"
#include "ui/form/KorvaneView.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListView.h"
#include "util/OrvText.h"

namespace {

using bench::Clock;
using bench::Fmt;
using bench::kCall;
using bench::kSaveQuestion;
using bench::Ms;

struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    std::string met;
};

// Fills the log; answers call signs that are in it, spread over the whole log.
std::vector<std::string> FillKnownLog(const std::string& connect, long n, int known,
                                      CLogGenerator& generator) {
    std::vector<std::string> calls;
    const long step = std::max(1L, n / std::max(1, known));
    bench::FillLog(connect, n, generator, [&](long i, const CQsoRecord& record) {
        if (i % step == 0 && static_cast<int>(calls.size()) < known) calls.push_back(record.CALL);
    });
    return calls;
}

// A CODE.TXT with every code the generator gives: JCC "ppnn" and JCG "ppnnn" with or without
// its letter, each with readings and place names.
void WriteCodeFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    int k = 0;
    const auto line = [&](const char* code) {
        char text[256];
        std::snprintf(text, sizeof text, "%s\t%d\t%d\tﾄｳｷｮｳﾄ\tﾁﾖﾀﾞｸ\t\t東京都\t千代田区\t\t%d\r\n",
                      code, k % 10, k % 3, k);
        out << OrvUtf8ToCp932(text);
        ++k;
    };
    char code[16];
    for (unsigned p = 1; p <= 47; ++p) {
        for (unsigned c = 1; c <= 30; ++c) {
            std::snprintf(code, sizeof code, "%02u%02u", p, c);
            line(code);
        }
        for (unsigned g = 1; g <= 20; ++g) {
            std::snprintf(code, sizeof code, "%02u%03u", p, g);
            line(code);
            for (char letter = 'A'; letter < 'A' + 6; ++letter) {
                std::snprintf(code, sizeof code, "%02u%03u%c", p, g, letter);
                line(code);
            }
        }
    }
}

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
double Worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    bench::CBenchFolder folder("korvane-appbench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;
    bench::CBenchUi& ui = folder.ui;

    CLogGenerator generator;
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    const std::vector<std::string> calls = FillKnownLog(connect, n, repeats, generator);

    const std::string path = bench::MakeBenchLogSettings();
    if (path.empty()) return 1;
    {
        // The codes and place names, as an operator imports them once.
        const std::string codeFile = folder.File("CODE.TXT");
        WriteCodeFile(codeFile);
        CCodeImportOptions options;
        options.replaceDuplicates = true;
        options.firstLineIsHeader = false;
        CCodeFile file;
        file.Load(codeFile);
        CDatabase db;
        db.OpenEx(connect);
        CDbTransaction transaction(db);
        CCodeImport(db).Run(file.GetRows(), options);
        transaction.Commit();
    }

    std::vector<Row> out;
    bool ok = true;
    {
        // Start-up: the application object with the .krv on its command line, until the main
        // window is shown and the log list's first page is painted.
        auto start = Clock::now();
        CKorvaneApp application(CreateStandardPanes);
        // The program's own services would show real message boxes: the stand-in answers.
        SetUiServices(&ui);
        RegisterFontSubstitutions();
        if (!application.InitInstance({QString::fromStdString(path)})) {
            std::fprintf(stderr, "start-up failed\n");
            return 1;
        }
        CMainFrame* frame = application.Frame();
        CLoglistView* loglist = frame->Panes().loglist;
        QApplication::processEvents();
        loglist->viewport()->repaint();
        const double startup = Ms(start);
        const int listedAtStart = loglist->Model().rowCount();
        out.push_back({"start-up on an existing log, newest QSOs painted",
                       Fmt("%.0f ms, %.0f rows", startup, listedAtStart), "<= 1 s",
                       startup <= 1000 ? "yes" : "NO"});
        std::fprintf(stderr, "window %dx%d visible %d; list %d rows, top row %s %s\n",
                     frame->width(), frame->height(), frame->isVisible(), listedAtStart,
                     qPrintable(loglist->Model().CellText(0, 1)),
                     qPrintable(loglist->Model().CellText(0, CQsoListModel::kDateColumn)));
        if (!frame->isVisible() || listedAtStart != n) ok = false;

        frame->activateWindow();
        QApplication::processEvents();
        auto* form = qobject_cast<CKorvaneView*>(frame->Panes().form);
        auto* callField = form ? form->findChild<QLineEdit*>(QStringLiteral("Call")) : nullptr;
        if (!callField) {
            std::fprintf(stderr, "no Call field\n");
            return 1;
        }
        CKorvaneDoc& doc = *application.Document();

        std::vector<double> enter, enterPainted, save;
        int focusMoved = 0, captured = 0, shown = 0;
        const int questionsBefore = ui.saveQuestions;
        for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
            const QString call = QString::fromStdString(calls[static_cast<std::size_t>(i)]);
            callField->setFocus();
            callField->clear();
            QTest::keyClicks(callField, call);
            QApplication::processEvents();

            // Enter in Call: date and time, the automatic searches with capture, the status, the
            // focus move; all inside the key's handling.
            start = Clock::now();
            QTest::keyClick(callField, Qt::Key_Return);
            enter.push_back(Ms(start));
            // What the operator then sees: the result pane and the form painted.
            QApplication::processEvents();
            frame->repaint();
            enterPainted.push_back(Ms(start));
            if (FocusName() != QLatin1String("Call") && callField->text() == call) ++focusMoved;
            if (!form->findChild<QLineEdit*>(QStringLiteral("Code"))->text().isEmpty()) ++captured;

            // Ctrl+Enter: the save question answered Yes, the store, the log list with the new row.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : callField;
            const long rowsBefore = doc.RowCount();
            start = Clock::now();
            QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);
            QApplication::processEvents();
            loglist->viewport()->repaint();
            save.push_back(Ms(start));
            if (doc.RowCount() == rowsBefore + 1 && loglist->Model().rowCount() == rowsBefore + 1 &&
                loglist->Model().CellText(0, 1) == call)
                ++shown;
        }
        const int tries = static_cast<int>(calls.size());
        const double enterMean = Mean(enter);
        out.push_back({"Enter in Call, known call (searches, capture, status, focus)",
                       Fmt("%.1f ms, worst %.1f", enterMean, Worst(enter)), "<= 30 ms",
                       enterMean <= 30 ? "yes" : "NO"});
        out.push_back({"  then processEvents and the window repainted",
                       Fmt("%.1f ms, worst %.1f", Mean(enterPainted), Worst(enterPainted)), "",
                       ""});
        const double saveMean = Mean(save);
        out.push_back({"Ctrl+Enter save until the log list shows the row",
                       Fmt("%.0f ms, worst %.0f", saveMean, Worst(save)), "<= 0.5 s",
                       saveMean <= 500 ? "yes" : "NO"});
        std::fprintf(stderr,
                     "%d tries: focus moved %d, code captured %d, new row listed first %d, save "
                     "questions %d\n",
                     tries, focusMoved, captured, shown, ui.saveQuestions - questionsBefore);
        if (focusMoved != tries || shown != tries || ui.saveQuestions - questionsBefore != tries)
            ok = false;

        application.ExitInstance();
    }

    std::printf("\n%ld rows, %d known calls\n| %-62s | %-24s | %-10s | %-4s |\n", n,
                static_cast<int>(calls.size()), "Figure", "Measured", "Goal", "Met");
    std::printf("|%s|%s|%s|%s|\n", std::string(64, '-').c_str(), std::string(26, '-').c_str(),
                std::string(12, '-').c_str(), std::string(6, '-').c_str());
    for (const Row& r : out)
        std::printf("| %-62s | %-24s | %-10s | %-4s |\n", r.figure.c_str(), r.measured.c_str(),
                    r.goal.c_str(), r.met.c_str());
    if (!ok) std::printf("\nsome checks failed: see the messages above\n");
    return ok ? 0 : 2;
}
