#include "import/ThlTextArray.h"

#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "import/ImportText.h"
#include "import/ThlException.h"
#include "store/QsoRecord.h"
#include "util/Exception.h"
#include "util/OrvBuffer.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kApostrophe = '\'';
// As many lines as a line array takes: a file of hundreds of millions of line breaks would
// otherwise make as many rows before memory runs out.
constexpr std::size_t kMostLines = std::size_t{1} << 24;

struct CColumn {
    std::size_t start;
    std::size_t width;
    const char* title;
    int listWidth;  // characters
};

constexpr std::array<CColumn, CThlTextArray::kColumnCount> kColumns{{
    {0, 6, "Call", 8},
    {6, 12, "Name", 12},
    {18, 6, "Code", 6},
    {24, 28, "QTH", 28},
    {52, 54, "Rem2", 54},
}};

// The bytes of a column as far as the line reaches.
std::string Column(std::string_view line, const CColumn& column) {
    if (line.size() <= column.start) return {};
    return ImportFieldText(line.substr(column.start, column.width), column.width);
}

}  // namespace

void CThlTextRow::FillRecord(CQsoRecord& record) const {
    record.Reset();
    record.CALL = Call;
    record.NAME = Name;
    record.CODE = Code;
    record.QTH = Qth;
    record.REM2 = Rem2;
}

CThlTextRow CThlTextArray::ParseLine(std::string_view cp932Line) {
    CThlTextRow row;
    row.Call = Column(cp932Line, kColumns[0]);
    row.Name = Column(cp932Line, kColumns[1]);
    row.Code = Column(cp932Line, kColumns[2]);
    row.Qth = Column(cp932Line, kColumns[3]);
    row.Rem2 = Column(cp932Line, kColumns[4]);
    return row;
}

void CThlTextArray::Load(const std::string& path, bool apostropheLinesOnly) {
    std::vector<CThlTextRow> rows;
    try {
        COrvBuffer buffer;
        buffer.LoadTextFile(path);
        const std::string_view text(reinterpret_cast<const char*>(buffer.GetData()),
                                    buffer.GetLength());
        const std::size_t firstLf = text.find(kLf);
        // Without a line feed there is only the first line, which is never read. Keeping the
        // rows of the file read before without a word would show and import them as this
        // file's.
        if (firstLf == std::string_view::npos)
            throw CThlException("%s\n読み込める行がありません｡", path);

        // Calls f(line) for every line after the first; the text after the last break is none.
        auto forEachLine = [&text, firstLf](auto&& f) {
            std::size_t start = firstLf + 1;
            for (std::size_t i = start; i < text.size();) {
                const char c = text[i];
                if (c != kCr && c != kLf) {
                    ++i;
                    continue;
                }
                const std::size_t end = i;
                i += (c == kCr && i + 1 < text.size() && text[i + 1] == kLf) ? 2 : 1;
                f(text.substr(start, end - start));
                start = i;
            }
        };
        const auto counted = [apostropheLinesOnly](std::string_view line) {
            return !apostropheLinesOnly || (!line.empty() && line.front() == kApostrophe);
        };

        std::size_t count = 0;
        forEachLine([&](std::string_view line) { count += counted(line) ? 1 : 0; });
        if (count > kMostLines) throw CThlException("%s\n行数が多すぎます｡", path);
        rows.reserve(count);
        forEachLine([&](std::string_view line) {
            if (!counted(line)) return;
            if (apostropheLinesOnly) line.remove_prefix(1);
            rows.push_back(ParseLine(line));
        });
    } catch (const CThlException&) {
        throw;
    } catch (const CException& e) {
        throw CThlException(e);
    } catch (const std::bad_alloc&) {
        throw CThlException(CMemoryException());
    } catch (const std::length_error&) {
        throw CThlException(CMemoryException());
    }
    m_rows.swap(rows);
}

const CThlTextRow& CThlTextArray::GetAt(int row) const {
    if (row < 0 || row >= GetSize()) throw CThlException("ﾚｺｰﾄﾞ番号が不正です");
    return m_rows[static_cast<std::size_t>(row)];
}

std::string CThlTextArray::GetCellText(int row, int column) const {
    if (row < 0 || row >= GetSize()) return {};
    const CThlTextRow& r = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
        case 0:
            return r.Call;
        case 1:
            return r.Name;
        case 2:
            return r.Code;
        case 3:
            return r.Qth;
        case 4:
            return r.Rem2;
        default:
            return {};
    }
}

const char* CThlTextArray::GetColumnTitle(int column) {
    if (column < 0 || column >= kColumnCount) return "";
    return kColumns[static_cast<std::size_t>(column)].title;
}

int CThlTextArray::GetColumnWidth(int column) {
    if (column < 0 || column >= kColumnCount) return 0;
    return kColumns[static_cast<std::size_t>(column)].listWidth;
}
