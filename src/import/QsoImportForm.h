#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "import/QsoImport.h"
#include "import/QsoTextArray.h"
#include "import/ThlFile.h"
#include "util/OrvDateTime.h"

// The two QSO import dialogs without their windows (Turbo Hamlog files, text QSO files): the
// values they open with, reading the named file with the message its window shows, the list's
// cells and dates, and the items the import examines.
class CQsoImportForm {
public:
    static constexpr char kEmptyFileNameMessage[] = "ﾌｧｲﾙ名を指定してください";
    static constexpr char kDateFrom[] = "1900-1-1 00:00";
    static constexpr int kColumnCount = CQsoTextArray::kColumnCount;

    virtual ~CQsoImportForm() = default;

    // The end of the date range the dialog opens with.
    virtual std::string DateToDefault(const COrvDateTime& now) const = 0;
    // On when the log holds a QSO.
    static bool DuplicateCheckDefault(long logRows) { return logRows > 0; }

    // Reads the named file. An empty name is refused with kEmptyFileNameMessage; any other
    // failure gets its message. Answers whether the list is to show the rows now held (the rows
    // of the file, or those held before when the file could not be read at all); false leaves
    // the list and its counts as they were. The message, if any, is Message().
    bool Load(std::string_view path);
    // What the last Load has for the operator to read; empty when the file was read whole.
    const std::string& Message() const { return m_message; }

    virtual int ItemCount() const = 0;
    // The cell of the list, columns as CQsoTextArray's; empty outside the items.
    virtual std::string CellText(int item, int column) const = 0;
    // The date the date selection compares; status invalid when the item has none.
    virtual COrvDateTime DateOf(int item) const = 0;
    // The items for CQsoImport: every selected one that holds a QSO. None here: only a form
    // whose Import is this base's needs them.
    virtual CQsoImportItems ImportItems(std::function<bool(int item)> isSelected);
    // 取り込み: the selected items into the log's QSO table named table, through its log
    // recordset; answers the rows added. Throws what the engine throws, after the rows added
    // before the failure.
    virtual int Import(CKorvaneSet& log, const std::string& table,
                       std::function<bool(int item)> isSelected, bool duplicateCheck,
                       const CImportRun::ProgressFn& progress, const bool* abort);

    static const char* ColumnTitle(int column) { return CQsoTextArray::GetColumnTitle(column); }
    static int ColumnWidth(int column) { return CQsoTextArray::GetColumnWidth(column); }

protected:
    // Throws the reader's exceptions; what the operator is to read of a file read in part goes
    // into m_message.
    virtual bool Read(const std::string& path) = 0;

    std::string m_message;
};

// A Turbo Hamlog .DBS/.DBR pair, its records as the items, deleted ones included.
class CThlImportForm final : public CQsoImportForm {
public:
    static constexpr char kBrowseFilters[] = "ﾊﾑﾛｸﾞﾃﾞｰﾀ *.DBS|*.DBS|すべてのﾌｧｲﾙ *.*|*.*||";
    static constexpr char kDefaultSuffix[] = "DBS";

    // Today, 00:00: the day's own QSOs lie after the range.
    std::string DateToDefault(const COrvDateTime& now) const override;

    int ItemCount() const override { return m_file.GetRecordCount(); }
    std::string CellText(int item, int column) const override;
    COrvDateTime DateOf(int item) const override;
    CQsoImportItems ImportItems(std::function<bool(int item)> isSelected) override;

    // "%Y-%m-%d"; empty before a file is read.
    std::string UpdateDateText() const;
    const CThlFile& File() const { return m_file; }

protected:
    bool Read(const std::string& path) override;

private:
    CThlFile m_file;
    CQsoRecord m_record;  // the record being imported
};

// A text QSO file, its lines as the items; the numbers the import gives go into the rows.
class CQsoTextImportForm final : public CQsoImportForm {
public:
    static constexpr char kBrowseFilters[] = "ﾃｷｽﾄﾃﾞｰﾀ *.TXT|*.TXT|すべてのﾌｧｲﾙ *.*|*.*||";
    static constexpr char kDefaultSuffix[] = "TXT";

    // This minute.
    std::string DateToDefault(const COrvDateTime& now) const override;

    int ItemCount() const override { return m_rows.GetSize(); }
    std::string CellText(int item, int column) const override;
    COrvDateTime DateOf(int item) const override;
    CQsoImportItems ImportItems(std::function<bool(int item)> isSelected) override;

    // Item 0 holds field names and is never imported.
    void SetFirstLineHoldsNames(bool on) { m_firstLineHoldsNames = on; }
    const CQsoTextArray& Rows() const { return m_rows; }

protected:
    bool Read(const std::string& path) override;

private:
    CQsoTextArray m_rows;
    bool m_firstLineHoldsNames = true;
};
