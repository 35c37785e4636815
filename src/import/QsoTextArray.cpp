#include "import/QsoTextArray.h"

#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "import/ImportText.h"
#include "store/ExtRecordset.h"
#include "util/Exception.h"
#include "util/OrvBuffer.h"
#include "util/OrvException.h"
#include "util/OrvLineArray.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

constexpr char kTab = '\t';

struct CListColumn {
    const char* title;
    int width;  // characters
};

constexpr std::array<CListColumn, CQsoTextArray::kColumnCount> kListColumns{{
    {"No.", 6},
    {"Call", 8},
    {"Name", 12},
    {"Code", 6},
    {"QTH", 28},
    {"Date", 14},
    {"His", 3},
    {"My", 3},
    {"Freq", 8},
    {"Mode", 4},
    {"Q", 1},
    {"S", 1},
    {"R", 1},
    {"Rem1", 54},
    {"Rem2", 54},
    {"G.L.", 6},
}};

// Line i of the array with all its bytes. An entry of the line array ends at the first zero
// byte, which cuts a line holding a NUL short; its real end lies before the next line's start,
// where loading wrote a zero over the line end's first byte and left the LF of a CR LF.
std::string_view WholeLine(const COrvLineArray& lines, int i, const COrvBuffer& buffer) {
    const char* start = lines[i];
    const char* end;
    if (i + 1 < lines.GetSize()) {
        const char* next = lines[i + 1];
        end = next - (next[-1] == '\n' ? 2 : 1);
    } else {
        // The last line runs to the end of the data, or to a line end there. A NUL at the very
        // end that was no line end is dropped with the field's other NULs anyway.
        end = reinterpret_cast<const char*>(buffer.GetData()) + buffer.GetLength();
        if (end - start >= 2 && end[-1] == '\n' && end[-2] == '\0')
            end -= 2;
        else if (end > start && end[-1] == '\0')
            end -= 1;
    }
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

}  // namespace

CQsoRecord CQsoTextArray::ParseLine(std::string_view cp932Line, int lineNumber) {
    std::array<std::string_view, kFieldCount> fields;
    std::string_view rest = cp932Line;
    for (std::size_t f = 0; f + 1 < kFieldCount; ++f) {
        const std::size_t tab = rest.find(kTab);
        if (tab == std::string_view::npos) throw COrvException("%i 行目が不正です｡", lineNumber);
        fields[f] = rest.substr(0, tab);
        rest.remove_prefix(tab + 1);
    }
    fields[kFieldCount - 1] = rest;

    const auto text = [&fields](std::size_t f) { return ImportFieldText(fields[f], kTextBytes); };
    CQsoRecord r;
    r.NO = OrvLeadingInt(ImportTrim(fields[0]));
    r.CALL = text(1);
    r.PTBL = text(2);
    r.CODE = text(3);
    r.GL = text(4);
    r.FREQ = text(5);
    r.MODE = text(6);
    r.NAME = text(7);
    r.QSL = text(8);
    r.SEND = text(9);
    r.RCV = text(10);
    r.DATE = CExtRecordset::ParseDateTime(ImportTrim(fields[11]));
    r.HIS = text(12);
    r.MY = text(13);
    r.QTH = text(14);
    r.REM1 = text(15);
    r.REM2 = text(16);
    return r;
}

std::string CQsoTextArray::Load(const std::string& path) {
    std::vector<CQsoRecord> rows;
    try {
        COrvBuffer buffer;
        COrvLineArray lines;
        lines.Load(path, buffer);
        rows.reserve(static_cast<std::size_t>(lines.GetSize()));
        for (int i = 0; i < lines.GetSize(); ++i)
            rows.push_back(ParseLine(WholeLine(lines, i, buffer), i + 1));
    } catch (const COrvException&) {
        throw;
    } catch (const CException& e) {
        return e.ErrorMessage();
    } catch (const std::bad_alloc&) {
        return CMemoryException().ErrorMessage();
    } catch (const std::length_error&) {
        return CMemoryException().ErrorMessage();
    }
    // Only a whole file replaces the rows: a dialog that lists and imports them never sees
    // part of one file.
    m_rows.swap(rows);
    return {};
}

CQsoRecord& CQsoTextArray::GetAt(int row) {
    if (row < 0 || row >= GetSize()) throw COrvException("ﾚｺｰﾄﾞ番号が不正です");
    return m_rows[static_cast<std::size_t>(row)];
}

const CQsoRecord& CQsoTextArray::GetAt(int row) const {
    if (row < 0 || row >= GetSize()) throw COrvException("ﾚｺｰﾄﾞ番号が不正です");
    return m_rows[static_cast<std::size_t>(row)];
}

std::string QsoCellText(const CQsoRecord& r, int column, bool hisFirst) {
    switch (column) {
        case 1:
            return r.PTBL.empty() ? r.CALL : r.CALL + "/" + r.PTBL;
        case 2:
            return r.NAME;
        case 3:
            return r.CODE;
        case 4:
            return r.QTH;
        case 5:
            // Format answers nothing for a date that could not be read.
            return r.DATE.Format("%y-%m-%d %H:%M");
        case 6:
            return hisFirst ? r.HIS : r.MY;
        case 7:
            return hisFirst ? r.MY : r.HIS;
        case 8:
            return r.FREQ;
        case 9:
            return r.MODE;
        case 10:
            return r.QSL;
        case 11:
            return r.SEND;
        case 12:
            return r.RCV;
        case 13:
            return r.REM1;
        case 14:
            return r.REM2;
        case 15:
            return r.GL;
        default:
            return {};
    }
}

std::string CQsoTextArray::GetCellText(int row, int column) const {
    if (row < 0 || row >= GetSize()) return {};
    const CQsoRecord& r = m_rows[static_cast<std::size_t>(row)];
    if (column == 0) return OrvFormat("%i*", r.NO);
    // A date of day 0 shows as a blank cell in this list.
    if (column == 5 && r.DATE.IsValid() && r.DATE.GetDays() == 0.0) return {};
    return QsoCellText(r, column, false);
}

const char* CQsoTextArray::GetColumnTitle(int column) {
    if (column < 0 || column >= kColumnCount) return "";
    return kListColumns[static_cast<std::size_t>(column)].title;
}

int CQsoTextArray::GetColumnWidth(int column) {
    if (column < 0 || column >= kColumnCount) return 0;
    return kListColumns[static_cast<std::size_t>(column)].width;
}
