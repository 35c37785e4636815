#include "export/AdifExportModel.h"

#include <filesystem>
#include <system_error>

#include "import/AdifWriter.h"
#include "store/KorvaneSet.h"
#include "util/OrvPath.h"
#include "util/OrvString.h"

namespace {

// The file as the messages name it: a name typed without a folder is in the program's folder;
// without a current folder, the name as typed.
std::string FullPath(const std::string& name) {
    std::string full = OrvGetFullPath(name);
    return full.empty() ? name : full;
}

}  // namespace

CAdifExportModel::CAdifExportModel(CDatabase& database, CKorvaneSet& log, std::string call,
                                   std::vector<long> selectedPositions, const COrvDateTime& now,
                                   std::string file)
    : dateFrom(kDateFrom),
      dateTo(DateToDefault(now)),
      fileName(std::move(file)),
      m_database(database),
      m_log(log),
      m_call(std::move(call)),
      m_selected(std::move(selectedPositions)) {}

std::string CAdifExportModel::DateToDefault(const COrvDateTime& now) {
    const COrvDateTime today(now.GetYear(), now.GetMonth(), now.GetDay());
    return COrvDateTime(today.GetDays() + 1.0).Format("%Y-%m-%d 00:00");
}

long CAdifExportModel::LogRowCount() const { return m_log.IsOpen() ? m_log.CountRows() : 0; }

FileDialogRequest CAdifExportModel::BrowseRequest() const {
    FileDialogRequest request;
    request.title = "ADIF ﾌｧｲﾙへのｴｸｽﾎﾟｰﾄ";
    request.initialPath = fileName;
    request.defaultSuffix = kDefaultSuffix;
    request.filters = {kFileFilter, kEveryFileFilter};
    return request;
}

void CAdifExportModel::TakeChosenFile(std::string path) {
    fileName = path;
    m_chosenFile = std::move(path);
}

std::optional<std::string> CAdifExportModel::Refusal() const {
    if (fileName.empty()) return std::string(kEmptyFileNameMessage);
    if (choice == selectedRows && !OffersSelection()) return std::string(kNoSelectionMessage);
    if (choice == dateRange) {
        const CImportDateRange range = CImportDateRange::Parse(dateFrom, dateTo);
        if (range.Refusal()) return range.Refusal();
    }
    return std::nullopt;
}

std::optional<std::string> CAdifExportModel::ReplaceQuestion() const {
    if (fileName == m_chosenFile) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::exists(fileName, error)) return std::nullopt;
    return OrvFormat(kReplaceQuestion, FullPath(fileName));
}

CLogExportScope CAdifExportModel::Scope() const {
    if (choice == dateRange)
        return CLogExportScope::Dates(CImportDateRange::Parse(dateFrom, dateTo));
    return CLogExportScope::WholeLog();
}

long CAdifExportModel::ExpectedCount() const {
    if (choice == selectedRows) return SelectedCount();
    return CountLogExport(m_database, m_call, Scope());
}

CLogExportResult CAdifExportModel::Run(const CImportRun::ProgressFn& progress, const bool* abort) {
    CImportRun run(progress, abort);
    const CLogExportScope scope =
        choice == selectedRows ? SelectedRowsScope(m_log, m_selected, run) : Scope();
    if (run.Aborted()) return {0, true};
    return ExportLog(m_database, m_call, scope, fileName, run, AdifTimestampNow());
}

std::string CAdifExportModel::DoneMessage(const CLogExportResult& result) const {
    return OrvFormat(kDoneMessage, result.written, FullPath(fileName));
}
