#include "import/AdifQso.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "import/ImportStore.h"
#include "import/ImportText.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty text is not a number here, so callers need no separate test for it.
bool AllDigits(std::string_view text) {
    for (const char c : text)
        if (!IsDigit(c)) return false;
    return !text.empty();
}

// value as width decimal digits with leading zeros, as "%0*d" writes a value that fits.
void Digits(char* out, int width, int value) {
    // Filled from the right: 7 in a width of 2 writes "7", then "0" before it. A value too wide
    // loses its leading digits, and no NUL is added, so the caller has to carry the length.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Expects text that AllDigits has passed. The callers give it at most four digits, far from
// overflowing an int.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

struct CBandRow {
    const char* band;
    double lower;
    double upper;
    // The frequency a QSO that only names its band gets: one the log's band searches find.
    const char* logFreq;
};

// The ranges do not overlap, and both limits belong to the band. That is why 5m starts a hair
// above 54: a frequency of exactly 54.0 is 6m.
constexpr std::array<CBandRow, 33> kBands{{
    {"2190m", 0.1357, 0.1378, "0.1357"},
    {"630m", 0.472, 0.479, "0.472"},
    {"560m", 0.501, 0.504, "0.501"},
    {"160m", 1.8, 2.0, "1.9"},
    {"80m", 3.5, 4.0, "3.5"},
    {"60m", 5.06, 5.45, "5.06"},
    {"40m", 7.0, 7.3, "7.0"},
    {"30m", 10.1, 10.15, "10.1"},
    {"20m", 14.0, 14.35, "14.0"},
    {"17m", 18.068, 18.168, "18.068"},
    {"15m", 21.0, 21.45, "21.0"},
    {"12m", 24.89, 24.99, "24.89"},
    {"10m", 28.0, 29.7, "28.0"},
    {"8m", 40.0, 45.0, "40.0"},
    {"6m", 50.0, 54.0, "50.0"},
    {"5m", 54.000001, 69.9, "54.0"},
    {"4m", 70.0, 71.0, "70.0"},
    {"2m", 144.0, 148.0, "144.0"},
    {"1.25m", 222.0, 225.0, "222.0"},
    {"70cm", 420.0, 450.0, "430.0"},
    {"33cm", 902.0, 928.0, "902.0"},
    {"23cm", 1240.0, 1300.0, "1260.0"},
    {"13cm", 2300.0, 2450.0, "2400.0"},
    {"9cm", 3300.0, 3500.0, "3300.0"},
    {"6cm", 5650.0, 5925.0, "5650.0"},
    {"3cm", 10000.0, 10500.0, "10000.0"},
    {"1.25cm", 24000.0, 24250.0, "24000.0"},
    {"6mm", 47000.0, 47200.0, "47000.0"},
    {"4mm", 75500.0, 81000.0, "75500.0"},
    {"2.5mm", 119980.0, 123000.0, "119980.0"},
    {"2mm", 134000.0, 149000.0, "134000.0"},
    {"1mm", 241000.0, 250000.0, "241000.0"},
    {"submm", 300000.0, 7500000.0, "300000.0"},
}};

// Digits with at most one point, at least one digit: an ADIF number without a sign.
bool IsFrequencyNumber(std::string_view text) {
    // "14.", ".5" and "7" pass; "." alone, a sign, a blank or a second point does not.
    bool point = false;
    bool digit = false;
    for (const char c : text) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// Takes only text that IsFrequencyNumber accepts. The digits are gathered as one whole number
// while scale counts the places after the point: "7.05" gives 705 and 100, so 7.05. A scale still
// at zero means there was no point.
double FrequencyValue(std::string_view number) {
    double value = 0.0;
    double scale = 0.0;
    for (const char c : number) {
        if (c == '.') {
            scale = 1.0;
            continue;
        }
        value = value * 10.0 + (c - '0');
        scale *= 10.0;
    }
    return scale > 0.0 ? value / scale : value;
}

// The log's text of an ADIF frequency: always with a point (the band searches match "7.%"),
// and no zeros past the third decimal (14.074000 is 14.074; 7.050 stays as it is).
std::string LogFrequency(std::string_view number) {
    // The text must not be empty, which IsFrequencyNumber ensures. "7" and "7." both become "7.0",
    // and ".5" becomes "0.5". Only zeros are dropped, so 14.07412 keeps its five decimals.
    std::string text(number);
    if (text.front() == '.') text.insert(0, "0");
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text + ".0";
    while (text.size() > point + 4 && text.back() == '0') text.pop_back();
    if (text.size() == point + 1) text += '0';
    return text;
}

// Null for a name that is not in the table; the import then leaves the frequency empty.
const char* BandFrequency(std::string_view band) {
    for (const CBandRow& row : kBands)
        if (OrvEqualsNoCase(row.band, band)) return row.logFreq;
    return nullptr;
}

// A JCC, JCG or ward code as ADIF's Japanese CNTY codes are written: four to six digits.
bool IsJapaneseCode(std::string_view code) {
    return code.size() >= 4 && code.size() <= 6 && AllDigits(code);
}

std::string QslMark(std::string_view status) {
    // Letters other than Y and N pass through in upper case, so "r" becomes "R". An empty status
    // gives an empty mark, the same as "N".
    const std::string letter = OrvAsciiUpper(ImportTrim(status));
    if (letter == "Y") return "*";  // sent or received, as the log marks it
    if (letter == "N") return "";
    return letter;
}

std::string QslStatus(const std::string& mark) {
    // The log's "*" falls through to "Y", as does any other mark that is not one of these letters.
    if (mark == "Y" || mark == "N" || mark == "R" || mark == "Q" || mark == "I") return mark;
    return "Y";
}

// AppField("CODE") gives "APP_KORVANE_CODE". The name has to be in upper case, because the reader
// stores names that way and CAdifRecord::Find compares exactly.
std::string AppField(std::string_view name) {
    return "APP_" + std::string(kAdifProgramId) + "_" + std::string(name);
}

// Looked up in every record.
const std::string kAppPtbl = AppField("PTBL");
const std::string kAppFreq = AppField("FREQ");
const std::string kAppMode = AppField("MODE");
const std::string kAppCode = AppField("CODE");
const std::string kAppQsl = AppField("QSL");
const std::string kAppSend = AppField("SEND");
const std::string kAppRcv = AppField("RCV");

// How the import splits a call sign: at the last "/" when one to three characters follow.
void SplitCall(const std::string& call, const std::string* suffix, CQsoRecord& qso) {
    // A suffix from the file is believed only if the call really ends in it. "ABC/QRPP" with the
    // suffix "QRPP" splits although four characters are too many for the rule below. An empty
    // suffix says that the whole call, slash included, belongs in CALL.
    if (suffix != nullptr) {
        const std::string tail = "/" + *suffix;
        if (!suffix->empty() && call.size() > tail.size() &&
            call.compare(call.size() - tail.size(), tail.size(), tail) == 0) {
            qso.CALL = call.substr(0, call.size() - tail.size());
            qso.PTBL = *suffix;
        } else {
            qso.CALL = call;
            qso.PTBL.clear();
        }
        return;
    }
    const std::size_t slash = call.rfind('/');
    // "ABC/1" becomes ABC and 1. "ABC/QRPP", "ABC/" and "/1" stay whole: the tail is too long,
    // missing, or has no call before it.
    if (slash != std::string::npos && slash > 0 && call.size() - slash - 1 >= 1 &&
        call.size() - slash - 1 <= 3) {
        qso.CALL = call.substr(0, slash);
        qso.PTBL = call.substr(slash + 1);
    } else {
        qso.CALL = call;
        qso.PTBL.clear();
    }
}

// The ADIF date and time in UTC as the log's Japanese time; invalid when either is impossible.
COrvDateTime JapanTime(int year, int month, int day, int hour, int minute, int second) {
    // The shift can change the day, month and year: 2023-12-31 15:30 UTC becomes 2024-01-01 00:30.
    return COrvDateTime(year, month, day, hour, minute, second)
        .AddHours(COrvDateTime::kJapanHoursFromUtc);
}

// One line without NUL bytes, as a column holds text: a NUL would cut the stored text short.
std::string OneLine(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\0') continue;
        if (c == '\r' || c == '\n') {
            // CR LF is one line break and becomes one blank, not two.
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            text += ' ';
            continue;
        }
        text += c;
    }
    return text;
}

// Holds the result by reference and the file name as a view, so both must outlive it. The notes
// about cut texts go straight into that result.
class CTexts {
public:
    CTexts(std::string_view fileName, int number, CAdifImported& result)
        : m_fileName(fileName), m_number(number), m_result(result) {}

    // The text as a column stores it: one line, no NUL, cut to the column with a note.
    std::string Column(std::string_view value, const char* column) {
        const std::string text = OneLine(value);
        // No character takes more bytes in CP932 than in UTF-8.
        if (text.size() <= kImportTextBytes || OrvCp932Length(text) <= kImportTextBytes)
            return text;
        m_result.notes.push_back(OrvFormat("%s の %i 件目のﾚｺｰﾄﾞの %s を %i ﾊﾞｲﾄに切り詰めました｡",
                                           std::string(m_fileName), m_number, column,
                                           static_cast<int>(kImportTextBytes)));
        return ImportStoredText(text);
    }

private:
    std::string_view m_fileName;
    int m_number;
    CAdifImported& m_result;
};

// An _INTL field that is there but empty gives way to the plain one. The return may still be null,
// which Value turns into an empty text.
const std::string* FindFirst(const CAdifRecord& record, const char* intl, const char* plain) {
    const std::string* value = record.Find(intl);
    if (value != nullptr && !value->empty()) return value;
    return record.Find(plain);
}

// The field's value, or an empty text for a missing field; a reference, so that views of it
// stay valid.
const std::string& Value(const std::string* value) {
    // Static, because callers keep string views of the returned text after the call; a local
    // string would leave them dangling.
    static const std::string empty;
    return value != nullptr ? *value : empty;
}

}  // namespace

std::string AdifBandOf(double mhz) {
    for (const CBandRow& row : kBands)
        if (mhz >= row.lower && mhz <= row.upper) return row.band;
    return {};
}

CAdifImported AdifToQso(const CAdifRecord& record, std::string_view fileName, CQsoRecord& qso,
                        ModeSpelling spelling) {
    CAdifImported result;
    if (!record.problem.empty()) {
        result.refusal = record.problem;
        return result;
    }
    const std::string file(fileName);
    const auto refuse = [&](const char* format) {
        result.refusal = OrvFormat(format, file, record.number);
        return result;
    };

    const std::string call = OrvAsciiUpper(ImportTrim(OneLine(Value(record.Find("CALL")))));
    if (call.empty()) return refuse("%s の %i 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡");
    const std::string date(ImportTrim(Value(record.Find("QSO_DATE"))));
    if (date.empty()) return refuse("%s の %i 件目のﾚｺｰﾄﾞには日付がありません｡");
    if (date.size() != 8 || !AllDigits(date))
        return refuse("%s の %i 件目のﾚｺｰﾄﾞの日付が不正です｡");
    const std::string* timeField = record.Find("TIME_ON");
    std::string time(ImportTrim(Value(timeField)));
    if (time.empty()) {
        result.notes.push_back(OrvFormat(
            "%s の %i 件目のﾚｺｰﾄﾞには時刻がないため 00:00 UTC としました｡", file, record.number));
        time = "0000";
    }
    if ((time.size() != 4 && time.size() != 6) || !AllDigits(time))
        return refuse("%s の %i 件目のﾚｺｰﾄﾞの時刻が不正です｡");
    const COrvDateTime when =
        JapanTime(Number(date.substr(0, 4)), Number(date.substr(4, 2)), Number(date.substr(6, 2)),
                  Number(time.substr(0, 2)), Number(time.substr(2, 2)),
                  time.size() == 6 ? Number(time.substr(4, 2)) : 0);
    if (!when.IsValid()) {
        return refuse(COrvDateTime(Number(date.substr(0, 4)), Number(date.substr(4, 2)),
                                   Number(date.substr(6, 2)))
                              .IsValid()
                          ? "%s の %i 件目のﾚｺｰﾄﾞの時刻が不正です｡"
                          : "%s の %i 件目のﾚｺｰﾄﾞの日付が不正です｡");
    }

    CTexts texts(fileName, record.number, result);
    CQsoRecord fields;
    SplitCall(call, record.Find(kAppPtbl), fields);
    qso.CALL = texts.Column(fields.CALL, "CALL");
    qso.PTBL = texts.Column(fields.PTBL, "PTBL");
    // A call sign cut short may end in blanks, which a call sign read back would not keep.
    if (qso.PTBL.empty()) qso.CALL = std::string(ImportTrim(qso.CALL));
    qso.DATE = when;
    qso.HIS = texts.Column(Value(record.Find("RST_SENT")), "HIS");
    qso.MY = texts.Column(Value(record.Find("RST_RCVD")), "MY");

    std::string freq;
    if (const std::string* own = record.Find(kAppFreq)) {
        freq = *own;
    } else {
        const std::string_view number = ImportTrim(Value(record.Find("FREQ")));
        if (IsFrequencyNumber(number)) {
            freq = LogFrequency(number);
        } else if (const char* band = BandFrequency(ImportTrim(Value(record.Find("BAND"))))) {
            freq = band;
        }
    }
    qso.FREQ = texts.Column(freq, "FREQ");
    if (const std::string* own = record.Find(kAppMode)) {
        // A text of the log's own kept as it was, unless it is one of the two spellings.
        qso.MODE = texts.Column(AdifRespellMode(*own, spelling), "MODE");
    } else {
        qso.MODE = texts.Column(
            AdifModeToLog(Value(record.Find("MODE")), Value(record.Find("SUBMODE")), spelling),
            "MODE");
    }
    // The column holds no NUL and no more than its bytes: what is left may only now be a mode
    // of the log's own ("AM" from "AM\0"), and is spelt as the log spells it, as its export
    // reads back.
    qso.MODE = AdifRespellMode(qso.MODE, spelling);
    qso.GL = texts.Column(Value(record.Find("GRIDSQUARE")), "GL");

    std::string code;
    if (const std::string* own = record.Find(kAppCode)) {
        code = *own;
    } else {
        const std::string_view cnty = ImportTrim(Value(record.Find("CNTY")));
        if (IsJapaneseCode(cnty)) code = cnty;
    }
    qso.CODE = texts.Column(code, "CODE");
    qso.NAME = texts.Column(Value(FindFirst(record, "NAME_INTL", "NAME")), "NAME");
    qso.QTH = texts.Column(Value(FindFirst(record, "QTH_INTL", "QTH")), "QTH");
    qso.QSL = texts.Column(Value(record.Find(kAppQsl)), "QSL");
    const std::string* send = record.Find(kAppSend);
    qso.SEND =
        texts.Column(send != nullptr ? *send : QslMark(Value(record.Find("QSL_SENT"))), "SEND");
    const std::string* rcv = record.Find(kAppRcv);
    qso.RCV = texts.Column(rcv != nullptr ? *rcv : QslMark(Value(record.Find("QSL_RCVD"))), "RCV");
    qso.REM1 = texts.Column(Value(FindFirst(record, "COMMENT_INTL", "COMMENT")), "REM1");
    qso.REM2 = texts.Column(Value(FindFirst(record, "NOTES_INTL", "NOTES")), "REM2");
    return result;
}

std::vector<CAdifField> AdifFromQso(const CQsoRecord& qso) {
    std::vector<CAdifField> fields;
    AdifFieldsFromQso(qso, fields);
    return fields;
}

namespace {

// A log mode as the export writes it: its ADIF MODE and SUBMODE, and whether the log's own text
// goes along, since neither spelling reads back as it.
struct CExportedMode {
    CAdifMode adif;
    bool ownText = false;
};

// Each mode text of a log made once: a log holds a few dozen of them over a million QSOs. Kept
// for the thread, at most kKept texts.
const CExportedMode& ExportedMode(const std::string& text) {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view t) const {
            return std::hash<std::string_view>{}(t);
        }
    };
    static constexpr std::size_t kKept = 256;
    thread_local std::unordered_map<std::string, CExportedMode, Hash, std::equal_to<>> made;
    if (const auto found = made.find(std::string_view(text)); found != made.end())
        return found->second;
    if (made.size() >= kKept) made.clear();
    CExportedMode mode;
    mode.adif = AdifModeFromLog(text);
    mode.ownText =
        AdifModeToLog(mode.adif.mode, mode.adif.submode, ModeSpelling::adif) != text &&
        AdifModeToLog(mode.adif.mode, mode.adif.submode, ModeSpelling::designator) != text;
    return made.emplace(text, std::move(mode)).first->second;
}

}  // namespace

void AdifFieldsFromQso(const CQsoRecord& qso, std::vector<CAdifField>& fields) {
    // The fields of the QSO before reuse their texts' storage.
    struct CFill {
        std::vector<CAdifField>& fields;
        std::size_t count = 0;
    } fill{fields};
    AdifPutQsoFields(
        qso,
        [](void* context, std::string_view name, std::string_view value) {
            CFill& f = *static_cast<CFill*>(context);
            if (f.count == f.fields.size()) f.fields.emplace_back();
            CAdifField& field = f.fields[f.count++];
            field.name.assign(name);
            field.value.assign(value);
        },
        &fill);
    fields.resize(fill.count);
}

void AdifPutQsoFields(const CQsoRecord& qso, AdifFieldPut putField, void* context) {
    // An export writes every QSO of a log through here; Korvane's own fields, written last, are
    // the QSO's own texts.
    const auto put = [&](std::string_view name, std::string_view value) {
        putField(context, name, value);
    };
    const auto add = [&](std::string_view name, std::string_view value) {
        if (!value.empty()) put(name, value);
    };
    std::array<std::pair<const std::string*, const std::string*>, 7> own;
    std::size_t owned = 0;
    const auto addOwn = [&](const std::string& name, const std::string& value) {
        own[owned++] = {&name, &value};
    };

    std::string joined;
    if (!qso.PTBL.empty()) joined = qso.CALL + "/" + qso.PTBL;
    const std::string& call = qso.PTBL.empty() ? qso.CALL : joined;
    add("CALL", call);
    CQsoRecord split;
    SplitCall(OrvAsciiUpper(ImportTrim(call)), nullptr, split);
    if (split.CALL != qso.CALL || split.PTBL != qso.PTBL) addOwn(kAppPtbl, qso.PTBL);

    COrvDateTime::Parts at{};
    if (qso.DATE.AddHours(-COrvDateTime::kJapanHoursFromUtc).GetParts(at)) {
        char date[8];
        Digits(date, 4, at.year);
        Digits(date + 4, 2, at.month);
        Digits(date + 6, 2, at.day);
        char time[6];
        Digits(time, 2, at.hour);
        Digits(time + 2, 2, at.minute);
        Digits(time + 4, 2, at.second);
        put("QSO_DATE", std::string_view(date, sizeof date));
        put("TIME_ON", std::string_view(time, sizeof time));
    }

    const std::string_view freq = ImportTrim(qso.FREQ);
    if (IsFrequencyNumber(freq)) {
        add("BAND", AdifBandOf(FrequencyValue(freq)));
        add("FREQ", freq);
    }
    if (!qso.FREQ.empty() && (!IsFrequencyNumber(freq) || LogFrequency(freq) != qso.FREQ))
        addOwn(kAppFreq, qso.FREQ);

    if (!ImportTrim(qso.MODE).empty()) {
        const CExportedMode& mode = ExportedMode(qso.MODE);
        add("MODE", mode.adif.mode);
        add("SUBMODE", mode.adif.submode);
        if (mode.ownText) addOwn(kAppMode, qso.MODE);
    } else if (!qso.MODE.empty()) {
        addOwn(kAppMode, qso.MODE);
    }

    add("RST_SENT", qso.HIS);
    add("RST_RCVD", qso.MY);
    add("NAME", qso.NAME);
    add("QTH", qso.QTH);
    add("GRIDSQUARE", qso.GL);
    if (IsJapaneseCode(qso.CODE)) {
        add("STATE", std::string_view(qso.CODE).substr(0, 2));
        add("CNTY", qso.CODE);
    }
    if (!qso.CODE.empty()) addOwn(kAppCode, qso.CODE);

    if (!qso.SEND.empty()) {
        add("QSL_SENT", QslStatus(qso.SEND));
        if (QslMark(QslStatus(qso.SEND)) != qso.SEND) addOwn(kAppSend, qso.SEND);
    }
    if (!qso.RCV.empty()) {
        add("QSL_RCVD", QslStatus(qso.RCV));
        if (QslMark(QslStatus(qso.RCV)) != qso.RCV) addOwn(kAppRcv, qso.RCV);
    }
    if (!qso.QSL.empty()) addOwn(kAppQsl, qso.QSL);
    add("COMMENT", qso.REM1);
    add("NOTES", qso.REM2);

    for (std::size_t i = 0; i < owned; ++i) put(*own[i].first, *own[i].second);
}
