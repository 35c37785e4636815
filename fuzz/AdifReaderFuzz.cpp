// Feeds the input to the ADIF reader as an ADI or ADX file, turns every record into a QSO as
// the import does, and writes each QSO taken back as ADI to read it again.
//
// The input: one byte whose bit 0 asks for the XML form, then the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "import/AdifWriter.h"
#include "import/ImportStore.h"
#include "store/QsoRecord.h"

namespace {

bool IsUpperName(const std::string& name) {
    for (const char c : name)
        if (c >= 'a' && c <= 'z') return false;
    return !name.empty();
}

void CheckFields(const std::vector<CAdifField>& fields, const char* what) {
    for (const CAdifField& field : fields) {
        fuzz::Check(IsUpperName(field.name), what, "a field name is empty or not upper case");
        fuzz::Check(fuzz::IsUtf8(field.name) && fuzz::IsUtf8(field.value), what,
                    "a field is not UTF-8");
    }
}

void CheckQso(const CQsoRecord& qso) {
    const std::string* texts[] = {&qso.CALL, &qso.PTBL, &qso.HIS,  &qso.MY,   &qso.FREQ,
                                  &qso.MODE, &qso.GL,   &qso.CODE, &qso.NAME, &qso.QTH,
                                  &qso.QSL,  &qso.SEND, &qso.RCV,  &qso.REM1, &qso.REM2};
    for (const std::string* text : texts) fuzz::CheckText(*text, kImportTextBytes, "AdifToQso");
    fuzz::Check(!qso.CALL.empty(), "AdifToQso", "a QSO without a call sign was taken");
    fuzz::Check(qso.DATE.IsValid(), "AdifToQso", "a QSO without a valid date was taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const AdifFormat format = (data[0] & 1u) != 0 ? AdifFormat::adx : AdifFormat::adi;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const CAdifFile file = AdifParse(bytes, "fuzz.adi", format);
    fuzz::Check(file.records.size() <= bytes.size(), "AdifParse", "more records than bytes");
    CheckFields(file.header, "AdifParse header");
    int number = 0;
    for (const CAdifRecord& record : file.records) {
        fuzz::Check(record.number == ++number, "AdifParse", "records are not numbered in order");
        CheckFields(record.fields, "AdifParse record");
        fuzz::Check(record.problem.empty() || record.fields.empty(), "AdifParse",
                    "a record with a problem was half taken");

        CQsoRecord qso;
        const CAdifImported imported = AdifToQso(record, "fuzz.adi", qso);
        if (!imported.Taken()) continue;
        CheckQso(qso);

        // What export writes reads back as the same row.
        const std::string written = AdifRecordText(AdifFromQso(qso));
        const CAdifFile again = AdifParse(written, "again.adi", AdifFormat::adi);
        fuzz::Check(!again.cp932, "AdifRecordText", "an export is not UTF-8");
        fuzz::Check(again.records.size() == 1, "AdifRecordText", "an export is not one record");
        CQsoRecord read;
        fuzz::Check(AdifToQso(again.records[0], "again.adi", read).Taken(), "AdifFromQso",
                    "an exported QSO was refused");
        fuzz::Check(read.SameData(qso), "AdifFromQso", "an exported QSO reads back changed");
    }
    return 0;
}
