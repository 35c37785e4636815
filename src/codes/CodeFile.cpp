#include "codes/CodeFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "util/Exception.h"
#include "util/OrvBuffer.h"
#include "util/OrvException.h"
#include "util/OrvLineArray.h"
#include "util/OrvText.h"

namespace {

constexpr char kTab = '\t';

struct CPreviewColumn {
    const char* title;
    int width;
};

constexpr std::array<CPreviewColumn, CCodeFile::kColumnCount> kPreviewColumns{{
    {"CODE", 6},
    {"AREA", 4},
    {"TYPE", 4},
    {"KEN", 8},
    {"SI", 10},
    {"TYOU", 10},
    {"YOMI", 20},
    {"DEL", 11},
    {"POSE", 9},
    {"POSN", 9},
}};

// No CP932 trail byte is ASCII white space, so trimming the bytes never cuts a character.
constexpr bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal number (sign, digits, one point, exponent), as atof reads it, whatever
// the locale; 0 without one.
double LeadingDouble(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            for (i = j; i < s.size() && IsDigit(s[i]); ++i) {
            }
        }
    }
    double value = 0.0;
    if (std::from_chars(s.data() + start, s.data() + i, value).ec ==
        std::errc::result_out_of_range) {
        // from_chars leaves the value alone; atof answers HUGE_VAL or 0, by the exponent's sign.
        const std::string_view number = s.substr(start, i - start);
        const std::size_t e = number.find_first_of("eE");
        value = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-'
                    ? 0.0
                    : HUGE_VAL;
    }
    return negative ? -value : value;
}

}  // namespace

CCodeRow CCodeFile::ParseLine(std::string_view cp932Line, int lineNumber) {
    // A NUL in a field would cut the statement that stores the row short; no field keeps one.
    // No CP932 byte of a character is 0, so dropping them cuts no character.
    std::string withoutNul;
    std::string_view line = cp932Line;
    if (line.find('\0') != std::string_view::npos) {
        withoutNul = line;
        std::erase(withoutNul, '\0');
        line = withoutNul;
    }
    std::array<std::string_view, kFieldCount> fields;
    std::string_view rest = line;
    for (int f = 0; f < kFieldCount - 1; ++f) {
        const std::size_t tab = rest.find(kTab);
        if (tab == std::string_view::npos) throw COrvException("%i 行目が不正です｡", lineNumber);
        fields[static_cast<std::size_t>(f)] = Trim(rest.substr(0, tab));
        rest.remove_prefix(tab + 1);
    }
    fields[kFieldCount - 1] = Trim(rest);

    CCodeRow row;
    row.CODE = OrvCp932ToUtf8(fields[0]);
    row.AREA = OrvLeadingInt(fields[1]);
    row.TYPE = OrvCp932ToUtf8(fields[2]);
    row.KEN = OrvCp932ToUtf8(fields[3]);
    row.SI = OrvCp932ToUtf8(fields[4]);
    row.TYOU = OrvCp932ToUtf8(fields[5]);
    row.YOMI = OrvCp932ToUtf8(fields[6]);
    row.DEL = OrvCp932ToUtf8(fields[7]);
    row.POSE = LeadingDouble(fields[8]);
    row.POSN = LeadingDouble(fields[9]);
    return row;
}

void CCodeFile::Load(const std::string& path) {
    COrvBuffer buffer;
    COrvLineArray lines;
    lines.Load(path, buffer);

    m_rows.clear();
    try {
        m_rows.reserve(static_cast<std::size_t>(lines.GetSize()));
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    for (int i = 0; i < lines.GetSize(); ++i) m_rows.push_back(ParseLine(lines.Line(i), i + 1));
}

std::string CCodeFile::GetCellText(int row, int column) const {
    if (row < 0 || row >= GetRowCount()) return {};
    const CCodeRow& r = m_rows[static_cast<std::size_t>(row)];
    const auto position = [](double value) {
        return value == 0.0 ? std::string() : OrvFormat("%.5lf", value);
    };
    switch (column) {
        case 0:
            return r.CODE;
        case 1:
            return OrvFormat("%i", r.AREA);
        case 2:
            return r.TYPE;
        case 3:
            return r.KEN;
        case 4:
            return r.SI;
        case 5:
            return r.TYOU;
        case 6:
            return r.YOMI;
        case 7:
            return r.DEL;
        case 8:
            return position(r.POSE);
        case 9:
            return position(r.POSN);
        default:
            return {};
    }
}

const char* CCodeFile::GetColumnTitle(int column) {
    if (column < 0 || column >= kColumnCount) return "";
    return kPreviewColumns[static_cast<std::size_t>(column)].title;
}

int CCodeFile::GetColumnWidth(int column) {
    if (column < 0 || column >= kColumnCount) return 0;
    return kPreviewColumns[static_cast<std::size_t>(column)].width;
}
