#pragma once

#include <string>
#include <vector>

#include "import/AdifImport.h"
#include "import/QsoImportForm.h"

// The ADIF import dialog without its window: an .adi or .adx file read into rows, each record a
// QSO of the list or refused with its reason, and 取り込み through CAdifImport with the
// duplicate window the operator set.
class CAdifImportForm final : public CQsoImportForm {
public:
    // bandOf: the band of a frequency text for the duplicate check (the log's bands table).
    explicit CAdifImportForm(QsoBandOf bandOf) : m_bandOf(bandOf) {}

    static constexpr char kBrowseFilters[] =
        "ADIF ﾌｧｲﾙ *.ADI;*.ADIF;*.ADX|*.ADI;*.ADIF;*.ADX|すべてのﾌｧｲﾙ *.*|*.*||";
    static constexpr char kDefaultSuffix[] = "adi";
    static constexpr char kNoRecordsMessage[] = "%s にはQSOのﾚｺｰﾄﾞがありません｡";

    // This minute.
    std::string DateToDefault(const COrvDateTime& now) const override;

    int ItemCount() const override { return static_cast<int>(m_rows.size()); }
    // Columns as the log list has them (His: HIS, the report sent); the No. of a record that is
    // no QSO carries "*" and its Rem1 says why.
    std::string CellText(int item, int column) const override;
    COrvDateTime DateOf(int item) const override;
    int Import(CKorvaneSet& log, const std::string& table, std::function<bool(int item)> isSelected,
               bool duplicateCheck, const CImportRun::ProgressFn& progress,
               const bool* abort) override;

    // Minutes either side of a QSO's time in which the log's QSO of the same call sign is the
    // same QSO; CAdifImport::Run holds it to 0 ... CAdifImport::kLargestWindowMinutes.
    void SetWindowMinutes(int minutes);
    int WindowMinutes() const { return m_windowMinutes; }

    // How the modes go into the log: ADIF's names or the designators. The rows read already
    // change with it, so that the list shows what 取り込み writes.
    void SetModeSpelling(ModeSpelling spelling);
    ModeSpelling GetModeSpelling() const { return m_spelling; }

    // 取り込み adds the records as QSOs, or merges them as confirmations into the log's QSOs
    // (CAdifMerge), with the same window.
    enum class Action { add, merge };
    void SetAction(Action action) { m_action = action; }
    Action GetAction() const { return m_action; }
    // After a merge: the confirmations no QSO matched added as new QSOs, with the duplicate
    // check; the result of that addition becomes LastResult(), and the merge's counts stay in
    // LastMerge(). Answers the QSOs added.
    int AddUnmatched(CKorvaneSet& log, const std::string& table,
                     const CImportRun::ProgressFn& progress, const bool* abort);
    const CAdifImportResult& LastMerge() const { return m_merge; }

    // The records read that are no QSO.
    int RefusedCount() const { return m_refused; }
    const std::vector<CAdifImportRow>& Rows() const { return m_rows; }
    // What the last 取り込み did, also when it failed part way.
    const CAdifImportResult& LastResult() const { return m_result; }

protected:
    // Problems and refusals name the file by its name without its folder.
    bool Read(const std::string& path) override;

private:
    QsoBandOf m_bandOf;
    ModeSpelling m_spelling = ModeSpelling::designator;
    std::vector<CAdifImportRow> m_rows;
    int m_refused = 0;
    int m_windowMinutes = CAdifImport::kDefaultWindowMinutes;
    Action m_action = Action::add;
    CAdifImportResult m_result;
    CAdifImportResult m_merge;
};
