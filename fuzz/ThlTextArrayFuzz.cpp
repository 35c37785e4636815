// Feeds a Turbo Hamlog text export made from the input to CThlTextArray, as the import dialog
// loads it, lists it and fills its records; and the input itself to ParseLine as one line.
//
// The input: one byte whose bit 0 asks for apostrophe lines only, then the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "import/ThlException.h"
#include "import/ThlTextArray.h"
#include "store/QsoRecord.h"

namespace {

// The CP932 widths of the five columns.
constexpr std::size_t kWidths[CThlTextArray::kColumnCount] = {6, 12, 6, 28, 54};

void CheckRow(const CThlTextRow& row) {
    fuzz::CheckText(row.Call, kWidths[0], "Call");
    fuzz::CheckText(row.Name, kWidths[1], "Name");
    fuzz::CheckText(row.Code, kWidths[2], "Code");
    fuzz::CheckText(row.Qth, kWidths[3], "Qth");
    fuzz::CheckText(row.Rem2, kWidths[4], "Rem2");
}

// What a failed Load must leave in place: the rows of an earlier file.
const CThlTextArray& Earlier() {
    static const CThlTextArray earlier = [] {
        CThlTextArray rows;
        rows.Load(fuzz::Folder().Write("earlier.txt", "Call  Name\r\n'JA1ABCTaro\r\n'JH1XYZ\r\n"),
                  true);
        return rows;
    }();
    return earlier;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool apostropheLinesOnly = (data[0] & 1u) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    CheckRow(CThlTextArray::ParseLine(text));

    CThlTextArray rows = Earlier();
    const std::string path = fuzz::Folder().Write("export.txt", text);
    try {
        rows.Load(path, apostropheLinesOnly);
    } catch (const CThlException&) {
        fuzz::Check(rows.GetRows() == Earlier().GetRows(), "Load",
                    "a failed Load changed the rows");
        return 0;
    }
    fuzz::Check(text.find('\n') != std::string_view::npos, "Load",
                "a file without a line feed gave rows");

    const int count = rows.GetSize();
    fuzz::Check(count >= 0 && static_cast<std::size_t>(count) <= text.size(), "GetSize",
                "more rows than bytes");
    for (int r = 0; r < count; ++r) {
        const CThlTextRow& row = rows.GetAt(r);
        CheckRow(row);
        const std::string cells[CThlTextArray::kColumnCount] = {row.Call, row.Name, row.Code,
                                                                row.Qth, row.Rem2};
        for (int c = 0; c < CThlTextArray::kColumnCount; ++c)
            fuzz::Check(rows.GetCellText(r, c) == cells[c], "GetCellText",
                        "a cell is not its row's text");
        fuzz::Check(rows.GetCellText(r, -1).empty() &&
                        rows.GetCellText(r, CThlTextArray::kColumnCount).empty(),
                    "GetCellText", "a column outside the list has a text");
        CQsoRecord record;
        row.FillRecord(record);
        fuzz::Check(record.CALL == row.Call && record.NAME == row.Name && record.CODE == row.Code &&
                        record.QTH == row.Qth && record.REM2 == row.Rem2,
                    "FillRecord", "a field is not its row's text");
    }
    fuzz::Check(rows.GetCellText(count, 0).empty() && rows.GetCellText(-1, 0).empty(),
                "GetCellText", "a row outside the rows has a text");
    try {
        rows.GetAt(count);
        fuzz::Fail("GetAt", "a row outside the rows was answered");
    } catch (const CThlException&) {
    }
    return 0;
}
