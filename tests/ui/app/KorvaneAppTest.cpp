#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/EnvironmentVariable.h"
#include "support/GuardedEngine.h"
#include "support/NewLog.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedUi.h"
#include "support/WorkingDir.h"
#include "toolkit/db/sqlite/SqliteEngine.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/OpenChoiceDlg.h"
#include "ui/app/StandardPanes.h"
#include "ui/app/WelcomeDlg.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/common/PasswordDlg.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListView.h"
#include "util/OrvProfile.h"

namespace {

// Answers the next message box with that button and keeps its text.
void AnswerMessage(QString* text, QMessageBox::StandardButton button) {
    WhenShown<QMessageBox>([text, button](QMessageBox* box) {
        *text = box->text();
        box->button(button)->click();
    });
}

// Panes without the entry form: a line edit for the form, the real list panes.
CFramePanes TestPanes(CKorvaneDoc& document, QWidget* parent) {
    CFramePanes panes;
    auto* form = new QLineEdit(parent);
    form->setObjectName(QStringLiteral("FormStandIn"));
    panes.form = form;
    panes.focusCall = [form] { form->setFocus(); };
    panes.results = new CQsoListViewBase(parent);
    panes.loglist = new CLoglistView(document, parent);
    return panes;
}

}  // namespace

class KorvaneAppTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CWorkingDir> m_cwd;

    QString InDir(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    std::string IniPath() const { return InDir(QStringLiteral("Korvane.ini")).toStdString(); }

    // A log JR2XYZ made in the folder by a document of its own, with the QSOs given as
    // call, date, frequency, mode; answers its path.
    QString MakeLog(const std::vector<std::array<const char*, 4>>& qsos = {}) {
        CScriptedUi ui;
        ui.AnswerEveryQuestion(IDYES);
        {
            CKorvaneDoc doc;
            if (MakeNewLog(doc, ui, m_dir->path().toStdString(), "JR2XYZ")) {
                for (const auto& qso : qsos) {
                    CQsoRecord record;
                    record.CALL = qso[0];
                    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
                    std::sscanf(qso[1], "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
                    record.DATE = COrvDateTime(y, mo, d, h, mi, 0);
                    record.FREQ = qso[2];
                    record.MODE = qso[3];
                    record.HIS = "59";
                    record.MY = "59";
                    doc.StoreQso(record);
                }
            }
        }
        return InDir(QStringLiteral("JR2XYZ.krv"));
    }

    QString IniText() const {
        QFile file(QString::fromStdString(IniPath()));
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromLatin1(file.readAll());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_cwd = std::make_unique<CWorkingDir>(m_dir->path().toStdString());
        QVERIFY(m_cwd->Entered());
    }

    void cleanup() {
        if (m_cwd) QVERIFY(m_cwd->Restore());
        m_cwd.reset();
        m_dir.reset();
    }

    void firstStartCreatesANewLogThroughTheChooserAndTheWelcome() {
        QString welcomeSource;
        QString question;
        bool newChoiceSelected = false;
        int enabledRecent = -1;
        WhenShown<COpenChoiceDlg>([&](COpenChoiceDlg* chooser) {
            auto* createNew = chooser->findChild<QRadioButton*>(QStringLiteral("choice5"));
            newChoiceSelected = createNew && createNew->isChecked() &&
                                createNew->text() == QString::fromUtf8("新規にﾌｧｲﾙを作成");
            enabledRecent = 0;
            for (int k = 0; k < 4; ++k) {
                auto* recent = chooser->findChild<QRadioButton*>(QStringLiteral("choice%1").arg(k));
                if (recent && recent->isEnabled()) ++enabledRecent;
            }
            WhenShown<CWelcomeDlg>([&](CWelcomeDlg* welcome) {
                welcomeSource =
                    welcome->findChild<QLineEdit*>(QStringLiteral("dataSource"))->text();
                welcome->findChild<QLineEdit*>(QStringLiteral("callSign"))
                    ->setText(QStringLiteral("ja1abc"));
                AnswerMessage(&question, QMessageBox::Yes);
                welcome->accept();
            });
            chooser->accept();
        });
        CKorvaneApp app(TestPanes);
        QVERIFY(app.InitInstance({}));
        QVERIFY(newChoiceSelected);
        QCOMPARE(enabledRecent, 0);
        const QString folder = QDir::currentPath();
        QCOMPARE(QString::fromStdString(app.ProgramFolder()), folder);
        QCOMPARE(welcomeSource,
                 QStringLiteral("ODBC;Driver={SQLite3};Database=%1/Korvane.db;DefaultDir=%1;")
                     .arg(folder));
        QCOMPARE(question, QString::fromUtf8("テーブル JA1ABC を作成しますか？"));
        QVERIFY(app.Frame() && app.Frame()->isVisible());
        QCOMPARE(app.Document()->CurrentSlot(), 1);
        QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("JA1ABC.krv - Korvane"));
        QCOMPARE(QString::fromStdString(app.RecentFileList().Get(0)),
                 InDir(QStringLiteral("JA1ABC.krv")));

        // The start-up choice: checked while the chooser will appear, written at once.
        QVERIFY(app.Frame()->Action(ID_STARTUP_CHOICE)->isChecked());
        app.Frame()->Action(ID_STARTUP_CHOICE)->trigger();
        QVERIFY(!app.Frame()->Action(ID_STARTUP_CHOICE)->isChecked());
        QCOMPARE(COrvProfile(IniPath()).GetInt("Settings", "AutoLoad", -1), 1);

        // Closing with unsaved edits asks; No keeps the window.
        app.Document()->Slot(3).modified = 1;
        AnswerMessage(&question, QMessageBox::No);
        QVERIFY(!app.Frame()->close());
        QCOMPARE(question, QString::fromUtf8("編集中のデータがありますが終了しますか？"));
        QVERIFY(app.Frame()->isVisible());
        AnswerMessage(&question, QMessageBox::Yes);
        QVERIFY(app.Frame()->close());
        QCOMPARE(app.ExitInstance(), 0);
        QCOMPARE(COrvProfile(IniPath()).GetString("Recent File List", "File1", ""),
                 InDir(QStringLiteral("JA1ABC.krv")).toStdString());
    }

    void autoLoadOpensRecentFileOneWithoutTheChooser() {
        const QString log = MakeLog();
        {
            COrvProfile profile(IniPath());
            profile.WriteInt("Settings", "AutoLoad", 1);
            profile.WriteString("Recent File List", "File1", log.toStdString());
        }
        bool chooserShown = false;
        CloseIfShown<COpenChoiceDlg>(chooserShown, 500);
        CKorvaneApp app(TestPanes);
        QVERIFY(app.InitInstance({}));
        QCOMPARE(QString::fromStdString(app.Document()->GetPathName()), log);
        QCOMPARE(app.Document()->Call(), std::string("JR2XYZ"));
        QVERIFY(!app.Frame()->Action(ID_STARTUP_CHOICE)->isChecked());
        QTest::qWait(700);  // long enough for a chooser to have been answered
        QVERIFY(!chooserShown);
    }

    void commandLineFileIsOpened() {
        const QString log = MakeLog();
        CKorvaneApp app(TestPanes);
        QVERIFY(app.InitInstance({log}));
        QCOMPARE(QString::fromStdString(app.Document()->GetPathName()), log);
        QCOMPARE(QString::fromStdString(app.RecentFileList().Get(0)), log);
    }

    // Opened from a file manager whose folder is another one, or started by scripts/run: the
    // log named relative to the starting folder opens, and Korvane.ini lands in the user's own
    // program folder, or in the starting one with --here.
    void aLogOnTheCommandLineKeepsTheSettingsInTheProgramFolder_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("dataHome");
        QTest::addColumn<QString>("programFolder");  // HOME: the home folder, START: the start
        QTest::newRow("from the desktop")
            << QStringList() << false << QStringLiteral("HOME/.local/share/Korvane");
        QTest::newRow("XDG_DATA_HOME set")
            << QStringList() << true << QStringLiteral("HOME/data/Korvane");
        QTest::newRow("--here") << QStringList{QStringLiteral("--here")} << false
                                << QStringLiteral("START");
        QTest::newRow("--folder") << QStringList{QStringLiteral("--folder"), QStringLiteral("k")}
                                  << false << QStringLiteral("START/k");
    }
    void aLogOnTheCommandLineKeepsTheSettingsInTheProgramFolder() {
        QFETCH(QStringList, options);
        QFETCH(bool, dataHome);
        QFETCH(QString, programFolder);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        CEnvironmentVariable homeVariable("HOME", home.path().toStdString());
        CEnvironmentVariable dataVariable(
            "XDG_DATA_HOME", dataHome ? QDir(home.path()).filePath("data").toStdString() : "");
        const QString log = MakeLog();
        const QString expected = QString(programFolder)
                                     .replace(QStringLiteral("HOME"), home.path())
                                     .replace(QStringLiteral("START"), m_dir->path());

        std::vector<std::string> arguments;
        for (const QString& option : options) arguments.push_back(option.toStdString());
        arguments.push_back("JR2XYZ.krv");
        CKorvaneApp app(TestPanes);
        QCOMPARE(app.Start(arguments), std::nullopt);
        QCOMPARE(QString::fromStdString(app.Document()->GetPathName()), log);
        QCOMPARE(QString::fromStdString(app.ProgramFolder()), expected);
        QCOMPARE(QDir::currentPath(), expected);
        QVERIFY(app.Frame()->close());
        QCOMPARE(app.ExitInstance(), 0);
        QCOMPARE(COrvProfile(QDir(expected).filePath("Korvane.ini").toStdString())
                     .GetString("Recent File List", "File1", ""),
                 log.toStdString());
        if (expected != m_dir->path()) QVERIFY(!QFile::exists(QString::fromStdString(IniPath())));
    }

    // An option the program does not know ends it before any window, with a word on the
    // terminal.
    void anUnknownOptionEndsStartUp() {
        CKorvaneApp app(TestPanes);
        QCOMPARE(app.Start({"--bogus", "JR2XYZ.krv"}), std::optional<int>(2));
        QCOMPARE(app.Frame(), nullptr);
        QCOMPARE(QDir::currentPath(), m_dir->path());
    }

    void cancellingTheChooserEndsStartUp() {
        WhenShown<COpenChoiceDlg>([](COpenChoiceDlg* chooser) { chooser->reject(); });
        CKorvaneApp app(TestPanes);
        QVERIFY(!app.InitInstance({}));
        QCOMPARE(app.Frame(), nullptr);
    }

    void cancellingTheWelcomeEndsStartUp() {
        WhenShown<COpenChoiceDlg>([](COpenChoiceDlg* chooser) {
            WhenShown<CWelcomeDlg>([](CWelcomeDlg* welcome) { welcome->reject(); });
            chooser->accept();
        });
        CKorvaneApp app(TestPanes);
        QVERIFY(!app.InitInstance({}));
        QCOMPARE(app.Frame(), nullptr);
    }

    void recentFilesAreWrittenAtExitWithoutEmptyEntries() {
        {
            COrvProfile profile(IniPath());
            profile.WriteString("Recent File List", "File1", "/logs/a.krv");
            profile.WriteString("Recent File List", "File3", "/logs/b.krv");
            profile.WriteString("Recent File List", "File2", "");
        }
        WhenShown<COpenChoiceDlg>([](COpenChoiceDlg* chooser) { chooser->reject(); });
        CKorvaneApp app(TestPanes);
        QVERIFY(!app.InitInstance({}));
        QCOMPARE(app.ExitInstance(), 0);
        QCOMPARE(IniText().remove(QLatin1Char('\r')),
                 QStringLiteral("[Recent File List]\nFile1=/logs/a.krv\nFile3=/logs/b.krv\n"));
    }

    // The program's own panes over a log with a few QSOs; with KORVANE_SCREENSHOT_DIR set the
    // window is saved there as main.png.
    void mainWindowShowsTheLogInItsPanes() {
        UseJapaneseDesktop();
        const QString log = MakeLog({{"JA1ABC", "2024-05-01 09:15", "7.050", "SSB"},
                                     {"JH3XYZ", "2024-05-02 21:40", "14.200", "CW"},
                                     {"7K1QQQ", "2024-05-03 12:05", "430.10", "FM"}});
        {
            // The placement is kept in device pixels: 1100 by 760 of the program's own at any
            // scale, so that the whole form shows also at QT_SCALE_FACTOR=2.
            const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
            COrvProfile profile(IniPath());
            profile.WriteInt("Window", "Width", qRound(1100 * scale));
            profile.WriteInt("Window", "Height", qRound(760 * scale));
        }
        const std::uint64_t takenAhead = SqliteKeysTakenAhead();
        CKorvaneApp app(CreateStandardPanes);
        QVERIFY(app.InitInstance({log}));
        CMainFrame* frame = app.Frame();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(app.Document()->RowCount(), 3L);
        QCOMPARE(frame->Panes().loglist->model()->rowCount(), 3);
        // The log's keys were read while the window was built, and the list shows the newest
        // QSO first all the same.
        QCOMPARE(SqliteKeysTakenAhead(), takenAhead + 1);
        const QAbstractItemModel* rows = frame->Panes().loglist->model();
        bool newestFirst = false;
        for (int column = 0; column < rows->columnCount(); ++column)
            newestFirst |= rows->index(0, column).data().toString() == QStringLiteral("7K1QQQ");
        QVERIFY(newestFirst);
        // The whole form shows: its row is at least what it asks for.
        QVERIFY(frame->Splitter()->sizes().value(0) >=
                std::max(CMainFrame::kFormHeight, frame->Panes().form->sizeHint().height()));
        QVERIFY(frame->Panes().loglist->height() > 0 && frame->Panes().results->height() > 0);

        // The form's field hint reaches the message pane, its status the status pane.
        auto* date = frame->Panes().form->findChild<QWidget*>(QStringLiteral("Date"));
        QVERIFY(date != nullptr);
        date->setFocus();
        QTRY_COMPARE(frame->statusBar()->currentMessage(),
                     QString::fromUtf8("↓で現在の日時が入力されます"));
        QMetaObject::invokeMethod(frame->Panes().form, "qsoStatusChanged",
                                  Q_ARG(QString, QStringLiteral("Wkd")));
        QCOMPARE(frame->PaneText(CMainFrame::paneQsoStatus), QStringLiteral("Wkd"));
        const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(frame->grab().save(QDir(folder).filePath(QStringLiteral("main.png"))));
        }
    }

    // The delete runs without returning to the event loop: what the closed question uncovered is
    // still painted while it runs, and the status bar counts down to the end.
    void aDeletePaintsWhatTheQuestionUncovered() {
        const QString log = MakeLog({{"JA1ABC", "2024-05-01 09:15", "7.050", "SSB"},
                                     {"JH3XYZ", "2024-05-02 21:40", "14.200", "CW"},
                                     {"7K1QQQ", "2024-05-03 12:05", "430.10", "FM"}});
        CKorvaneApp app(TestPanes);
        QVERIFY(app.InitInstance({log}));
        CMainFrame* frame = app.Frame();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        auto* list = static_cast<CLoglistView*>(frame->Panes().loglist);
        const auto clickRow = [list](int row, Qt::KeyboardModifiers modifiers) {
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        clickRow(0, Qt::NoModifier);
        clickRow(2, Qt::ControlModifier);
        QVERIFY(frame->GetCommandState(ID_QSO_DELETE).enabled);
        QCoreApplication::processEvents();

        // What the window system sends once the question's box has gone from over the lists:
        // handled before the command returns, so that the uncovered part is painted.
        struct CExposeCounter final : QObject {
            bool running = false;
            int exposed = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Expose && running) ++exposed;
                return false;
            }
        } counter;
        frame->windowHandle()->installEventFilter(&counter);
        QString question;
        WhenShown<QMessageBox>([&question, frame](QMessageBox* box) {
            question = box->text();
            QObject::connect(box, &QObject::destroyed, [frame] {
                QCoreApplication::postEvent(frame->windowHandle(),
                                            new QExposeEvent(QRegion(frame->rect())));
            });
            box->button(QMessageBox::Ok)->click();
        });
        counter.running = true;
        QVERIFY(frame->OnCommand(ID_QSO_DELETE));
        counter.running = false;
        frame->windowHandle()->removeEventFilter(&counter);

        QCOMPARE(question, QString::fromUtf8("削除してもよろしいですか？"));
        QCOMPARE(app.Document()->RowCount(), 1L);
        QCOMPARE(counter.exposed, 1);
        QCOMPARE(frame->statusBar()->currentMessage(), QString::fromUtf8("残り 0"));
    }

    void printerSetupShowsThePlatformsDialog() {
        const QString log = MakeLog();
        CKorvaneApp app(TestPanes);
        QVERIFY(app.InitInstance({log}));
        QVERIFY(app.Frame()->GetCommandState(ID_FILE_PRINT_SETUP).enabled);
        bool shown = false;
        WhenShown<QPageSetupDialog>([&shown](QPageSetupDialog* dialog) {
            shown = true;
            dialog->reject();
        });
        QVERIFY(app.Frame()->OnCommand(ID_FILE_PRINT_SETUP));
        QVERIFY(shown);
        // Printing has the log's rows to print; this log has none.
        QVERIFY(!app.Frame()->GetCommandState(ID_FILE_PRINT).enabled);
        QVERIFY(!app.Frame()->GetCommandState(ID_FILE_PRINT_PREVIEW).enabled);
    }

    void tooSmallAnsweredNoEndsStartUpBeforeTheLog() {
        const QString log = MakeLog();
        {
            COrvProfile profile(IniPath());
            profile.WriteInt("Window", "Width", 500);
            profile.WriteInt("Window", "Height", 400);
        }
        QString question;
        AnswerMessage(&question, QMessageBox::No);
        CKorvaneApp app(TestPanes);
        QVERIFY(!app.InitInstance({log}));
        QVERIFY(question.startsWith(QString::fromUtf8("デスクトップが狭すぎます。(500, 400)\n")));
        QCOMPARE(app.Frame(), nullptr);
        QVERIFY(app.Document()->GetPathName().empty());
    }

    void aLogBehindAPasswordAsksForItAndNoFileKeepsIt() {
        const CGuardedEngine engine;
        const std::string typed =
            "ODBC;Driver=Guarded;Database=" + InDir(QStringLiteral("club.db")).toStdString() +
            ";UID=ja1abc;PWD=" + kGuardedPassword + ";";
        {
            CScriptedUi ui;
            CKorvaneDoc doc;
            QVERIFY(MakeNewLog(doc, ui, m_dir->path().toStdString(), "JA1ABC", typed));
        }
        const QString log = InDir(QStringLiteral("JA1ABC.krv"));
        QString user;
        WhenShown<CPasswordDlg>([&user](CPasswordDlg* dialog) {
            user = dialog->findChild<QLineEdit*>(QStringLiteral("user"))->text();
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(kGuardedPassword));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        CKorvaneApp app(TestPanes);
        QVERIFY(app.InitInstance({log}));
        QCOMPARE(user, QStringLiteral("ja1abc"));
        QCOMPARE(app.Document()->Call(), std::string("JA1ABC"));
        QCOMPARE(engine.given.back(), std::string(kGuardedPassword));
        QVERIFY(app.Frame()->close());
        QCOMPARE(app.ExitInstance(), 0);

        QCOMPARE(QString::fromStdString(app.RecentFileList().Get(0)), log);
        for (const QString& file : {log, QString::fromStdString(IniPath())}) {
            QFile written(file);
            QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(file));
            QVERIFY2(!written.readAll().contains(kGuardedPassword), qPrintable(file));
        }
    }
    // Cancelling the password question of the log picked at start-up goes back to the chooser,
    // which can pick it again; its cancel then ends start-up.
    void aCancelledPasswordAtStartUpGoesBackToTheChooser() {
        const CGuardedEngine engine;
        {
            CScriptedUi ui;
            CKorvaneDoc doc;
            QVERIFY(MakeNewLog(
                doc, ui, m_dir->path().toStdString(), "JA1ABC",
                "ODBC;Driver=Guarded;Database=" + InDir(QStringLiteral("club.db")).toStdString() +
                    ";UID=ja1abc;PWD=" + kGuardedPassword + ";"));
        }
        const QString log = InDir(QStringLiteral("JA1ABC.krv"));
        COrvProfile(IniPath()).WriteString("Recent File List", "File1", log.toStdString());
        int choosers = 0;
        int questions = 0;
        std::function<void()> chooseThenCancel;
        chooseThenCancel = [&] {
            WhenShown<COpenChoiceDlg>([&](COpenChoiceDlg* chooser) {
                if (++choosers == 3) {
                    chooser->reject();
                    return;
                }
                WhenShown<CPasswordDlg>([&](CPasswordDlg* dialog) {
                    ++questions;
                    chooseThenCancel();
                    dialog->reject();
                });
                chooser->accept();  // recent file 1
            });
        };
        chooseThenCancel();
        CKorvaneApp app(TestPanes);
        QVERIFY(!app.InitInstance({}));
        QCOMPARE(choosers, 3);
        QCOMPARE(questions, 2);
        QCOMPARE(app.Frame(), nullptr);
    }
};

QTEST_MAIN(KorvaneAppTest)
#include "KorvaneAppTest.moc"
