#pragma once

// The real program, with its own panes and its Qt UI services (so its own dialogs and message
// boxes), started on a log of a few QSOs made in a fresh folder: for the widget tests that reach
// a dialog the way the operator does.

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/common/QtUiServices.h"
#include "ui/views/LoglistView.h"
#include "util/OrvProfile.h"

class CProgramOnLog {
public:
    // Log JA1ABC with these QSOs, opened by the program from its command line.
    explicit CProgramOnLog(const std::vector<CQsoRecord>& qsos) {
        // The desktop the program sets up when it starts: its face and Qt's own Japanese texts
        // (はい, いいえ in its questions, the file choosers' captions).
        UseJapaneseDesktop();
        if (!m_cwd.Entered()) return;
        {
            // 1000 by 740 of the program's own pixels at any scale: "Korvane.ini" keeps device
            // pixels.
            const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
            COrvProfile profile("Korvane.ini");
            profile.WriteInt("Window", "Width", qRound(1000 * scale));
            profile.WriteInt("Window", "Height", qRound(740 * scale));
        }
        {
            CScriptedUi ui;
            CKorvaneDoc doc;
            if (!MakeNewLog(doc, ui, m_dir.Path())) return;
            for (CQsoRecord qso : qsos)
                if (doc.StoreQso(qso) != 0) return;
        }
        m_app = std::make_unique<CKorvaneApp>(CreateStandardPanes);
        if (!m_app->InitInstance({QString::fromStdString(m_dir.File("JA1ABC.krv"))})) return;
        m_started = QTest::qWaitForWindowActive(Frame());
    }
    ~CProgramOnLog() {
        m_app.reset();
        m_cwd.Restore();
    }
    CProgramOnLog(const CProgramOnLog&) = delete;
    CProgramOnLog& operator=(const CProgramOnLog&) = delete;

    bool Started() const { return m_started; }
    const std::string& Folder() const { return m_dir.Path(); }
    CMainFrame* Frame() const { return m_app->Frame(); }
    CKorvaneDoc& Doc() const { return *m_app->Document(); }
    CQtUiServices& Ui() const { return m_app->Ui(); }
    QWidget* Form() const { return Frame()->Panes().form; }
    QLineEdit* Field(const char* name) const {
        return Form()->findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    // Search box n, 1 to 5.
    QPushButton* SearchBox(int n) const {
        return Form()->findChild<QPushButton*>(QStringLiteral("Search%1").arg(n));
    }

    // The texts of one column of a list pane, top to bottom (column 1 is Call).
    static QStringList Column(CQsoListViewBase* pane, int column) {
        QStringList texts;
        for (int row = 0; row < pane->Model().rowCount(); ++row)
            texts << pane->Model().CellText(row, column);
        return texts;
    }
    QStringList ResultCalls() const { return Column(Frame()->Panes().results, 1); }
    QStringList LogCalls() const { return Column(Frame()->Panes().loglist, 1); }

private:
    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
    std::unique_ptr<CKorvaneApp> m_app;
    bool m_started = false;
};

// A QSO of the fixtures: a call sign, a day of May 2024 at noon, a mode, on 7 MHz.
inline CQsoRecord MakeTestQso(const std::string& call, int day, const std::string& mode) {
    CQsoRecord qso;
    qso.CALL = call;
    qso.DATE = COrvDateTime(2024, 5, day, 12, 0, 0);
    qso.FREQ = "7.050";
    qso.MODE = mode;
    return qso;
}
