#pragma once

// The program as the operator meets it, for the widget tests of its dialogs: a new log JA1ABC
// in a fresh program folder, opened by the application with its real panes and its real UI
// services (the Qt message boxes and the registered dialogs), and the menu commands of its main
// window.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"
#include "ui/common/JapaneseDesktop.h"
#include "util/OrvProfile.h"

class CLogWindow {
public:
    // The main window width × height of the program's own pixels, placed so by "Korvane.ini",
    // which keeps device pixels: the same window at any scale (QT_SCALE_FACTOR).
    // profileSetUp writes what else the program finds in "Korvane.ini" when it starts.
    explicit CLogWindow(int width = 1000, int height = 740,
                        const std::function<void(COrvProfile&)>& profileSetUp = {})
        : m_cwd(m_dir.Path()) {
        UseJapaneseDesktop();
        if (!m_cwd.Entered()) return;
        {
            const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
            COrvProfile profile("Korvane.ini");
            profile.WriteInt("Window", "Width", qRound(width * scale));
            profile.WriteInt("Window", "Height", qRound(height * scale));
            if (profileSetUp) profileSetUp(profile);
        }
        {
            CScriptedUi ui;  // only while the log is made
            CKorvaneDoc doc;
            if (!MakeNewLog(doc, ui, m_dir.Path())) return;
        }
        m_app = std::make_unique<CKorvaneApp>(CreateStandardPanes);
        if (!m_app->InitInstance({QString::fromStdString(LogPath())})) return;
        ready = QTest::qWaitForWindowActive(Frame());
    }
    ~CLogWindow() {
        m_app.reset();
        m_cwd.Restore();
    }
    CLogWindow(const CLogWindow&) = delete;
    CLogWindow& operator=(const CLogWindow&) = delete;

    std::string LogPath() const { return m_dir.File("JA1ABC.krv"); }
    CMainFrame* Frame() const { return m_app->Frame(); }
    CKorvaneApp& App() const { return *m_app; }
    CKorvaneDoc& Doc() const { return *m_app->Document(); }
    QWidget* Form() const { return Frame()->Panes().form; }
    QLineEdit* Field(const char* name) const {
        return Form()->findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    QListWidget* List(int control) const {
        return Form()->findChild<QListWidget*>(QStringLiteral("List%1").arg(control));
    }
    QStringList Items(int control) const {
        QStringList items;
        for (int i = 0; i < List(control)->count(); ++i) items << List(control)->item(i)->text();
        return items;
    }
    QStringList History(CKorvaneDoc::HistoryIndex index) const {
        QStringList entries;
        for (const std::string& entry : Doc().History(index))
            entries << QString::fromStdString(entry);
        return entries;
    }

    // The action of a command as a menu of the menu bar offers it; nullptr when none does.
    QAction* MenuAction(int command) const { return MenuAction(Frame(), command); }
    // Chooses the command in its menu, as a click on the item does: the menus are brought up to
    // date as before they open, and the item must be enabled. A dialog it opens runs inside.
    bool ChooseMenuCommand(int command) { return ChooseMenuCommand(Frame(), command); }

    // The same for the main window of any program a test runs.
    static QAction* MenuAction(CMainFrame* frame, int command) {
        QAction* action = frame->Action(command);
        if (!action) return nullptr;
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu() && InMenu(top->menu(), action)) return action;
        return nullptr;
    }
    static bool ChooseMenuCommand(CMainFrame* frame, int command) {
        QAction* action = MenuAction(frame, command);
        if (!action) return false;
        frame->OnMenuAboutToOpen();
        if (!action->isEnabled()) return false;
        action->trigger();
        // A desktop gives the window back its activation once a dialog closes; the offscreen
        // platform leaves that to the window.
        if (!QApplication::activeModalWidget() && !frame->isActiveWindow()) {
            frame->activateWindow();
            return QTest::qWaitForWindowActive(frame);
        }
        return true;
    }

    // Types the characters into the widget one by one, as key presses with their text (also
    // those QTest::keyClicks cannot name, such as kana).
    static void TypeText(QWidget* widget, const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    bool ready = false;

private:
    static bool InMenu(const QMenu* menu, const QAction* action) {
        for (QAction* item : menu->actions()) {
            if (item == action) return true;
            if (item->menu() && InMenu(item->menu(), action)) return true;
        }
        return false;
    }

    CTempDir m_dir;
    CWorkingDir m_cwd;
    std::unique_ptr<CKorvaneApp> m_app;
};
