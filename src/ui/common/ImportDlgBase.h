#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "import/ImportRun.h"

class CDatabase;
class CDialogUnits;
class CReportList;
class QLabel;
class QProgressBar;
class QPushButton;

// What the import dialogs share (Turbo Hamlog files, Turbo Hamlog text, text QSOs, CODE.TXT):
// the controls of a run (list, progress bar, the two counters, 中断, 完了, ｷｬﾝｾﾙ), switching the
// controls between idle and importing, the import loop that keeps the window painting and
// answering 中断 and ｷｬﾝｾﾙ while rows go in, the abort question and what an abort does to the
// document's transaction. The document shows every import dialog inside one transaction
// (CKorvaneDoc::RunImportFrame): 完了 commits it, anything else rolls it back.
//
// A dialog derives from it, places the shared controls beside its own (they are created here,
// as children of the dialog), fills List() with a model of its rows, and runs its engine from
// its 取り込み button through RunImport, handing the engine the progress function and the abort
// flag it is given:
//
//     const ImportEnd end = RunImport([&](const CImportRun::ProgressFn& progress,
//                                         const bool* abort) {
//         return CCodeImport(database).Run(rows, options, progress, abort).imported;
//     });
class CImportDlgBase : public QDialog {
    Q_OBJECT

public:
    enum class ImportState { idle, importing };
    // How a run ended: every row done; stopped by 中断 (the transaction rolled back and begun
    // again); stopped by a failure (shown; the rows before it stay in the transaction); the
    // program's event loop ending meanwhile (rolled back and begun again, the dialog cancelled).
    enum class ImportEnd { done, aborted, failed, quit };
    // The work of one run: adds the rows, calling progress before each and stopping once *abort
    // is set; answers the rows it added. Failures are thrown (CException and its kinds).
    using ImportWork =
        std::function<int(const CImportRun::ProgressFn& progress, const bool* abort)>;

    static constexpr const char kAbortQuestion[] = "中断してもよろしいですか？";

    // database: the document's connection, whose transaction an abort rolls back (nullptr: none).
    explicit CImportDlgBase(CDatabase* database, QWidget* parent = nullptr);
    ~CImportDlgBase() override;

    // Every direct child of the dialog but ｷｬﾝｾﾙ: the progress bar, the counters and 中断 are
    // enabled while importing and disabled while idle, every other child (labels and group
    // frames included) the other way round.
    void EnableImportControls(ImportState state);

    // Runs one import: counters to 0, the abort flag cleared, the controls switched to importing
    // and the focus on 中断; then the work, with a progress function that shows the row and the
    // count and handles the window's waiting events; then the controls back to idle. A failure
    // is shown in a message box with its message.
    ImportEnd RunImport(const ImportWork& work);

    bool IsImporting() const { return m_importing; }
    bool IsAbortSet() const { return m_abort; }
    // The progress last reported by the run (the counters show it within kShowEveryMs).
    const CImportProgress& Progressed() const { return m_shown; }

    // 中断: asks "中断してもよろしいですか？" (Yes the default); Yes sets the abort flag, which
    // the run sees before its next row.
    void Abort();
    // ｷｬﾝｾﾙ, Escape and the close box: the abort question while importing, else cancel. While
    // the program quits during a run: the abort without a question, and cancel.
    void reject() override;

    // The open-file chooser of a 参照 button: an existing file, starting at startPath, with the
    // default suffix and the filters in the form "text|pattern|text|pattern||" (patterns match
    // either case). Answers the chosen full path, nothing when cancelled.
    std::optional<QString> ChooseImportFile(const QString& startPath, const QString& defaultSuffix,
                                            const QString& filters);
    // The same starting where the file named lies (or would), else at home.
    std::optional<QString> ChooseImportFileNear(const QString& named, const QString& defaultSuffix,
                                                const QString& filters);
    // "ﾃｷｽﾄﾌｧｲﾙ *.TXT|*.TXT|..." as a file dialog's filters.
    static QString FileDialogFilters(const QString& filters);

    // Before an import that makes a table of its own touches the one named: refuses a log's
    // table, and asks before the rows of another table are dropped (No the default).
    static bool MayImportInto(CDatabase& database, const std::string& table,
                              const std::string& logTable, bool replaces);

    // The bottom of the 235 × 285 import dialogs: the progress bar from x, that wide, the two
    // counters with "/" between them at y 238, and 完了 and ｷｬﾝｾﾙ along the foot.
    void PlaceCountersAndEndButtons(const CDialogUnits& units, int progressX, int progressWidth);

    // The progress bar runs from 0 to rows (the number of rows loaded).
    void SetProgressRange(int rows);

    CReportList* List() const { return m_list; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* ExaminedCount() const { return m_examined; }  // the row being examined
    QLabel* ImportedCount() const { return m_imported; }  // rows added
    QPushButton* AbortButton() const { return m_abortButton; }
    QPushButton* DoneButton() const { return m_done; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How often the counters and the bar are brought up to date during a run.
    static constexpr qint64 kShowEveryMs = 20;

    void ShowProgress(const CImportProgress& progress);
    // The last progress reported into the counters and the bar; the examined counter counts
    // the rows gone past, and once the run has gone through every row (finished), that one too.
    void ShowCounters(bool finished = false);
    void RestartTransaction();

    CDatabase* m_database;
    CReportList* m_list;
    QProgressBar* m_progress;
    QLabel* m_examined;
    QLabel* m_imported;
    QPushButton* m_abortButton;
    QPushButton* m_done;
    QPushButton* m_cancel;
    bool m_importing = false;
    bool m_abort = false;
    bool m_quitting = false;     // the program's event loop was told to end during the run
    CImportProgress m_shown;     // the last progress reported
    int m_rowsReached = 0;       // the rows the run has reported, the one it is on included
    QElapsedTimer m_sinceShown;  // since the counters were last shown
};
