#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QtTest>
#include <chrono>

#include "support/QtTestSupport.h"
#include "ui/common/PaintReport.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"

namespace {

constexpr int kReportFd = 57;

}  // namespace

// The lines a program that measures Korvane from the outside reads: one for each painted list
// with what it shows, one for each message box that is up.
class PaintReportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aPaintedListReportsItsRowsTopCurrentAndPlace();
    void aMessageBoxReportsThatItIsUp();

private:
    // The next line written, within 5 s.
    QString NextLine();

    int m_read = -1;
    QByteArray m_buffer;
};

void PaintReportTest::initTestCase() {
    int fds[2];
    QVERIFY(pipe(fds) == 0);
    QVERIFY(dup2(fds[1], kReportFd) == kReportFd);
    close(fds[1]);
    m_read = fds[0];
    QVERIFY(fcntl(m_read, F_SETFL, O_NONBLOCK) == 0);
    // Read once, at the first report: set before anything is painted.
    qputenv("KORVANE_PAINT_REPORT_FD", QByteArray::number(kReportFd));
    QVERIFY(PaintReportOn());
}

QString PaintReportTest::NextLine() {
    QElapsedTimer clock;
    clock.start();
    while (!m_buffer.contains('\n') && clock.elapsed() < 5000) {
        char chunk[512];
        const ssize_t got = read(m_read, chunk, sizeof chunk);
        if (got > 0)
            m_buffer.append(chunk, got);
        else
            QTest::qWait(10);
    }
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) return {};
    const QString line = QString::fromUtf8(m_buffer.left(end));
    m_buffer.remove(0, end + 1);
    return line;
}

void PaintReportTest::aPaintedListReportsItsRowsTopCurrentAndPlace() {
    QStandardItemModel model(200, 2);
    for (int row = 0; row < 200; ++row) {
        model.setData(model.index(row, 0), row + 1);
        model.setData(model.index(row, 1), QStringLiteral("JA1A%1").arg(row));
    }
    CReportList list;
    list.setObjectName(QStringLiteral("LoglistView"));
    list.setModel(&model);
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setCurrentIndex(model.index(42, 0));
    list.scrollTo(model.index(40, 0), QAbstractItemView::PositionAtTop);
    m_buffer.clear();
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    list.viewport()->repaint();

    QString line;
    do {
        line = NextLine();
    } while (!line.isEmpty() && !line.contains(QLatin1String(" 40 42 ")));
    const QStringList fields = line.split(QLatin1Char(' '));
    QCOMPARE(fields.size(), 11);
    QVERIFY(fields[0].toLongLong() >=
            std::chrono::duration_cast<std::chrono::nanoseconds>(before).count());
    QCOMPARE(fields[1], QStringLiteral("painted"));
    QCOMPARE(fields[2], QStringLiteral("LoglistView"));
    QCOMPARE(fields[3], QStringLiteral("200"));
    QCOMPARE(fields[6], QStringLiteral("JA1A40"));
    const QPoint origin = list.viewport()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(fields[7].toInt(), origin.x());
    QCOMPARE(fields[8].toInt(), origin.y());
    QCOMPARE(fields[9].toInt(), list.viewport()->width());
    QCOMPARE(fields[10].toInt(), list.viewport()->height());
}

void PaintReportTest::aMessageBoxReportsThatItIsUp() {
    CQtUiServices services;
    bool reported = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        // The line is written once the box is up, before anyone answers it.
        for (QString line = NextLine(); !line.isEmpty(); line = NextLine()) {
            if (line.endsWith(QLatin1String(" shown message"))) {
                reported = true;
                break;
            }
        }
        box->button(QMessageBox::Yes)->click();
    });
    m_buffer.clear();
    QCOMPARE(services.MessageBox("保存しますか？", mb::YESNO | mb::ICONQUESTION), IDYES);
    QVERIFY(reported);
}

QTEST_MAIN(PaintReportTest)
#include "PaintReportTest.moc"
