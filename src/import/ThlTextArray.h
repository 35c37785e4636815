#pragma once

#include <string>
#include <string_view>
#include <vector>

class CQsoRecord;

// One line of a Turbo Hamlog text export, its five fixed columns trimmed and in UTF-8.
struct CThlTextRow {
    std::string Call;
    std::string Name;
    std::string Code;
    std::string Qth;
    std::string Rem2;

    // What a row of the table made from the file holds: the record Reset, then [CALL], [NAME],
    // [CODE], [QTH] and [REM2] from the row.
    void FillRecord(CQsoRecord& record) const;

    bool operator==(const CThlTextRow& other) const = default;
};

// The rows of a Turbo Hamlog text export: CP932 text whose first line is never read, every
// later line ended by CR, LF or CR LF cut into five columns at fixed CP932 byte positions
// (Call 0-5, Name 6-17, Code 18-23, Qth 24-51, Rem2 52-105). Text after the last line break is
// not a line.
class CThlTextArray {
public:
    static constexpr int kColumnCount = 5;

    // Replaces the rows with those of the file. With apostropheLinesOnly, only lines beginning
    // with "'" are rows, without that byte; otherwise every line is, empty ones too. Any failure
    // throws CThlException and leaves the rows as they were: a file that cannot be read or
    // memory that runs out (with their own messages), a file without any line feed (so without
    // a line to read), a file of more lines than any export holds.
    void Load(const std::string& path, bool apostropheLinesOnly);

    // One counted line (CP932, without its line end and without the apostrophe) into a row.
    static CThlTextRow ParseLine(std::string_view cp932Line);

    int GetSize() const { return static_cast<int>(m_rows.size()); }
    const std::vector<CThlTextRow>& GetRows() const { return m_rows; }
    // The row; CThlException "ﾚｺｰﾄﾞ番号が不正です" outside the rows.
    const CThlTextRow& GetAt(int row) const;

    // The text of a list cell (columns Call, Name, Code, QTH, Rem2); empty outside the rows.
    std::string GetCellText(int row, int column) const;
    static const char* GetColumnTitle(int column);
    // In characters.
    static int GetColumnWidth(int column);

private:
    std::vector<CThlTextRow> m_rows;
};
