#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest/ContestLog.h"
#include "store/QsoRecord.h"
#include "util/OrvText.h"

namespace {

CContestDefinition Shipped(const std::string& fileName) {
    for (const auto& shipped : ShippedContests())
        if (fileName == shipped.fileName)
            return ReadContestDefinition(OrvUtf8ToCp932(shipped.text), shipped.fileName);
    throw std::runtime_error("no such shipped contest");
}

CContestQso Qso(const char* call, const char* freq, const char* mode, const char* received,
                const char* rst = "59") {
    CContestQso qso;
    qso.date = COrvDateTime(2027, 4, 24, 21, 5, 0);
    qso.call = call;
    qso.freq = freq;
    qso.mode = mode;
    qso.sentRst = rst;
    qso.receivedRst = rst;
    qso.sent = "10H";
    qso.received = received;
    return qso;
}

struct CExchangeCase {
    const char* name;
    const char* contest;
    const char* text;
    std::vector<std::string> values;
    const char* error;
};

class Exchange : public testing::TestWithParam<CExchangeCase> {};

TEST_P(Exchange, ReadsAsTheDefinitionSays) {
    const auto def = Shipped(GetParam().contest);
    const auto reading = ReadExchange(def, def.received, GetParam().text);
    EXPECT_EQ(reading.error, GetParam().error);
    if (reading.error.empty()) {
        EXPECT_EQ(reading.values, GetParam().values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Exchange,
    testing::Values(
        CExchangeCase{"PrefectureAndPower", "ALLJA.kcd", "13h", {"13", "H"}, ""},
        CExchangeCase{"HokkaidoSubPrefecture", "ALLJA.kcd", "101M", {"101", "M"}, ""},
        CExchangeCase{"PrefectureOffTheList",
                      "ALLJA.kcd",
                      "49H",
                      {},
                      "都府県支庁ナンバー \"49\" はこのコンテストにありません"},
        CExchangeCase{"PowerLetterMissing",
                      "ALLJA.kcd",
                      "13",
                      {},
                      "空中線電力の文字がありません（PLMH のどれか）"},
        CExchangeCase{"SomethingAfterTheNumber",
                      "ALLJA.kcd",
                      "13HX",
                      {},
                      "ナンバーの終わりに余分な \"X\" があります"},
        CExchangeCase{"CityCode", "ALLCG.kcd", "100105 L", {"100105", "L"}, ""},
        CExchangeCase{"CityCodeTooShort",
                      "ALLCG.kcd",
                      "101L",
                      {},
                      "市郡区ナンバー \"101\" はこのコンテストにありません"},
        CExchangeCase{"AreaAsAPrefecture", "FD.kcd", "25P", {"25", "P"}, ""},
        CExchangeCase{"AreaAsACode", "FD.kcd", "1001P", {"1001", "P"}, ""},
        CExchangeCase{"Age", "AA.kcd", "35", {"35"}, ""},
        CExchangeCase{
            "AgeOfThreeDigits", "AA.kcd", "135", {}, "年齢 \"135\" はこのコンテストにありません"},
        CExchangeCase{"Serial", "SERIAL.kcd", "012", {"012"}, ""},
        CExchangeCase{"NoSerial", "SERIAL.kcd", "", {}, "シリアルナンバーがありません"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ContestLog, ATypedCallIsADuplicateOnlyOnTheSameBandAndMode) {
    CContestLog log(Shipped("ALLJA.kcd"));
    log.Add(Qso("JA1ABC", "7.010", "CW", "10H", "599"));
    EXPECT_TRUE(log.Check("ja1abc", "7.020", "A1", "").dupe);
    EXPECT_FALSE(log.Check("JA1ABC", "7.080", "SSB", "").dupe);
    EXPECT_FALSE(log.Check("JA1ABC", "21.050", "CW", "").dupe);
    EXPECT_FALSE(log.Check("JA1ABC/2", "7.010", "CW", "").dupe);
    EXPECT_EQ(log.Check("JA1ABC", "7.020", "CW", "").band, "7");
    EXPECT_EQ(log.Check("JA1ABC", "10.120", "CW", "").band, "");
}

TEST(ContestLog, DupeRulesOfTheDefinitionHold) {
    CContestLog aa(Shipped("AA.kcd"));  // the same band whatever the mode
    aa.Add(Qso("BV2AA", "14.010", "CW", "40", "599"));
    EXPECT_TRUE(aa.Check("BV2AA", "14.200", "SSB", "").dupe);
    EXPECT_FALSE(aa.Check("BV2AA", "21.200", "SSB", "").dupe);
}

TEST(ContestLog, ANewMultiplierIsPerBandAndKnownOnlyOnceTheExchangeReads) {
    CContestLog log(Shipped("ALLJA.kcd"));
    log.Add(Qso("JA1ABC", "7.080", "SSB", "10H"));
    EXPECT_EQ(log.Check("JA1XYZ", "7.080", "SSB", "").newMultiplier, std::nullopt);
    EXPECT_EQ(log.Check("JA1XYZ", "7.080", "SSB", "10M").newMultiplier, false);
    EXPECT_EQ(log.Check("JA1XYZ", "21.400", "SSB", "10M").newMultiplier, true);
    const auto answer = log.Check("JA2XYZ", "7.080", "SSB", "20M");
    EXPECT_EQ(answer.newMultiplier, true);
    EXPECT_EQ(answer.multiplier, "20");
    // A duplicate brings nothing, however new its exchange looks.
    EXPECT_EQ(log.Check("JA1ABC", "7.080", "SSB", "25H").newMultiplier, false);
}

TEST(ContestLog, TheScoreIsTheSumOfPointsTimesTheSumOfMultipliersPerBand) {
    CContestLog log(Shipped("ALLJA.kcd"));
    log.Add(Qso("JA1AAA", "7.080", "SSB", "10H"));
    log.Add(Qso("JA1BBB", "7.080", "SSB", "10M"));
    log.Add(Qso("JA1AAA", "7.090", "SSB", "10H"));  // duplicate: no points
    log.Add(Qso("JA2CCC", "21.400", "SSB", "20L"));
    log.Add(Qso("JA1AAA", "21.400", "SSB", "10H"));
    log.Add(Qso("JA3DDD", "21.400", "SSB", "99H"));  // broken exchange: logged, no points
    EXPECT_EQ(log.Qsos().size(), 6u);
    EXPECT_TRUE(log.Qsos()[2].dupe);
    EXPECT_EQ(log.Qsos()[2].points, 0);
    EXPECT_EQ(log.Qsos()[5].points, 0);
    EXPECT_EQ(log.QsoCount(), 4);
    EXPECT_EQ(log.TotalPoints(), 4);
    EXPECT_EQ(log.TotalMultipliers(), 3);  // 10 on 7 MHz; 20 and 10 on 21 MHz
    EXPECT_EQ(log.Score(), 12);
    const auto bands = log.Bands();
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].band, "7");
    EXPECT_EQ(bands[0].qsos, 2);
    EXPECT_EQ(bands[0].multipliers, 1);
    EXPECT_EQ(bands[1].band, "21");
    EXPECT_EQ(bands[1].points, 2);
    EXPECT_EQ(bands[1].multipliers, 2);
}

TEST(ContestLog, BandPointsAndPrefixMultipliersOfTheAllAsian) {
    CContestLog log(Shipped("AA.kcd"));
    log.Add(Qso("BV2AA", "3.510", "CW", "40", "599"));
    log.Add(Qso("BV2BB", "3.510", "CW", "50", "599"));
    log.Add(Qso("9M2XX", "7.010", "CW", "30", "599"));
    EXPECT_EQ(log.TotalPoints(), 2 + 2 + 1);
    EXPECT_EQ(log.TotalMultipliers(), 2);
    EXPECT_EQ(log.Score(), 10);
}

TEST(ContestLog, ContestsWithoutMultipliersScoreTheirPointsAndCountTheSerialUp) {
    CContestLog log(Shipped("SERIAL.kcd"));
    EXPECT_EQ(log.NextSerial(), 1);
    auto qso = Qso("JA1AAA", "14.010", "CW", "005", "599");
    qso.sent = log.SerialText(log.NextSerial());
    EXPECT_EQ(qso.sent, "001");
    log.Add(qso);
    qso.call = "JA1BBB";
    qso.sent = log.SerialText(log.NextSerial());
    log.Add(qso);
    EXPECT_EQ(log.NextSerial(), 3);
    EXPECT_EQ(log.Score(), 2);
}

struct CPrefixCase {
    const char* call;
    const char* prefix;
};
class Prefix : public testing::TestWithParam<CPrefixCase> {};
TEST_P(Prefix, IsCutAsTheWpxRuleCutsIt) {
    EXPECT_EQ(CallPrefix(GetParam().call), GetParam().prefix);
}
INSTANTIATE_TEST_SUITE_P(Cases, Prefix,
                         testing::Values(CPrefixCase{"JA1ABC", "JA1"}, CPrefixCase{"9M2XX", "9M2"},
                                         CPrefixCase{"A61AJ", "A61"}, CPrefixCase{"4X1AB", "4X1"},
                                         CPrefixCase{"ja1abc/3", "JA3"},
                                         CPrefixCase{"BV2A/P", "BV2"}));

TEST(ContestLog, ValidateSaysWhatKeepsAQsoOut) {
    CContestLog log(Shipped("ALLJA.kcd"));
    EXPECT_EQ(log.Validate(Qso("JA1AAA", "7.080", "SSB", "10H")), "");
    EXPECT_EQ(log.Validate(Qso("JA1AAA", "10.120", "SSB", "10H")),
              "周波数 \"10.120\" はこのコンテストのバンドにありません");
    EXPECT_EQ(log.Validate(Qso("JA1AAA", "7.080", "RTTY", "10H")),
              "モード \"RTTY\" はこのコンテストのモードにありません");
    EXPECT_EQ(log.Validate(Qso("JA1AAA", "7.010", "CW", "10H", "59")),
              "受信 RST \"59\" は599の形ではありません");
    EXPECT_EQ(log.Validate(Qso("JA1AAA", "7.080", "SSB", "10")),
              "受信ナンバー: 空中線電力の文字がありません（PLMH のどれか）");
}

struct CStoreCase {
    const char* name;
    const char* contest;
    const char* received;
    const char* code;
    const char* rem1;
};
class Stored : public testing::TestWithParam<CStoreCase> {};

TEST_P(Stored, TheExchangeGoesToCodeAndRem1AndReadsBack) {
    const auto def = Shipped(GetParam().contest);
    auto qso = Qso("JA1ABC/1", "7.080", "SSB", GetParam().received);
    CQsoRecord record;
    record.CODE = "keep";
    StoreContestQso(def, qso, record);
    EXPECT_EQ(record.CODE, GetParam().code);
    EXPECT_EQ(record.REM1, GetParam().rem1);
    EXPECT_EQ(record.REM2, def.id + " 10H");
    EXPECT_EQ(record.HIS, "59");
    EXPECT_EQ(record.MY, "59");
    record.CALL = "JA1ABC";
    record.PTBL = "1";
    record.DATE = qso.date;
    record.FREQ = qso.freq;
    record.MODE = qso.mode;
    const auto back = ReadContestQso(def, record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->call, "JA1ABC/1");
    EXPECT_EQ(back->sent, "10H");
    EXPECT_EQ(back->received, OrvAsciiUpper(GetParam().received));
    EXPECT_EQ(back->date, qso.date);
    record.REM2 = "ALLJAX 10H";
    EXPECT_FALSE(ReadContestQso(def, record));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stored,
    testing::Values(CStoreCase{"PrefectureStaysInRem1", "ALLJA.kcd", "13h", "keep", "13H"},
                    CStoreCase{"CityCodeGoesToCode", "ALLCG.kcd", "100105L", "100105", "L"},
                    CStoreCase{"AreaAsACodeGoesToCode", "FD.kcd", "1001P", "1001", "P"},
                    CStoreCase{"AreaAsAPrefectureStaysInRem1", "FD.kcd", "25P", "keep", "25P"},
                    CStoreCase{"SerialStaysInRem1", "SERIAL.kcd", "012", "keep", "012"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ContestLog, TheReceivedNumberIsTakenFromCodeAndRem1AsTyped) {
    const auto cg = Shipped("ALLCG.kcd");
    EXPECT_EQ(ReceivedNumberOf(cg, "", "1001h"), "1001H");
    EXPECT_EQ(ReceivedNumberOf(cg, "1001", "H"), "1001H");
    EXPECT_EQ(ReceivedNumberOf(cg, "1001", "1002H"), "1002H");
    const auto ja = Shipped("ALLJA.kcd");
    EXPECT_EQ(ReceivedNumberOf(ja, "1001", "13H"), "13H");
    EXPECT_EQ(ReceivedNumberOf(ja, "1001", "H"), "H");
}

}  // namespace
