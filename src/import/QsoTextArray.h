#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/QsoRecord.h"

// The text of a record in columns 1 to 15 of a QSO list (Call, Name, Code, QTH, Date, His and
// My or My and His, Freq, Mode, Q, S, R, Rem1, Rem2, G.L.); empty for any other column, the row
// number of column 0 being the list's own. The date reads "%y-%m-%d %H:%M", nothing for one
// that could not be read. hisFirst puts HIS in column 6 and MY in 7, else MY comes first.
std::string QsoCellText(const CQsoRecord& record, int column, bool hisFirst);

// The QSOs of a text QSO file: CP932 text (or its PVRO-compressed form), one QSO per line, the
// 17 columns of the QSO table separated by TABs in table order NO, CALL, PTBL, CODE, GL, FREQ,
// MODE, NAME, QSL, SEND, RCV, DATE, HIS, MY, QTH, REM1, REM2; the last field takes the rest of
// the line, TABs included. Every line is a row, a first line of field names too: passing over
// it is the import's business (FirstImportRow).
class CQsoTextArray {
public:
    static constexpr int kFieldCount = 17;
    static constexpr int kColumnCount = 16;  // columns of the list
    // The longest text a QSO column keeps, in CP932 bytes.
    static constexpr std::size_t kTextBytes = 255;

    // Replaces the rows with those of the file, all of them or none. A file that cannot be read
    // or memory that runs out answers its message for the operator, the rows as they were; else
    // the answer is empty. A line with fewer than 16 TABs throws COrvException
    // "%i 行目が不正です｡" with its 1-based number, and a corrupt compressed file or one of too
    // many lines COrvException with their messages; the rows stay as they were then too.
    std::string Load(const std::string& path);

    // One line as the file holds it (CP932, without its line end) into a record: each field
    // trimmed of white space, texts cut to kTextBytes, NO read as a leading whole number (0
    // without one), DATE as a date and time (0.0 with status invalid when it cannot be read).
    // lineNumber only names the line in the message of a line with too few TABs.
    static CQsoRecord ParseLine(std::string_view cp932Line, int lineNumber);

    // The first row an import adds: row 0 holds field names when the operator says so.
    static int FirstImportRow(bool firstLineHoldsNames) { return firstLineHoldsNames ? 1 : 0; }

    int GetSize() const { return static_cast<int>(m_rows.size()); }
    const std::vector<CQsoRecord>& GetRows() const { return m_rows; }
    // The row, to be imported and given its number; COrvException "ﾚｺｰﾄﾞ番号が不正です"
    // outside the rows.
    CQsoRecord& GetAt(int row);
    const CQsoRecord& GetAt(int row) const;

    // The text of a list cell, columns No., Call, Name, Code, QTH, Date, His, My, Freq, Mode,
    // Q, S, R, Rem1, Rem2, G.L.; empty outside the rows.
    std::string GetCellText(int row, int column) const;
    static const char* GetColumnTitle(int column);
    // In characters.
    static int GetColumnWidth(int column);

private:
    std::vector<CQsoRecord> m_rows;
};
