// The program on a 1600 x 1000 screen shown at twice the scale (as with QT_SCALE_FACTOR=2): its
// placement is kept in device pixels, so that a placement of another scale keeps its place.

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/OffscreenScreens.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"
#include "util/OrvProfile.h"

class MainFrameScaleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTempDir> m_dir;
    std::unique_ptr<CWorkingDir> m_cwd;
    // Installed as the UI services only around the calls that may ask something; the previous
    // services are put back afterwards.
    CScriptedUi m_ui;

    // A key missing from the ini file comes back as -99, which matches none of the expected
    // rectangles.
    QRect Stored() const {
        const COrvProfile profile(m_dir->File("Korvane.ini"));
        return {profile.GetInt("Window", "Left", -99), profile.GetInt("Window", "Top", -99),
                profile.GetInt("Window", "Width", -99), profile.GetInt("Window", "Height", -99)};
    }

    // Starts the program on the log, lets the window settle, and gives its outer rectangle;
    // then closes it as the operator does, which stores the placement.
    QRect RunOnce() {
        // A start that fails gives an empty rectangle, so the caller's comparison fails.
        CKorvaneApp app(CreateStandardPanes);
        if (!app.InitInstance({QString::fromStdString(m_dir->File("JA1ABC.krv"))})) return {};
        if (!QTest::qWaitForWindowExposed(app.Frame())) return {};
        QTest::qWait(50);
        // Taken before the close, in Qt's own units: at scale 2 the full screen is 800 x 500 here,
        // while the ini file holds 1600 x 1000.
        const QRect outer = app.Frame()->frameGeometry();
        IUiServices* previous = SetUiServices(&m_ui);
        app.Frame()->close();
        SetUiServices(previous);
        app.ExitInstance();
        return outer;
    }

private slots:
    void initTestCase() {
        // Confirms what main set up, 1600 / 2 = 800 and 1000 / 2 = 500. If this fails, QtTest
        // skips the tests that rely on it.
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->geometry(), QRect(0, 0, 800, 500));
        QCOMPARE(screen->devicePixelRatio(), 2.0);
    }

    void init() {
        m_dir = std::make_unique<CTempDir>();
        m_cwd = std::make_unique<CWorkingDir>(m_dir->Path());
        QVERIFY(m_cwd->Entered());
        IUiServices* previous = SetUiServices(&m_ui);
        CKorvaneDoc doc;
        QVERIFY(MakeNewLog(doc, m_ui, m_dir->Path()));
        SetUiServices(previous);
    }

    void cleanup() {
        if (m_cwd) QVERIFY(m_cwd->Restore());
        m_cwd.reset();
        m_dir.reset();
    }

    void freshStartFillsTheScreenAndStoresItsDevicePixels() {
        QCOMPARE(RunOnce(), QRect(0, 0, 800, 500));
        QCOMPARE(Stored(), QRect(0, 0, 1600, 1000));
        // The second run starts from the stored values. A placement stored in the wrong unit would
        // halve or double here.
        QCOMPARE(RunOnce(), QRect(0, 0, 800, 500));
        QCOMPARE(Stored(), QRect(0, 0, 1600, 1000));
    }

    void placementOfScaleOneCoversTheSameDevicePixels_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QRect>("storedAgain");
        QTest::newRow("the whole screen")
            << QRect(0, 0, 1600, 1000) << QRect(0, 0, 800, 500) << QRect(0, 0, 1600, 1000);
        // Halved for showing, 200 to 100 and 1200 to 600, and doubled again for storing.
        QTest::newRow("a part of it")
            << QRect(200, 100, 1200, 800) << QRect(100, 50, 600, 400) << QRect(200, 100, 1200, 800);
        // Halving alone would leave the window off the screen and 801 wide, so it is also moved
        // and cut to the screen. The corrected rectangle is what gets stored.
        QTest::newRow("grown by a frame, off the screen")
            << QRect(-1, -20, 1602, 1025) << QRect(0, 0, 800, 500) << QRect(0, 0, 1600, 1000);
    }
    void placementOfScaleOneCoversTheSameDevicePixels() {
        QFETCH(QRect, stored);
        QFETCH(QRect, shown);
        QFETCH(QRect, storedAgain);
        {
            COrvProfile profile(m_dir->File("Korvane.ini"));
            profile.WriteInt("Window", "Left", stored.left());
            profile.WriteInt("Window", "Top", stored.top());
            profile.WriteInt("Window", "Width", stored.width());
            profile.WriteInt("Window", "Height", stored.height());
        }
        QCOMPARE(RunOnce(), shown);
        QCOMPARE(Stored(), storedAgain);
    }
};

// Written out in place of QTEST_MAIN, because the screen and the scale must be set before the
// QApplication is made.
int main(int argc, char** argv) {
    // One 1600 x 1000 screen, scaled twice by Qt.
    QTemporaryDir platform;
    if (!UseOffscreenScreens(platform, R"([{"name": "wide", "width": 1600, "height": 1000}])"))
        return 2;
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    // Fixes the resolution used for fonts, so that the layout does not depend on the machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    MainFrameScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFrameScaleTest.moc"
