#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "util/OrvDateTime.h"

namespace {

using Fields = std::vector<CAdifField>;

CAdifRecord Record(Fields fields) {
    CAdifRecord record;
    record.number = 3;
    record.fields = std::move(fields);
    return record;
}

// The 16 data fields as texts, so that a difference shows which field it is.
std::vector<std::string> Row(const CQsoRecord& q) {
    return {q.CALL, q.PTBL, q.DATE.Format("%Y-%m-%d %H:%M:%S"),
            q.HIS,  q.MY,   q.FREQ,
            q.MODE, q.GL,   q.CODE,
            q.NAME, q.QTH,  q.QSL,
            q.SEND, q.RCV,  q.REM1,
            q.REM2};
}

TEST(AdifToQso, MapsARecordAsWsjtxWritesIt) {
    CQsoRecord qso;
    qso.NO = 12;
    qso.position = 4;
    const CAdifImported result = AdifToQso(Record({{"CALL", "ja1abc/1"},
                                                   {"GRIDSQUARE", "PM95"},
                                                   {"MODE", "MFSK"},
                                                   {"SUBMODE", "FT4"},
                                                   {"RST_SENT", "-10"},
                                                   {"RST_RCVD", "-15"},
                                                   {"QSO_DATE", "20240501"},
                                                   {"TIME_ON", "123015"},
                                                   {"BAND", "20m"},
                                                   {"FREQ", "14.080000"},
                                                   {"NAME", "山田"},
                                                   {"QTH", "東京都"},
                                                   {"CNTY", "100101"},
                                                   {"QSL_SENT", "Y"},
                                                   {"QSL_RCVD", "N"},
                                                   {"COMMENT", "漢字 comment"},
                                                   {"NOTES", "line one\r\nline two"},
                                                   {"APP_WSJTX_X", "kept elsewhere"}}),
                                           "wsjtx.adi", qso);
    EXPECT_TRUE(result.Taken());
    EXPECT_TRUE(result.notes.empty());
    EXPECT_EQ(Row(qso),
              (std::vector<std::string>{"JA1ABC", "1", "2024-05-01 21:30:15", "-10", "-15",
                                        "14.080", "FT4", "PM95", "100101", "山田", "東京都", "",
                                        "*", "", "漢字 comment", "line one line two"}));
    EXPECT_EQ(qso.NO, 12);
    EXPECT_EQ(qso.position, 4);
}

struct TimeCase {
    const char* name;
    const char* date;
    const char* time;
    const char* japan;
};

class AdifJapanTime : public testing::TestWithParam<TimeCase> {};

TEST_P(AdifJapanTime, TurnsUtcIntoJapaneseTimeAndBack) {
    CQsoRecord qso;
    ASSERT_TRUE(
        AdifToQso(
            Record({{"CALL", "JA1"}, {"QSO_DATE", GetParam().date}, {"TIME_ON", GetParam().time}}),
            "log.adi", qso)
            .Taken());
    EXPECT_EQ(qso.DATE.Format("%Y-%m-%d %H:%M:%S"), GetParam().japan);
    const COrvDateTime parsed = COrvDateTime::Parse(GetParam().japan);
    EXPECT_EQ(qso.DATE, COrvDateTime(parsed.GetYear(), parsed.GetMonth(), parsed.GetDay(),
                                     parsed.GetHour(), parsed.GetMinute(), parsed.GetSecond()));

    const Fields fields = AdifFromQso(qso);
    const std::string time = GetParam().time;
    EXPECT_EQ(fields.at(1), (CAdifField{"QSO_DATE", GetParam().date}));
    EXPECT_EQ(fields.at(2), (CAdifField{"TIME_ON", time.size() == 4 ? time + "00" : time}));
}

INSTANTIATE_TEST_SUITE_P(
    Midnight, AdifJapanTime,
    testing::Values(
        TimeCase{"MorningUtcIsTheSameDay", "20240101", "0000", "2024-01-01 09:00:00"},
        TimeCase{"OneMinuteBeforeJapaneseMidnight", "20240101", "1459", "2024-01-01 23:59:00"},
        TimeCase{"JapaneseMidnightRollsTheYear", "20241231", "1500", "2025-01-01 00:00:00"},
        TimeCase{"IntoALeapDay", "20240228", "150000", "2024-02-29 00:00:00"},
        TimeCase{"PastFebruaryOfACommonYear", "20230228", "1530", "2023-03-01 00:30:00"},
        TimeCase{"TheLastSecondOfTheUtcDay", "20240630", "235959", "2024-07-01 08:59:59"}),
    [](const testing::TestParamInfo<TimeCase>& row) { return row.param.name; });

// A mode of a file and what the log writes for it in each spelling.
struct ModeCase {
    const char* mode;
    const char* submode;
    const char* log;   // designators
    const char* adif;  // ADIF's names
};

class AdifModeTable : public testing::TestWithParam<ModeCase> {};

TEST_P(AdifModeTable, ReadsTheModeInTheSpellingChosen) {
    EXPECT_EQ(AdifModeToLog(GetParam().mode, GetParam().submode), GetParam().log);
    EXPECT_EQ(AdifModeToLog(GetParam().mode, GetParam().submode, ModeSpelling::designator),
              GetParam().log);
    EXPECT_EQ(AdifModeToLog(GetParam().mode, GetParam().submode, ModeSpelling::adif),
              GetParam().adif);
}

INSTANTIATE_TEST_SUITE_P(
    Import, AdifModeTable,
    testing::Values(
        ModeCase{"SSB", "", "A3J", "SSB"}, ModeCase{"SSB", "USB", "A3J", "SSB"},
        ModeCase{"ssb", "lsb", "A3J", "SSB"}, ModeCase{"USB", "", "A3J", "SSB"},
        ModeCase{"CW", "", "A1", "CW"}, ModeCase{"CW", "PCW", "A1", "CW"},
        ModeCase{"FM", "", "F3", "FM"}, ModeCase{"AM", "", "A3", "AM"},
        ModeCase{"RTTY", "", "RTTY", "RTTY"}, ModeCase{"FT8", "", "FT8", "FT8"},
        ModeCase{"MFSK", "FT4", "FT4", "FT4"}, ModeCase{"FT4", "", "FT4", "FT4"},
        ModeCase{"MFSK", "JS8", "JS8", "JS8"}, ModeCase{"PSK", "PSK31", "PSK31", "PSK31"},
        ModeCase{"PSK", "BPSK31", "PSK31", "PSK31"}, ModeCase{"JT65", "", "JT65", "JT65"},
        ModeCase{"MFSK", "MFSK16", "MFSK16", "MFSK16"}, ModeCase{"SSB", "XSB", "A3J", "SSB"},
        ModeCase{"DIGITALVOICE", "C4FM", "C4FM", "C4FM"}, ModeCase{"", "", "", ""},
        // A SUBMODE without its MODE, or beside one nobody knows, that is a mode of the log:
        // spelt as the log spells it, as an export of it reads back.
        ModeCase{"", "SSB", "A3J", "SSB"}, ModeCase{"XYZ", "CW", "A1", "CW"},
        ModeCase{"A3J", "", "A3J", "SSB"}));

struct LogModeCase {
    const char* log;
    const char* mode;
    const char* submode;
};

class AdifModeExport : public testing::TestWithParam<LogModeCase> {};

TEST_P(AdifModeExport, WritesTheModeAsAdifModeAndSubmodeFromEitherSpelling) {
    const CAdifMode mode = AdifModeFromLog(GetParam().log);
    EXPECT_EQ(mode.mode, GetParam().mode);
    EXPECT_EQ(mode.submode, GetParam().submode);
}

INSTANTIATE_TEST_SUITE_P(
    Export, AdifModeExport,
    testing::Values(LogModeCase{"A3J", "SSB", ""}, LogModeCase{"SSB", "SSB", ""},
                    LogModeCase{"J3E", "SSB", ""}, LogModeCase{"USB", "SSB", "USB"},
                    LogModeCase{"A1", "CW", ""}, LogModeCase{"CW", "CW", ""},
                    LogModeCase{"A1A", "CW", ""}, LogModeCase{"F3", "FM", ""},
                    LogModeCase{"FM", "FM", ""}, LogModeCase{"F3E", "FM", ""},
                    LogModeCase{"A3", "AM", ""}, LogModeCase{"AM", "AM", ""},
                    LogModeCase{"F1B", "RTTY", ""}, LogModeCase{"FT8", "FT8", ""},
                    LogModeCase{"FT4", "MFSK", "FT4"}, LogModeCase{"PSK31", "PSK", "PSK31"},
                    LogModeCase{"rtty", "RTTY", ""}, LogModeCase{"XYZ", "XYZ", ""}));

// A log's mode written out and read into a log of each spelling: the plain spellings go over
// to the log's, ADIF's MODE and SUBMODE alone say it, and any other text of the log comes back
// as it was.
TEST(AdifModeRoundTrip, EitherSpellingGoesOutAsAdifAndComesInAsTheLogSpellsIt) {
    const struct {
        const char* log;
        const char* mode;
        const char* submode;
        bool ownField;
        const char* adif;
        const char* designator;
    } cases[] = {
        {"CW", "CW", "", false, "CW", "A1"},         {"A1", "CW", "", false, "CW", "A1"},
        {"SSB", "SSB", "", false, "SSB", "A3J"},     {"A3J", "SSB", "", false, "SSB", "A3J"},
        {"FM", "FM", "", false, "FM", "F3"},         {"A3", "AM", "", false, "AM", "A3"},
        {"FT4", "MFSK", "FT4", false, "FT4", "FT4"}, {"FT8", "FT8", "", false, "FT8", "FT8"},
        {"J3E", "SSB", "", true, "J3E", "J3E"},      {"USB", "SSB", "USB", true, "USB", "USB"},
        {"cw", "CW", "", true, "cw", "cw"},
    };
    for (const auto& c : cases) {
        CQsoRecord qso;
        qso.CALL = "JA1ABC";
        qso.DATE = COrvDateTime(2024, 5, 1, 9, 0, 0);
        qso.MODE = c.log;
        const Fields fields = AdifFromQso(qso);
        const auto value = [&fields](const char* name) {
            for (const CAdifField& field : fields)
                if (field.name == name) return field.value;
            return std::string("<none>");
        };
        EXPECT_EQ(value("MODE"), c.mode) << c.log;
        EXPECT_EQ(value("SUBMODE"), *c.submode != '\0' ? c.submode : "<none>") << c.log;
        EXPECT_EQ(value("APP_KORVANE_MODE") != "<none>", c.ownField) << c.log;
        for (const ModeSpelling spelling : {ModeSpelling::adif, ModeSpelling::designator}) {
            CQsoRecord read;
            ASSERT_TRUE(AdifToQso(Record(fields), "log.adi", read, spelling).Taken());
            EXPECT_EQ(read.MODE, spelling == ModeSpelling::adif ? c.adif : c.designator) << c.log;
        }
    }
}

struct RefusalCase {
    const char* name;
    Fields fields;
    const char* refusal;
};

class AdifRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(AdifRefusal, RefusesARecordThatIsNoQsoWithItsReason) {
    CQsoRecord qso;
    qso.CALL = "UNTOUCHED";
    const CAdifImported result = AdifToQso(Record(GetParam().fields), "log.adi", qso);
    EXPECT_FALSE(result.Taken());
    EXPECT_EQ(result.refusal, GetParam().refusal);
    EXPECT_EQ(qso.CALL, "UNTOUCHED");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, AdifRefusal,
    testing::Values(RefusalCase{"NoCall",
                                {{"QSO_DATE", "20240101"}, {"TIME_ON", "0000"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡"},
                    RefusalCase{"ABlankCall",
                                {{"CALL", "  "}, {"QSO_DATE", "20240101"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡"},
                    RefusalCase{"ACallOfNulBytesOnly",
                                {{"CALL", std::string(2, '\0')}, {"QSO_DATE", "20240101"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡"},
                    RefusalCase{"NoDate",
                                {{"CALL", "JA1"}, {"TIME_ON", "0000"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞには日付がありません｡"},
                    RefusalCase{"AnImpossibleDate",
                                {{"CALL", "JA1"}, {"QSO_DATE", "20240230"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞの日付が不正です｡"},
                    RefusalCase{"ADateInAnotherForm",
                                {{"CALL", "JA1"}, {"QSO_DATE", "2024-01-01"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞの日付が不正です｡"},
                    RefusalCase{"AnImpossibleTime",
                                {{"CALL", "JA1"}, {"QSO_DATE", "20240101"}, {"TIME_ON", "2460"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞの時刻が不正です｡"},
                    RefusalCase{"ATimeOfFiveDigits",
                                {{"CALL", "JA1"}, {"QSO_DATE", "20240101"}, {"TIME_ON", "12300"}},
                                "log.adi の 3 件目のﾚｺｰﾄﾞの時刻が不正です｡"}),
    [](const testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

// A mode a file writes with a NUL after it, or as the SUBMODE of a MODE nobody knows, is the
// log's own mode once the column has dropped the NUL, and is spelt as the log spells it.
TEST(AdifToQso, AModeThatIsTheLogsOnlyAfterItsNulIsSpeltAsTheLogSpellsIt) {
    const struct {
        std::string mode;
        std::string submode;
        const char* designator;
    } cases[] = {
        {"MFSK", std::string("AM\0", 3), "A3"},
        {"", std::string("SSB\0\0", 5), "A3J"},
        {std::string("CW\0", 3), "", "A1"},
    };
    for (const auto& c : cases) {
        CQsoRecord qso;
        ASSERT_TRUE(AdifToQso(Record({{"CALL", "JA1ABC"},
                                      {"QSO_DATE", "20240501"},
                                      {"TIME_ON", "0900"},
                                      {"MODE", c.mode},
                                      {"SUBMODE", c.submode}}),
                              "log.adi", qso, ModeSpelling::designator)
                        .Taken());
        EXPECT_EQ(qso.MODE, c.designator) << c.designator;
    }
}

TEST(AdifToQso, PassesTheReadersProblemOn) {
    CAdifRecord record;
    record.number = 9;
    record.problem = "log.adi の 9 件目のﾚｺｰﾄﾞはﾌｧｲﾙの終わりで途切れています｡";
    CQsoRecord qso;
    EXPECT_EQ(AdifToQso(record, "log.adi", qso).refusal, record.problem);
}

TEST(AdifToQso, CutsLongTextsToTheColumnAndSaysSo) {
    std::string name;
    for (int i = 0; i < 200; ++i) name += "山";  // 400 bytes of CP932
    CQsoRecord qso;
    const CAdifImported result = AdifToQso(
        Record({{"CALL", "JA1"}, {"QSO_DATE", "20240101"}, {"NAME", name}}), "log.adi", qso);
    ASSERT_TRUE(result.Taken());
    std::string cut;
    for (int i = 0; i < 127; ++i) cut += "山";
    EXPECT_EQ(qso.NAME, cut);
    EXPECT_EQ(result.notes, (std::vector<std::string>{
                                "log.adi の 3 件目のﾚｺｰﾄﾞには時刻がないため 00:00 UTC としました｡",
                                "log.adi の 3 件目のﾚｺｰﾄﾞの NAME を 255 ﾊﾞｲﾄに切り詰めました｡"}));
    EXPECT_EQ(qso.DATE.Format("%Y-%m-%d %H:%M"), "2024-01-01 09:00");
}

struct FieldCase {
    const char* name;
    Fields fields;  // besides CALL and QSO_DATE
    std::string CQsoRecord::*column;
    const char* value;
};

class AdifFieldMapping : public testing::TestWithParam<FieldCase> {};

TEST_P(AdifFieldMapping, FillsTheColumn) {
    // The case's fields first: a record's first field of a name is the one read.
    Fields fields = GetParam().fields;
    fields.insert(fields.end(),
                  {{"CALL", "JA1ABC"}, {"QSO_DATE", "20240101"}, {"TIME_ON", "0000"}});
    CQsoRecord qso;
    ASSERT_TRUE(AdifToQso(Record(fields), "log.adi", qso).Taken());
    EXPECT_EQ(qso.*GetParam().column, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, AdifFieldMapping,
    testing::Values(
        FieldCase{"FrequencyWithoutZerosPastTheThirdDecimal",
                  {{"FREQ", "14.074000"}},
                  &CQsoRecord::FREQ,
                  "14.074"},
        FieldCase{
            "FrequencyKeepsItsThreeDecimals", {{"FREQ", "7.050"}}, &CQsoRecord::FREQ, "7.050"},
        FieldCase{"FrequencyAlwaysWithAPoint", {{"FREQ", "7"}}, &CQsoRecord::FREQ, "7.0"},
        FieldCase{"FrequencyFromTheBand", {{"BAND", "40M"}}, &CQsoRecord::FREQ, "7.0"},
        FieldCase{"FrequencyFromTheBandWhenFreqIsNoNumber",
                  {{"FREQ", "14,074"}, {"BAND", "20m"}},
                  &CQsoRecord::FREQ,
                  "14.0"},
        FieldCase{"NoFrequencyWithoutEither", {{"BAND", "99m"}}, &CQsoRecord::FREQ, ""},
        FieldCase{"CodeFromKorvanesOwnFieldFirst",
                  {{"CNTY", "1001"}, {"APP_KORVANE_CODE", "1002A"}},
                  &CQsoRecord::CODE,
                  "1002A"},
        FieldCase{"CodeFromAJapaneseCnty", {{"CNTY", "01001"}}, &CQsoRecord::CODE, "01001"},
        FieldCase{"NoCodeFromAUsCounty", {{"CNTY", "MA,Middlesex"}}, &CQsoRecord::CODE, ""},
        FieldCase{"ACallCutShortLosesTheBlanksAtItsEnd",
                  {{"CALL", "JA1" + std::string(300, ' ') + "X"}},
                  &CQsoRecord::CALL,
                  "JA1"},
        FieldCase{
            "CallWithAPrefixStaysWhole", {{"CALL", "W1/JA1ABC"}}, &CQsoRecord::CALL, "W1/JA1ABC"},
        FieldCase{"CallWithPrefixAndSuffix", {{"CALL", "KH0/JA1ABC/P"}}, &CQsoRecord::PTBL, "P"},
        FieldCase{"NameIntlBeforeName",
                  {{"NAME", "Yamada"}, {"NAME_INTL", "山田"}},
                  &CQsoRecord::NAME,
                  "山田"},
        FieldCase{"ReceivedQslMarked", {{"QSL_RCVD", "y"}}, &CQsoRecord::RCV, "*"},
        FieldCase{"RequestedQslKeptAsItsLetter", {{"QSL_SENT", "R"}}, &CQsoRecord::SEND, "R"}),
    [](const testing::TestParamInfo<FieldCase>& row) { return row.param.name; });

}  // namespace
