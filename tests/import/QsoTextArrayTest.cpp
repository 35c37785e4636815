#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "import/QsoTextArray.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

using namespace std::string_literals;

// A line of the 17 fields joined by TABs, in CP932.
std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
    return OrvUtf8ToCp932(line);
}

const std::vector<std::string> kNames{"NO",   "CALL", "PTBL", "CODE", "GL",  "FREQ",
                                      "MODE", "NAME", "QSL",  "SEND", "RCV", "DATE",
                                      "HIS",  "MY",   "QTH",  "REM1", "REM2"};
const std::string kNamesLine = Line(kNames);
const std::string kQsoLine =
    Line({"57", "JA1ABC", "2", "100110", "PM95", "7.025", "CW", "山田", "J", "", "R",
          "2001-02-03 04:05", "599", "579", "東京都千代田区", "ﾘﾓｰﾄ", "via bureau"});

CQsoRecord QsoOfLine() {
    CQsoRecord r;
    r.NO = 57;
    r.CALL = "JA1ABC";
    r.PTBL = "2";
    r.CODE = "100110";
    r.GL = "PM95";
    r.FREQ = "7.025";
    r.MODE = "CW";
    r.NAME = "山田";
    r.QSL = "J";
    r.RCV = "R";
    r.DATE = COrvDateTime(2001, 2, 3, 4, 5, 0);
    r.HIS = "599";
    r.MY = "579";
    r.QTH = "東京都千代田区";
    r.REM1 = "ﾘﾓｰﾄ";
    r.REM2 = "via bureau";
    return r;
}

std::vector<CQsoRecord> Load(const std::string& bytes) {
    CTempDir dir;
    dir.WriteBytes("qso.txt", bytes);
    CQsoTextArray rows;
    rows.Load(dir.File("qso.txt"));
    return rows.GetRows();
}

// Compares the data of two lists of records and names the first that differs.
void ExpectSameRows(const std::vector<CQsoRecord>& actual,
                    const std::vector<CQsoRecord>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i].SameData(expected[i])) << "row " << i << ": " << actual[i].CALL;
        EXPECT_EQ(actual[i].DATE.GetStatus(), expected[i].DATE.GetStatus()) << "row " << i;
    }
}

TEST(QsoTextArray, EachFieldGoesToItsColumn) {
    ExpectSameRows(Load(kQsoLine + "\r\n"), {QsoOfLine()});
}

TEST(QsoTextArray, FieldsAreTrimmedAndTheLastTakesTheRestOfTheLine) {
    const std::string line = Line({" 12 ", " JA1ABC\v", "\f", "", "", " 7.025 ", "", "", "", "", "",
                                   " 2001-02-03 04:05 ", "", "", "", "", "\t a\tb \t c\t "});
    CQsoRecord expected;
    expected.NO = 12;
    expected.CALL = "JA1ABC";
    expected.FREQ = "7.025";
    expected.DATE = COrvDateTime(2001, 2, 3, 4, 5, 0);
    expected.REM2 = "a\tb \t c";
    ExpectSameRows(Load(line + "\r\n"), {expected});
}

TEST(QsoTextArray, SixteenTabsAloneMakeAnEmptyRowWithAnUnreadableDate) {
    CQsoRecord expected;
    expected.DATE = COrvDateTime::Invalid();
    ExpectSameRows(Load(std::string(16, '\t') + "\r\n"), {expected});
}

struct NumberCase {
    const char* text;
    std::int32_t number;
};

TEST(QsoTextArray, TheNumberIsTheLeadingWholeNumber) {
    const std::vector<NumberCase> cases{{"42", 42},
                                        {"+7", 7},
                                        {"-5", -5},
                                        {"12abc", 12},
                                        {"abc", 0},
                                        {"", 0},
                                        {"1 2", 1},
                                        {"-", 0},
                                        {"3.9", 3},
                                        {"99999999999", 2147483647},
                                        {"-99999999999", -2147483647 - 1}};
    for (const NumberCase& c : cases) {
        std::vector<std::string> fields(17);
        fields[0] = c.text;
        EXPECT_EQ(CQsoTextArray::ParseLine(Line(fields), 1).NO, c.number) << c.text;
    }
}

struct DateCase {
    const char* text;
    COrvDateTime date;
};

TEST(QsoTextArray, TheDateIsReadOrMarkedUnreadable) {
    const std::vector<DateCase> cases{
        {"2001-02-03 04:05:06", COrvDateTime(2001, 2, 3, 4, 5, 6)},
        {"2001/2/3 4:05", COrvDateTime(2001, 2, 3, 4, 5, 0)},
        {"2001-02-03", COrvDateTime(2001, 2, 3)},
        {"2001-02-30 00:00", COrvDateTime::Invalid()},
        {"2001-13-01 00:00", COrvDateTime::Invalid()},
        {"2001-01-01 24:00", COrvDateTime::Invalid()},
        {"DATE", COrvDateTime::Invalid()},
        {"", COrvDateTime::Invalid()},
    };
    for (const DateCase& c : cases) {
        std::vector<std::string> fields(17);
        fields[11] = c.text;
        EXPECT_EQ(CQsoTextArray::ParseLine(Line(fields), 1).DATE, c.date) << c.text;
    }
}

TEST(QsoTextArray, ACallSignWithAQuoteIsKeptAsItIs) {
    std::vector<std::string> fields(17);
    fields[1] = "O'BRIEN";
    fields[14] = "it's";
    const CQsoRecord r = CQsoTextArray::ParseLine(Line(fields), 1);
    EXPECT_EQ(r.CALL, "O'BRIEN");
    EXPECT_EQ(r.QTH, "it's");
}

// The store keeps 255 CP932 bytes of a text; what the list shows and the duplicate check
// compares is what will be stored.
TEST(QsoTextArray, TextsAreCutTo255Cp932BytesWithoutSplittingACharacter) {
    std::vector<std::string> fields(17);
    std::string kana;
    for (int i = 0; i < 200; ++i) kana += "あ";
    fields[7] = kana;
    fields[15] = std::string(300, 'r');
    const CQsoRecord r = CQsoTextArray::ParseLine(Line(fields), 1);
    EXPECT_EQ(OrvCp932Length(r.NAME), 254u);
    EXPECT_EQ(r.NAME, kana.substr(0, 127 * 3));
    EXPECT_EQ(r.REM1, std::string(255, 'r'));
}

TEST(QsoTextArray, BytesThatAreNotCp932AndNulBytesNeverStopTheRead) {
    std::vector<std::string> fields(17);
    std::string line = Line(fields);
    line.insert(1, "JA\xFF\x81");           // CALL: an undefined byte and a lone lead byte
    line.insert(line.size() - 1, "x\0y"s);  // REM1, before the last TAB
    const std::vector<CQsoRecord> rows = Load(line + "\r\n" + line + "\n" + line);
    ASSERT_EQ(rows.size(), 3u);
    for (const CQsoRecord& r : rows) {
        EXPECT_EQ(r.CALL, "JA\uFFFD\uFFFD");
        EXPECT_EQ(r.REM1, "xy");
    }
}

struct FileCase {
    const char* name;
    std::string bytes;
    int rows;  // -1: refused
    const char* message;
};

class QsoTextFiles : public testing::TestWithParam<FileCase> {};

// Each file is read after one good file: a refused file leaves that file's rows, all of them.
TEST_P(QsoTextFiles, AreReadWholeOrRefused) {
    const FileCase& c = GetParam();
    CTempDir dir;
    dir.WriteBytes("before.txt", kQsoLine + "\r\n" + kQsoLine + "\r\n" + kQsoLine + "\r\n");
    dir.WriteBytes("qso.txt", c.bytes);
    CScriptedUi ui;
    CQsoTextArray rows;
    rows.Load(dir.File("before.txt"));
    ASSERT_EQ(rows.GetSize(), 3);
    if (c.rows >= 0) {
        rows.Load(dir.File("qso.txt"));
        EXPECT_EQ(rows.GetSize(), c.rows);
        for (const CQsoRecord& r : rows.GetRows()) EXPECT_TRUE(r.SameData(QsoOfLine()));
    } else {
        try {
            rows.Load(dir.File("qso.txt"));
            ADD_FAILURE() << "loaded";
        } catch (const COrvException& e) {
            // A file the line array refuses is named in its message.
            if (*c.message == '\0')
                EXPECT_NE(e.ErrorMessage().find(dir.File("qso.txt")), std::string::npos)
                    << e.ErrorMessage();
            else
                EXPECT_EQ(e.ErrorMessage(), c.message);
        }
        EXPECT_EQ(rows.GetSize(), 3);
    }
    EXPECT_TRUE(ui.asked.empty());
}

const std::string kQso = kQsoLine;
const std::string kShort = OrvUtf8ToCp932("58\tJA2XYZ" + std::string(14, '\t'));  // 15 TABs

INSTANTIATE_TEST_SUITE_P(
    Lines, QsoTextFiles,
    testing::Values(
        FileCase{"CrLfCrAndLfEachEndOneLine", kQso + "\r\n" + kQso + "\r" + kQso + "\n", 3, ""},
        FileCase{"TheLastLineNeedsNoBreak", kQso + "\r\n" + kQso, 2, ""},
        FileCase{"AnEndOfFileMarkEndsALine", kQso + "\x1A" + kQso, 2, ""},
        FileCase{"AnEmptyFileHasNoRows", "", 0, ""},
        FileCase{"FifteenTabsAreMalformed", kQso + "\r\n" + kShort + "\r\n" + kQso + "\r\n", -1,
                 "2 行目が不正です｡"},
        FileCase{"ABlankLineIsMalformed", kQso + "\r\n\r\n" + kQso + "\r\n", -1,
                 "2 行目が不正です｡"},
        FileCase{"LfCrMakesAnEmptyLine", kQso + "\n\r" + kQso + "\r\n", -1, "2 行目が不正です｡"},
        FileCase{"AnEndOfFileMarkAfterTheLastBreakIsAnEmptyLine", kQso + "\r\n" + kQso + "\r\n\x1A",
                 -1, "3 行目が不正です｡"},
        FileCase{"AShortFieldNameLineFailsAtLineOne", "NO\tCALL\tDATE\r\n" + kQso + "\r\n", -1,
                 "1 行目が不正です｡"},
        FileCase{"ATruncatedLastLineIsMalformed", kQso + "\r\n" + kQso.substr(0, 30), -1,
                 "2 行目が不正です｡"},
        FileCase{"ALineOfUtf16IsMalformed", "N\0O\0\t\0C\0"s + "\r\0\n\0"s, -1,
                 "1 行目が不正です｡"},
        FileCase{"ACompressedFileIsReadLikeAPlainOne",
                 "PVRO"s + static_cast<char>(kQso.size() + 2) + "\0\0\0"s +
                     static_cast<char>(kQso.size() + 2) + kQso + "\r\n" + "\0"s,
                 1, ""},
        FileCase{"ACompressedFileCutShortIsRefused",
                 "PVRO\x40\0\0\0\x10"
                 "abc"s,
                 -1, ""}),
    [](const testing::TestParamInfo<FileCase>& c) { return std::string(c.param.name); });

TEST(QsoTextArray, AFieldNameLineIsRowZeroAndTheImportBeginsAfterIt) {
    const std::vector<CQsoRecord> rows = Load(kNamesLine + "\r\n" + kQsoLine + "\r\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].NO, 0);
    EXPECT_EQ(rows[0].CALL, "CALL");
    EXPECT_EQ(rows[0].REM2, "REM2");
    EXPECT_EQ(rows[0].DATE.GetStatus(), COrvDateTime::invalid);
    EXPECT_TRUE(rows[1].SameData(QsoOfLine()));
    EXPECT_EQ(CQsoTextArray::FirstImportRow(true), 1);
    EXPECT_EQ(CQsoTextArray::FirstImportRow(false), 0);
}

TEST(QsoTextArray, AFileThatCannotBeReadIsShownAndKeepsTheRows) {
    CTempDir dir;
    dir.WriteBytes("before.txt", kQsoLine + "\r\n");
    CScriptedUi ui;
    CQsoTextArray rows;
    EXPECT_EQ(rows.Load(dir.File("before.txt")), "");
    const std::string message = rows.Load(dir.File("missing.txt"));
    EXPECT_NE(message.find(dir.File("missing.txt")), std::string::npos) << message;
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(rows.GetSize(), 1);
}

// Foreign bytes give rows or a refusal, and never a read outside the file (the sanitizers
// watch this test).
TEST(QsoTextArray, RandomBytesGiveRowsOrAMessage) {
    CTempDir dir;
    std::mt19937 random(20010203);
    for (int run = 0; run < 200; ++run) {
        std::string bytes(random() % 300, '\0');
        for (char& b : bytes) {
            const unsigned pick = random() % 8;
            b = pick == 0 ? '\t' : pick == 1 ? '\n' : static_cast<char>(random() % 256);
        }
        if (run % 4 == 0) {
            // A small declared length: a large one only asks for that much memory.
            const auto declared = static_cast<char>(random() % 128);
            bytes = "PVRO"s + declared + "\0\0\0"s + bytes;
        }
        dir.WriteBytes("random.txt", bytes);
        CScriptedUi ui;
        CQsoTextArray rows;
        try {
            rows.Load(dir.File("random.txt"));
        } catch (const COrvException& e) {
            EXPECT_FALSE(e.ErrorMessage().empty());
            EXPECT_EQ(rows.GetSize(), 0);
        }
    }
}

TEST(QsoTextArray, TheListShowsTheRowsAsTheImportListsDo) {
    CTempDir dir;
    std::vector<std::string> zero(17);
    zero[1] = "JA3Q";
    zero[11] = "1899-12-30 00:00";
    dir.WriteBytes("qso.txt", kQsoLine + "\r\n" + Line(zero) + "\r\n" + std::string(16, '\t'));
    CQsoTextArray rows;
    rows.Load(dir.File("qso.txt"));
    ASSERT_EQ(rows.GetSize(), 3);

    std::vector<std::string> titles, first, second, third, beyond;
    std::vector<int> widths;
    for (int c = 0; c <= CQsoTextArray::kColumnCount; ++c) {
        titles.push_back(CQsoTextArray::GetColumnTitle(c));
        widths.push_back(CQsoTextArray::GetColumnWidth(c));
        first.push_back(rows.GetCellText(0, c));
        second.push_back(rows.GetCellText(1, c));
        third.push_back(rows.GetCellText(2, c));
        beyond.push_back(rows.GetCellText(3, c) + rows.GetCellText(-1, c));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"No.", "Call", "Name", "Code", "QTH", "Date", "His",
                                                "My", "Freq", "Mode", "Q", "S", "R", "Rem1", "Rem2",
                                                "G.L.", ""}));
    EXPECT_EQ(widths, (std::vector<int>{6, 8, 12, 6, 28, 14, 3, 3, 8, 4, 1, 1, 1, 54, 54, 6, 0}));
    EXPECT_EQ(first,
              (std::vector<std::string>{"57*", "JA1ABC/2", "山田", "100110", "東京都千代田区",
                                        "01-02-03 04:05", "579", "599", "7.025", "CW", "J", "", "R",
                                        "ﾘﾓｰﾄ", "via bureau", "PM95", ""}));
    EXPECT_EQ(second[0], "0*");
    EXPECT_EQ(second[1], "JA3Q");
    EXPECT_EQ(second[5], "");  // the zero date-time
    EXPECT_EQ(third[5], "");   // an unreadable date
    EXPECT_EQ(beyond, std::vector<std::string>(17));

    // The import writes the number it assigns into the row.
    rows.GetAt(0).NO = 58;
    EXPECT_EQ(rows.GetCellText(0, 0), "58*");
    for (const int outside : {3, -1}) {
        try {
            rows.GetAt(outside);
            ADD_FAILURE() << outside;
        } catch (const COrvException& e) {
            EXPECT_EQ(e.ErrorMessage(), "ﾚｺｰﾄﾞ番号が不正です");
        }
    }
}

}  // namespace
