#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/AdifReader.h"
#include "support/TempDir.h"
#include "util/OrvException.h"

namespace {

using Fields = std::vector<CAdifField>;

CAdifFile Adi(const std::string& bytes) { return AdifParse(bytes, "log.adi", AdifFormat::adi); }
CAdifFile Adx(const std::string& bytes) { return AdifParse(bytes, "log.adx", AdifFormat::adx); }

TEST(AdifReader, ReadsAHeaderlessFileAsRealProgramsWriteIt) {
    const CAdifFile file =
        Adi("<call:6>JA1ABC <QSO_DATE:8:D>20240501\r\n<Time_On:4>1230<FREQ:6:N>14.074"
            " text between fields <gridsquare:0><APP_WSJTX_TEST:1>x<MYFIELD:2>ok<eor>\n"
            "<CALL:5>JH1XY<EOR>");
    EXPECT_TRUE(file.header.empty());
    EXPECT_FALSE(file.cp932);
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].number, 1);
    EXPECT_EQ(file.records[0].problem, "");
    EXPECT_EQ(file.records[0].fields, (Fields{{"CALL", "JA1ABC"},
                                              {"QSO_DATE", "20240501"},
                                              {"TIME_ON", "1230"},
                                              {"FREQ", "14.074"},
                                              {"GRIDSQUARE", ""},
                                              {"APP_WSJTX_TEST", "x"},
                                              {"MYFIELD", "ok"}}));
    EXPECT_EQ(file.records[1].number, 2);
    EXPECT_EQ(file.records[1].fields, (Fields{{"CALL", "JH1XY"}}));
    ASSERT_NE(file.records[0].Find("GRIDSQUARE"), nullptr);
    EXPECT_EQ(*file.records[0].Find("GRIDSQUARE"), "");
    EXPECT_EQ(file.records[0].Find("NAME"), nullptr);
}

TEST(AdifReader, TakesTheHeaderUpToItsEnd) {
    const CAdifFile file =
        Adi("Exported by some <program> on a day\n<adif_ver:5>3.1.4 <PROGRAMID:4>Test\n<eoh>\n"
            "<call:3>JA1<eor>");
    EXPECT_EQ(file.header, (Fields{{"ADIF_VER", "3.1.4"}, {"PROGRAMID", "Test"}}));
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].fields, (Fields{{"CALL", "JA1"}}));

    // Some programs start the header with its first field.
    const CAdifFile tight = Adi("<ADIF_VER:5>3.1.4<EOH><CALL:3>JA2<EOR>");
    EXPECT_EQ(tight.header, (Fields{{"ADIF_VER", "3.1.4"}}));
    ASSERT_EQ(tight.records.size(), 1u);
    EXPECT_EQ(tight.records[0].fields, (Fields{{"CALL", "JA2"}}));
}

struct LengthCase {
    const char* name;
    std::string bytes;
    Fields fields;  // of the one record
};

class AdifLength : public testing::TestWithParam<LengthCase> {};

TEST_P(AdifLength, ReadsTheFieldWhicheverWayItsLengthCounts) {
    const CAdifFile file = Adi(GetParam().bytes);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].problem, "");
    EXPECT_EQ(file.records[0].fields, GetParam().fields);
}

// 山田 is 6 bytes of UTF-8 and 2 characters; "44 characters holding kanji" as WSJT-X writes.
const std::string kComment = "漢字: two kanji in a comment of 44 characters!";

INSTANTIATE_TEST_SUITE_P(
    Rule, AdifLength,
    testing::Values(
        LengthCase{"BytesAsTheStandardCounts",
                   "<name:6>山田<qth:2>AB<eor>",
                   {{"NAME", "山田"}, {"QTH", "AB"}}},
        LengthCase{"CharactersAsSomeProgramsCount",
                   "<name:2>山田<qth:2>AB<eor>",
                   {{"NAME", "山田"}, {"QTH", "AB"}}},
        LengthCase{"CharactersOfAWsjtxComment",
                   "<comment:44>" + kComment + "\n<call:3>JA1<eor>",
                   {{"COMMENT", kComment}, {"CALL", "JA1"}}},
        LengthCase{
            "CharactersBeforeTheRecordEnd", "<name:5>山田 太郎<eor>", {{"NAME", "山田 太郎"}}},
        LengthCase{"CharactersBeforeWhiteSpace",
                   "<call:3>JA1<name:2>山田\r\n<eor>",
                   {{"CALL", "JA1"}, {"NAME", "山田"}}},
        LengthCase{"NeitherCountFitsTheBytesCutToAWholeCharacter",
                   "<name:4>山田XYZ<eor>",
                   {{"NAME", "山"}}},
        LengthCase{"ALengthThatWouldSwallowTheRecordEndStopsThere",
                   "<name:12>ABC<eor> trailing text",
                   {{"NAME", "ABC"}}},
        LengthCase{"BytesThatHoldARecordEnd", "<notes:9>a <eor> b<eor>", {{"NOTES", "a <eor> b"}}},
        LengthCase{"DataHoldingATagLikeTextByItsByteCount",
                   "<rem:8>a<b:1>cd<eor>",
                   {{"REM", "a<b:1>cd"}}}),
    [](const testing::TestParamInfo<LengthCase>& row) { return row.param.name; });

TEST(AdifReader, ReportsARecordCutOffAtTheEndOfTheFile) {
    for (const std::string tail :
         {"<call:3>JA2<qso_date:8>2024", "<call:3>JA2<qso_date:8>20240501"}) {
        const CAdifFile file = Adi("<call:3>JA1<eor>\n" + tail);
        ASSERT_EQ(file.records.size(), 2u) << tail;
        EXPECT_EQ(file.records[0].fields, (Fields{{"CALL", "JA1"}}));
        EXPECT_TRUE(file.records[1].fields.empty()) << tail;
        EXPECT_EQ(file.records[1].problem,
                  "log.adi の 2 件目のﾚｺｰﾄﾞはﾌｧｲﾙの終わりで途切れています｡");
    }
}

TEST(AdifReader, RefusesARecordWhoseLengthRunsPastTheFileAndReadsOnAfterIt) {
    const CAdifFile file = Adi("<call:3>JA1<eor><call:90>JA2<eor><call:3>JA3<eor>");
    ASSERT_EQ(file.records.size(), 3u);
    EXPECT_EQ(file.records[1].problem,
              "log.adi の 2 件目のﾚｺｰﾄﾞの CALL の長さがﾌｧｲﾙの終わりを越えています｡");
    EXPECT_TRUE(file.records[1].fields.empty());
    EXPECT_EQ(file.records[2].fields, (Fields{{"CALL", "JA3"}}));

    const CAdifFile last = Adi("<call:3>JA1<eor><call:99999999999999999999>JA2");
    ASSERT_EQ(last.records.size(), 2u);
    EXPECT_EQ(last.records[1].problem, "log.adi の 2 件目のﾚｺｰﾄﾞはﾌｧｲﾙの終わりで途切れています｡");
}

TEST(AdifReader, ReadsAFileThatIsNotUtf8AsCp932) {
    // 山田 in CP932, counted in bytes as such a program writes it.
    const CAdifFile old = Adi("<call:3>JA1<name:4>\x8E\x52\x93\x63<eor>");
    EXPECT_TRUE(old.cp932);
    ASSERT_EQ(old.records.size(), 1u);
    EXPECT_EQ(old.records[0].fields, (Fields{{"CALL", "JA1"}, {"NAME", "山田"}}));

    const CAdifFile utf8 = Adi("\xEF\xBB\xBF<call:3>JA1<name:6>山田<eor>");
    EXPECT_FALSE(utf8.cp932);
    ASSERT_EQ(utf8.records.size(), 1u);
    EXPECT_EQ(utf8.records[0].fields, (Fields{{"CALL", "JA1"}, {"NAME", "山田"}}));
}

TEST(AdifReader, ReadsAdx) {
    const CAdifFile file =
        Adx("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment <RECORD> -->\n<ADX>\n"
            "<HEADER><ADIF_VER>3.1.4</ADIF_VER><USERDEF FIELDID=\"1\" TYPE=\"N\">EPC</USERDEF>"
            "</HEADER>\n<RECORDS>\n<RECORD>\n  <CALL>JA1ABC</CALL>\n  <name>&#x5C71;&#30000; &amp; "
            "&lt;&gt;&quot;&apos;</name>\n  <GRIDSQUARE/>\n  <QTH><![CDATA[a<b]]></QTH>\n"
            "  <APP PROGRAMID=\"Korvane\" FIELDNAME=\"code\" TYPE=\"S\">1001</APP>\n"
            "  <USERDEF FIELDNAME=\"epc\">0123</USERDEF><USERDEF>loose</USERDEF>\n</RECORD>\n"
            "<record><CALL>JH1<b>X</b></CALL></record>\n"
            "<RECORD><CALL>JA3</CALL></RECORD>\n<RECORD><CALL>JA4</CALL>");
    EXPECT_EQ(file.header, (Fields{{"ADIF_VER", "3.1.4"}, {"USERDEF1", "EPC"}}));
    ASSERT_EQ(file.records.size(), 4u);
    EXPECT_EQ(file.records[0].fields, (Fields{{"CALL", "JA1ABC"},
                                              {"NAME", "山田 & <>\"'"},
                                              {"GRIDSQUARE", ""},
                                              {"QTH", "a<b"},
                                              {"APP_KORVANE_CODE", "1001"},
                                              {"EPC", "0123"},
                                              {"USERDEF", "loose"}}));
    EXPECT_EQ(file.records[1].problem, "log.adx の 2 件目のﾚｺｰﾄﾞが不正です｡");
    EXPECT_TRUE(file.records[1].fields.empty());
    EXPECT_EQ(file.records[2].fields, (Fields{{"CALL", "JA3"}}));
    EXPECT_EQ(file.records[3].problem, "log.adx の 4 件目のﾚｺｰﾄﾞはﾌｧｲﾙの終わりで途切れています｡");
}

TEST(AdifReader, ReadsAFileByItsFormat) {
    CTempDir dir;
    dir.WriteBytes("log.adx", "<ADX><RECORDS><RECORD><CALL>JA1</CALL></RECORD></RECORDS></ADX>");
    dir.WriteBytes("xml.adi",
                   "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA2</CALL>"
                   "</RECORD></RECORDS></ADX>");
    dir.WriteBytes("log.adi", "<CALL:3>JA3<EOR>");
    EXPECT_EQ(AdifReadFile(dir.File("log.adx")).records.at(0).fields, (Fields{{"CALL", "JA1"}}));
    EXPECT_EQ(AdifReadFile(dir.File("xml.adi")).records.at(0).fields, (Fields{{"CALL", "JA2"}}));
    EXPECT_EQ(AdifReadFile(dir.File("log.adi")).records.at(0).fields, (Fields{{"CALL", "JA3"}}));
    try {
        AdifReadFile(dir.File("missing.adi"));
        FAIL() << "a missing file was read";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), dir.File("missing.adi") + " を開けません｡");
    }
}

}  // namespace
