#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codes/CodeSet.h"

// The JCC/JCG code list CODE.TXT: CP932 text (or its PVRO-compressed form), one code per line,
// ten TAB-separated fields CODE, AREA, TYPE, KEN, SI, TYOU, YOMI, DEL, POSE, POSN. Every line
// is a row, a header line and empty lines included; which rows are imported is the import's
// business.
class CCodeFile {
public:
    static constexpr int kFieldCount = 10;
    static constexpr int kColumnCount = 10;  // columns of the preview

    // Reads the file and parses every line in file order. A file that cannot be read throws
    // CFileException (or CMemoryException, or COrvException for a corrupt compressed file) and
    // leaves the rows as they were. A line with too few fields throws COrvException
    // "%i 行目が不正です｡" with its 1-based number; the rows of the lines before it stay loaded
    // and nothing of the failing line does.
    void Load(const std::string& path);

    // One line as the file holds it (CP932, without its line end) into a row; lineNumber is
    // 1-based and only names the line in the message of a line with fewer than nine TABs.
    static CCodeRow ParseLine(std::string_view cp932Line, int lineNumber);

    const std::vector<CCodeRow>& GetRows() const { return m_rows; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    void Clear() { m_rows.clear(); }

    // The text of a preview cell: AREA as "%i", POSE and POSN as "%.5lf" and empty when 0, the
    // texts as they are; a row or column out of range gives an empty text.
    std::string GetCellText(int row, int column) const;
    // The preview's column titles and widths in characters.
    static const char* GetColumnTitle(int column);
    static int GetColumnWidth(int column);

private:
    std::vector<CCodeRow> m_rows;
};
