// The live logging from WSJT-X on a large log, through the real log list on the offscreen
// platform and the real UDP listener on the loopback: a QSO Logged datagram until its row is
// painted at the top of the list, and a hundred QSOs within one second (QSO Logged and Logged
// ADIF each, as WSJT-X sends them) while a key is typed into a field every 10 ms, beside bare
// SQLite adding the same row.
//
//   korvane_bench_wsjtx [rows]     (default: 1000000)
//
// Exits 1 when a check fails.

#include <sqlite3.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "document/KorvaneDoc.h"
#include "document/WsjtxIntake.h"
#include "support/WsjtxWriter.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListModel.h"

namespace {

using bench::CBareDb;
using bench::Clock;
using bench::Ms;
using bench::NewFigure;

// The bench's operator, with the posts of the listening thread queued to the GUI thread as the
// program's own services queue them.
class CQueuedUi final : public IUiServices {
public:
    explicit CQueuedUi(IUiServices& inner) : m_inner(inner) {}
    int MessageBox(const std::string& text, unsigned type) override {
        return m_inner.MessageBox(text, type);
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& r) override {
        return m_inner.ChooseOpenFile(r);
    }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& r) override {
        return m_inner.ChooseSaveFile(r);
    }
    std::optional<std::string> ChooseDataSource() override { return m_inner.ChooseDataSource(); }
    int ShowDialog(CDialogModel& model) override { return m_inner.ShowDialog(model); }
    void SetStatusText(const std::string&) override {}
    void PlaySound(const std::string&) override {}
    void PostToGui(std::function<void()> work) override {
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    }

private:
    IUiServices& m_inner;
};

// A QSO newer than every row of the generated log, a minute after the one before.
CWsjtxTestQso NewQso(int i, const char* prefix) {
    CWsjtxTestQso qso;
    qso.call = std::string(prefix) + std::to_string(i);
    qso.year = 2099;
    qso.day = 1 + i / 1440 % 28;
    qso.hour = i / 60 % 24;
    qso.minute = i % 60;
    return qso;
}

bool RunUntil(const std::function<bool()>& done, int deadlineMs = 30000) {
    const auto start = Clock::now();
    while (!done()) {
        if (Ms(start) > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const bool large = n >= 500000;
    bench::CBenchFolder folder("korvane-wsjtxbench");
    if (!folder.entered) return 1;
    CQueuedUi ui(folder.ui);
    SetUiServices(&ui);

    CLogGenerator generator(n);
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    bench::FillLog(folder.connect, n, generator);
    const std::string bareFile = folder.File("bare.db");
    std::filesystem::copy_file(folder.File("Korvane.db"), bareFile);

    CKorvaneDoc doc;
    CLoglistView view(doc);
    doc.AddView(&view);
    view.resize(1200, 600);
    view.show();
    if (!doc.OnNewDocument()) return 1;
    view.OnInitialUpdate();
    view.grab();
    CWsjtxSettings settings;
    settings.enabled = true;
    settings.endpoint.port = WsjtxFreePort();
    doc.Wsjtx().Apply(settings);
    if (!doc.Wsjtx().Listening()) {
        std::fprintf(stderr, "cannot listen: %s\n", doc.Wsjtx().StartProblem().c_str());
        return 1;
    }
    const int port = settings.endpoint.port;
    // WSJT-X says it is there before it logs anything.
    const long heard = doc.Wsjtx().Stored();
    WsjtxSendDatagram(WsjtxHeartbeat(), port);
    WsjtxSendDatagram(WsjtxQsoLogged(NewQso(0, "JA0WS")), port);
    if (!RunUntil([&] { return doc.Wsjtx().Stored() == heard + 1; })) return 1;
    CBareDb bare(bareFile);
    sqlite3_stmt* insert = bare.Prepare("INSERT INTO " + bare.Table() +
                                        " ([NO], [CALL], [DATE], [FREQ], [MODE], [HIS], [MY], "
                                        "[GL]) VALUES (?, ?, ?, '14.0755', 'FT8', '-10', '-12', "
                                        "'PM95')");
    std::vector<bench::Figure> figures;

    {
        bench::Figure f =
            NewFigure("a QSO Logged datagram until its row is painted at the top", "ms");
        f.baselineName = "bare: INSERT of the row, committed";
        f.limit = large ? 50 : 0;
        bench::Alternate(
            15,
            [&](int run) {
                const long before = doc.RowCount();
                const CWsjtxTestQso qso = NewQso(run, "JA1WS");
                const auto start = Clock::now();
                if (!WsjtxSendDatagram(WsjtxQsoLogged(qso), port)) f.checked = false;
                if (!RunUntil([&] { return doc.RowCount() == before + 1; })) f.checked = false;
                view.grab();
                f.measured.Add(Ms(start));
                view.scrollToTop();
                view.grab();
                if (view.Model().CellText(0, 1) != QString::fromStdString(qso.call))
                    f.checked = false;
            },
            [&](int run) {
                const auto start = Clock::now();
                bare.Exec("BEGIN IMMEDIATE");
                CBareDb::Reset(insert);
                sqlite3_bind_int64(insert, 1, n + 1000 + run);
                bare.BindText(insert, 2, "JA2WS" + std::to_string(run));
                bare.BindText(insert, 3, "2099-01-01 00:00:00");
                bare.Check(sqlite3_step(insert));
                bare.Exec("COMMIT");
                f.baseline.Add(Ms(start));
            });
        figures.push_back(f);
    }

    {
        bench::Figure stored =
            NewFigure("100 QSOs within one second, both messages each: stored", "QSOs");
        bench::Figure typing =
            NewFigure("the same: longest wait of a key typed every 10 ms meanwhile", "ms");
        typing.limit = 50;
        QLineEdit field;
        field.show();
        for (int run = 0; run < 3; ++run) {
            const long rowsBefore = doc.RowCount();
            const long storedBefore = doc.Wsjtx().Stored();
            const long repeatsBefore = doc.Wsjtx().Repeats();
            field.clear();
            int keys = 0;
            double longest = 0;
            auto last = Clock::now();
            QTimer keyTimer;
            keyTimer.setInterval(10);
            QObject::connect(&keyTimer, &QTimer::timeout, [&] {
                longest = std::max(longest, Ms(last) - 10);
                last = Clock::now();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(&field, &press);
                ++keys;
            });
            keyTimer.start();
            std::atomic<bool> sent{false};
            std::thread wsjtx([&, run] {
                for (int i = 0; i < 100; ++i) {
                    const CWsjtxTestQso qso = NewQso(1000 + run * 100 + i, "JA3WS");
                    WsjtxSendDatagram(WsjtxQsoLogged(qso, 3), port);
                    WsjtxSendDatagram(WsjtxLoggedAdif(qso, 3), port);
                    std::this_thread::sleep_for(std::chrono::milliseconds(9));
                }
                sent = true;
            });
            const bool all = RunUntil([&] {
                return sent && doc.Wsjtx().Stored() - storedBefore == 100 &&
                       doc.Wsjtx().Repeats() - repeatsBefore == 100;
            });
            wsjtx.join();
            keyTimer.stop();
            stored.measured.Add(static_cast<double>(doc.Wsjtx().Stored() - storedBefore));
            typing.measured.Add(longest);
            if (!all || doc.RowCount() - rowsBefore != 100) stored.checked = false;
            if (field.text().size() != keys) typing.checked = false;
        }
        stored.note = "each QSO once, its Logged ADIF counted as a repeat";
        typing.note = "the key timer's lateness on the GUI thread while the QSOs are stored";
        figures.push_back(stored);
        figures.push_back(typing);
    }

    doc.Wsjtx().Stop();
    doc.RemoveView(&view);
    doc.DeleteContents();
    SetUiServices(&folder.ui);
    bench::PrintTable("Live logging from WSJT-X, " + std::to_string(n) + " rows" +
                          (large ? "" : " (the goals are for 1,000,000)"),
                      figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
