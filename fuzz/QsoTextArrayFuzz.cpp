// Feeds a text QSO file made from the input (plain or PVRO-compressed) to CQsoTextArray, as
// the import dialog loads and lists it; and the input itself to ParseLine as one line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "import/QsoTextArray.h"
#include "store/QsoRecord.h"
#include "toolkit/docview/UiServices.h"
#include "util/OrvException.h"

namespace {

// Load shows a message only for a file it cannot read or memory that runs out. The input's
// file can always be read and libFuzzer's memory limit fails first, so any message, or any
// other question, is a broken promise.
class CNoUi final : public IUiServices {
public:
    int MessageBox(const std::string& text, unsigned) override {
        fuzz::Fail("Load shows no message for a readable file", text.c_str());
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override {
        fuzz::Fail("the reader asks for no file");
    }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override {
        fuzz::Fail("the reader asks for no file");
    }
    std::optional<std::string> ChooseDataSource() override {
        fuzz::Fail("the reader asks for no data source");
    }
    int ShowDialog(CDialogModel&) override { fuzz::Fail("the reader shows no dialog"); }
    void SetStatusText(const std::string&) override {}
    void PlaySound(const std::string&) override {}
    void PostToGui(std::function<void()> work) override { work(); }
};

void CheckRecord(const CQsoRecord& r) {
    constexpr std::size_t kBytes = CQsoTextArray::kTextBytes;
    for (const std::string* text :
         {&r.CALL, &r.PTBL, &r.CODE, &r.GL, &r.FREQ, &r.MODE, &r.NAME, &r.QSL, &r.SEND, &r.RCV,
          &r.HIS, &r.MY, &r.QTH, &r.REM1, &r.REM2})
        fuzz::CheckText(*text, kBytes, "a field of ParseLine");
    if (r.DATE.IsValid()) r.DATE.Format("%Y-%m-%d %H:%M:%S");
}

// What a failed Load must leave in place: the rows of an earlier file.
const CQsoTextArray& Earlier() {
    static const CQsoTextArray earlier = [] {
        CQsoTextArray rows;
        rows.Load(fuzz::Folder().Write(
            "earlier.txt",
            "7\tJA1ABC\t\t100110\tPM95\t7.025\tCW\tTaro\tJ\t\t\t2001-02-03 04:05"
            "\t599\t599\t\t\t\r\n"));
        fuzz::Check(rows.GetSize() == 1, "Load", "the earlier file was not read");
        return rows;
    }();
    return earlier;
}

bool SameRows(const CQsoTextArray& a, const CQsoTextArray& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (!a.GetAt(i).SameData(b.GetAt(i))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static CNoUi ui;
    SetUiServices(&ui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    try {
        CheckRecord(CQsoTextArray::ParseLine(text, 1));
    } catch (const COrvException&) {
    }

    CQsoTextArray rows = Earlier();
    try {
        rows.Load(fuzz::Folder().Write("qso.txt", text));
    } catch (const COrvException&) {
        fuzz::Check(SameRows(rows, Earlier()), "Load", "a failed Load changed the rows");
        return 0;
    }

    const int count = rows.GetSize();
    for (int r = 0; r < count; ++r) {
        CheckRecord(rows.GetAt(r));
        for (int c = 0; c < CQsoTextArray::kColumnCount; ++c) {
            // Call and portable are one cell, with a "/" between them.
            const std::size_t most =
                c == 1 ? 2 * CQsoTextArray::kTextBytes + 1 : CQsoTextArray::kTextBytes;
            fuzz::CheckText(rows.GetCellText(r, c), most, "GetCellText");
        }
        fuzz::Check(rows.GetCellText(r, -1).empty() &&
                        rows.GetCellText(r, CQsoTextArray::kColumnCount).empty(),
                    "GetCellText", "a column outside the list has a text");
    }
    fuzz::Check(rows.GetCellText(count, 0).empty() && rows.GetCellText(-1, 0).empty(),
                "GetCellText", "a row outside the rows has a text");
    try {
        rows.GetAt(count);
        fuzz::Fail("GetAt", "a row outside the rows was answered");
    } catch (const COrvException&) {
    }
    return 0;
}
