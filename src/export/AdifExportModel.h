#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/LogExport.h"
#include "toolkit/docview/DialogModel.h"
#include "util/OrvDateTime.h"

class CDatabase;
class CKorvaneSet;

// The data of the ADIF export dialog and the rules of its buttons, without a window: which QSOs
// (the whole log, the rows selected in the log list, a date range), the file, and the run.
class CAdifExportModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "AdifExport";
    const char* Name() const override { return kName; }

    enum Choice { wholeLog, selectedRows, dateRange };

    static constexpr char kDateFrom[] = "1900-1-1 00:00";
    static constexpr char kDefaultSuffix[] = "adi";
    static constexpr char kFileFilter[] = "ADIF ﾌｧｲﾙ (*.adi)";
    static constexpr char kEveryFileFilter[] = "すべてのﾌｧｲﾙ (*)";
    static constexpr char kEmptyFileNameMessage[] = "ﾌｧｲﾙ名を指定してください";
    static constexpr char kNoSelectionMessage[] = "ﾛｸﾞ一覧で QSO が選択されていません｡";
    static constexpr char kReplaceQuestion[] = "%s は既にあります｡\n上書きしますか？";
    static constexpr char kDoneMessage[] = "%i 件の QSO を %s に書き出しました｡";

    // database and log: the document's connection and log recordset, whose positions the log
    // list's selection names (1-based, ascending); call names the QSO table; now gives the date
    // range's default end; fileName is the file the dialog starts with.
    CAdifExportModel(CDatabase& database, CKorvaneSet& log, std::string call,
                     std::vector<long> selectedPositions, const COrvDateTime& now,
                     std::string fileName);

    // The end of the date range the dialog opens with: the next day at 00:00, so that the
    // range takes today's QSOs.
    static std::string DateToDefault(const COrvDateTime& now);

    // The rows of the log, and those selected in the log list; the selection is offered only
    // when there is one.
    long LogRowCount() const;
    long SelectedCount() const { return static_cast<long>(m_selected.size()); }
    bool OffersSelection() const { return !m_selected.empty(); }

    // The save chooser of 参照: it starts at the file named, with the suffix .adi.
    FileDialogRequest BrowseRequest() const;
    // The file the save chooser answered: the chooser itself asked before replacing it.
    void TakeChosenFile(std::string path);

    // What stops an export before it begins, in the words shown to the operator; nothing when
    // it may run.
    std::optional<std::string> Refusal() const;
    // The question to ask before the file named is replaced; nothing when there is none there,
    // or the save chooser asked already.
    std::optional<std::string> ReplaceQuestion() const;

    // How many QSOs the export will write, for the progress bar.
    long ExpectedCount() const;
    // Exports as chosen: progress before every QSO (and while the selected rows are looked up),
    // stopped by *abort. Throws COrvException for a file that cannot be written and CDBException
    // for a database failure; the file at the path is then as it was.
    CLogExportResult Run(const CImportRun::ProgressFn& progress, const bool* abort);
    // What the dialog says after a run that went to its end.
    std::string DoneMessage(const CLogExportResult& result) const;

    Choice choice = wholeLog;
    std::string dateFrom;
    std::string dateTo;
    std::string fileName;

private:
    CLogExportScope Scope() const;

    CDatabase& m_database;
    CKorvaneSet& m_log;
    std::string m_call;
    std::vector<long> m_selected;
    std::string m_chosenFile;  // the save chooser's answer, replacing it already agreed to
};
