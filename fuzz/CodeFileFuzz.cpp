// Feeds a CODE.TXT made from the input (plain or PVRO-compressed) to CCodeFile, as the code
// import dialog loads and previews it; and the input itself to ParseLine as one line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "codes/CodeFile.h"
#include "util/OrvBuffer.h"
#include "util/OrvException.h"
#include "util/OrvLineArray.h"
#include "util/OrvString.h"

namespace {

// The reader puts no bound on a field but the line's; a text is checked for its form only.
constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);

void CheckRow(const CCodeRow& r) {
    for (const std::string* text : {&r.CODE, &r.TYPE, &r.KEN, &r.SI, &r.TYOU, &r.YOMI, &r.DEL})
        fuzz::CheckText(*text, kAnyLength, "a field of ParseLine");
}

// What a failed Load must leave in place when the file itself cannot be read: the rows of an
// earlier file.
const CCodeFile& Earlier() {
    static const CCodeFile earlier = [] {
        CCodeFile rows;
        rows.Load(fuzz::Folder().Write("earlier.txt",
                                       "100101\t1\t\xE5\xB8\x82\t\t\t\t\t\t139.7\t35.6\r\n"));
        fuzz::Check(rows.GetRowCount() == 1, "Load", "the earlier file was not read");
        return rows;
    }();
    return earlier;
}

int Tabs(std::string_view line) {
    int tabs = 0;
    for (const char c : line) tabs += c == '\t';
    return tabs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // A line with nine TABs or more is a row, one with fewer fails with its number.
    try {
        CheckRow(CCodeFile::ParseLine(text, 7));
        fuzz::Check(Tabs(text) >= 9, "ParseLine", "a line of too few fields was read");
    } catch (const COrvException& e) {
        fuzz::Check(Tabs(text) < 9, "ParseLine", "a line of ten fields was refused");
        fuzz::Check(e.ErrorMessage() == "7 行目が不正です｡", "ParseLine", "its message");
    }

    const std::string path = fuzz::Folder().Write("CODE.TXT", text);
    // The lines the loader splits the file into, for what Load must make of them.
    COrvBuffer buffer;
    COrvLineArray lines;
    bool readable = true;
    try {
        lines.Load(path, buffer);
    } catch (const COrvException&) {
        readable = false;  // a corrupt compressed file
    }

    CCodeFile rows = Earlier();
    try {
        rows.Load(path);
        fuzz::Check(readable, "Load", "a file the loader refuses was read");
    } catch (const COrvException& e) {
        if (!readable) {
            fuzz::Check(rows.GetRows() == Earlier().GetRows(), "Load",
                        "a file that cannot be read changed the rows");
            return 0;
        }
        // The first line of too few fields stops the load; the rows before it stay.
        const int failing = rows.GetRowCount();
        fuzz::Check(failing < lines.GetSize() && Tabs(lines.Line(failing)) < 9, "Load",
                    "it stopped at a line that is not the first bad one");
        fuzz::Check(e.ErrorMessage() == OrvFormat("%i 行目が不正です｡", failing + 1), "Load",
                    "the message names another line");
    }

    const int count = rows.GetRowCount();
    fuzz::Check(count <= lines.GetSize(), "Load", "more rows than lines");
    for (int r = 0; r < count; ++r) {
        const CCodeRow& row = rows.GetRows()[static_cast<std::size_t>(r)];
        CheckRow(row);
        fuzz::Check(row == CCodeFile::ParseLine(lines.Line(r), r + 1), "Load",
                    "a row is not its line");
        for (int c = 0; c < CCodeFile::kColumnCount; ++c)
            fuzz::CheckText(rows.GetCellText(r, c), kAnyLength, "GetCellText");
        fuzz::Check(
            rows.GetCellText(r, -1).empty() && rows.GetCellText(r, CCodeFile::kColumnCount).empty(),
            "GetCellText", "a column outside the preview has a text");
    }
    fuzz::Check(rows.GetCellText(count, 0).empty() && rows.GetCellText(-1, 0).empty(),
                "GetCellText", "a row outside the rows has a text");
    return 0;
}
