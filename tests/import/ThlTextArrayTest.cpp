/*
 * Checks how CThlTextArray turns a fixed-width CP932 export into rows of five UTF-8 texts. The
 * parameterised cases write a file's bytes to a temporary directory, load them and compare the
 * whole row vector, so one case pins line splitting, column cutting and decoding together. Fixed
 * builds lines and the constants after it hold the rows those lines must give, so a line and its
 * row have to change together. The single tests cover repeated loads, refused files, filling a
 * record and access by cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ThlException.h"
#include "import/ThlTextArray.h"
#include "store/QsoRecord.h"
#include "support/TempDir.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

using namespace std::string_literals;

// A line in the export's layout: each text padded with blanks to its column's width, in CP932.
std::string Fixed(const std::string& call, const std::string& name, const std::string& code,
                  const std::string& qth, const std::string& rem2) {
    const auto pad = [](const std::string& utf8, std::size_t width) {
        std::string bytes = OrvUtf8ToCp932(utf8);
        // The padding counts CP932 bytes, not characters: 山田 is 4 bytes and gets 8 blanks to fill
        // 12. The max keeps a text wider than its column whole, which then pushes the later
        // columns to the right.
        bytes.resize(std::max(width, bytes.size()), ' ');
        return bytes;
    };
    // The columns start at bytes 0, 6, 18, 24 and 52. The last text is not padded, so a line ends
    // where its remark ends.
    return pad(call, 6) + pad(name, 12) + pad(code, 6) + pad(qth, 28) + OrvUtf8ToCp932(rem2);
}

// These bytes are not turned into CP932 as the other lines are, which does not matter because the
// first line is skipped.
const std::string kHeader = "ｺｰﾙｻｲﾝ ﾈｰﾑ ｺｰﾄﾞ QTH REM2\r\n";

struct LineCase {
    const char* name;
    std::string bytes;  // the whole file
    // True takes only lines that begin with an apostrophe and drops that character; false takes
    // every line after the first, apostrophe included.
    bool apostropheLinesOnly;
    std::vector<CThlTextRow> rows;
};

class ThlTextLines : public testing::TestWithParam<LineCase> {};

TEST_P(ThlTextLines, GiveTheseRows) {
    const LineCase& c = GetParam();
    CTempDir dir;
    dir.WriteBytes("HAMLOG.TXT", c.bytes);
    CThlTextArray rows;
    rows.Load(dir.File("HAMLOG.TXT"), c.apostropheLinesOnly);
    EXPECT_EQ(rows.GetRows(), c.rows);
}

const CThlTextRow kAbc{"JA1ABC", "山田", "1001", "東京都千代田区", "ﾃｽﾄ"};
const std::string kAbcLine = Fixed("JA1ABC", "山田", "1001", "東京都千代田区", "ﾃｽﾄ");
const CThlTextRow kXyz{"JA2XYZ", "Taro", "2002", "Nagoya", "QSL via bureau"};
const std::string kXyzLine = Fixed("JA2XYZ", "Taro", "2002", "Nagoya", "QSL via bureau");
const CThlTextRow kEmpty{};

// With the option off the apostrophe is an ordinary byte: 'JA2XYZTaro cut at byte 6 gives 'JA2XY,
// and the Z starts the name. The 20-byte line has 6 bytes of call, 12 of name and 2 of code, so
// the code is 10 and the rest is empty. The last text starts at byte 52, so 54 bytes of it end at
// byte 105. The NUL literal is split after its first \0 because a digit right behind it would join
// the octal escape.
INSTANTIATE_TEST_SUITE_P(
    Files, ThlTextLines,
    testing::Values(
        LineCase{"FirstLineIsNeverReadEvenWithAnApostrophe",
                 "'" + kAbcLine + "\r\n'" + kXyzLine + "\r\n",
                 true,
                 {kXyz}},
        LineCase{"CrLfCrAndLfEachEndOneLine",
                 kHeader + kAbcLine + "\r\n" + kXyzLine + "\r" + kAbcLine + "\n",
                 false,
                 {kAbc, kXyz, kAbc}},
        LineCase{"LfCrIsTwoBreaksWithAnEmptyLineBetween",
                 kHeader + kAbcLine + "\n\r" + kXyzLine + "\n",
                 false,
                 {kAbc, kEmpty, kXyz}},
        LineCase{"TextAfterTheLastBreakIsNotALine",
                 kHeader + kAbcLine + "\r\n" + kXyzLine,
                 false,
                 {kAbc}},
        LineCase{"EmptyLinesCountWithTheOptionOff",
                 kHeader + "\r\n" + kAbcLine + "\r\n\r\n",
                 false,
                 {kEmpty, kAbc, kEmpty}},
        LineCase{"OnlyApostropheLinesCountWithTheOptionOn",
                 kHeader + kAbcLine + "\r\n'" + kXyzLine + "\r\n\r\n'\r\n",
                 true,
                 {kXyz, kEmpty}},
        LineCase{"TheApostropheShiftsEveryColumnWithTheOptionOff",
                 kHeader + "'" + kXyzLine + "\r\n",
                 false,
                 {{"'JA2XY", "ZTaro", "2002", "Nagoya", "QSL via bureau"}}},
        LineCase{"AQuoteInsideTheCallSignStays",
                 kHeader + "'" + Fixed("7J1'A", "", "", "", "") + "\r\n",
                 true,
                 {{"7J1'A", "", "", "", ""}}},
        LineCase{"ALineOf20BytesEndsInsideTheCode",
                 kHeader + "JA1ABCTaro        10\r\n",
                 false,
                 {{"JA1ABC", "Taro", "10", "", ""}}},
        LineCase{"BytesAfterPosition105AreIgnored",
                 kHeader + Fixed("JA1ABC", "", "", "", std::string(54, 'r') + "overflow") + "\r\n",
                 false,
                 {{"JA1ABC", "", "", "", std::string(54, 'r')}}},
        LineCase{"AHeaderAloneGivesNoRows", kHeader, false, {}},
        LineCase{"NoLineQualifyingGivesNoRows", kHeader + kAbcLine + "\r\n", true, {}},
        LineCase{"BytesThatAreNotCp932BecomeReplacementCharacters",
                 kHeader + "JA\x81\x20  \xFF\xFE" + "\r\n",
                 false,
                 {{"JA\uFFFD", "\uFFFD\uFFFD", "", "", ""}}},
        LineCase{"NulBytesAreDropped",
                 kHeader +
                     "JA\0"
                     "1AB\0    Taro"s +
                     "\r\n",
                 false,
                 {{"JA1AB", "Taro", "", "", ""}}}),
    [](const testing::TestParamInfo<LineCase>& c) { return std::string(c.param.name); });

TEST(ThlTextArray, ASecondFileReplacesEveryField) {
    CTempDir dir;
    dir.WriteBytes("long.txt", kHeader + kAbcLine + "\r\n" + kXyzLine + "\r\n");
    dir.WriteBytes("short.txt", kHeader + "JA3Q\r\n");
    CThlTextArray rows;
    rows.Load(dir.File("long.txt"), false);
    ASSERT_EQ(rows.GetSize(), 2);
    rows.Load(dir.File("short.txt"), false);
    EXPECT_EQ(rows.GetRows(), (std::vector<CThlTextRow>{{"JA3Q", "", "", "", ""}}));
}

// What cannot be read says why and leaves the rows of the file read before, which the list
// still shows: a file without a line feed, an empty one, one of too many lines, a missing one.
TEST(ThlTextArray, AFileWithoutALineToReadIsRefusedAndKeepsTheRows) {
    CTempDir dir;
    dir.WriteBytes("good.txt", kHeader + kAbcLine + "\r\n");
    dir.WriteBytes("oneline.txt", kAbcLine + "\r");
    dir.WriteBytes("empty.txt", "");
    // One line more than a line array takes, each of them empty.
    dir.WriteBytes("many.txt", std::string((std::size_t{1} << 24) + 2, '\n'));
    struct Refused {
        std::string file;
        std::string message;
    };
    // many.txt has 16,777,218 line feeds: the first ends the skipped header and 16,777,217 empty
    // lines remain, one above 2 to the power of 24. oneline.txt ends in a carriage return alone,
    // which ends a line in other files but is not enough here. An empty message means that only
    // the path is looked for in the text.
    const std::vector<Refused> refused{
        {"oneline.txt", dir.File("oneline.txt") + "\n読み込める行がありません｡"},
        {"empty.txt", dir.File("empty.txt") + "\n読み込める行がありません｡"},
        {"many.txt", dir.File("many.txt") + "\n行数が多すぎます｡"},
        {"missing.txt", ""},
    };
    CThlTextArray rows;
    rows.Load(dir.File("good.txt"), false);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.file);
        try {
            rows.Load(dir.File(r.file), false);
            ADD_FAILURE() << "loaded";
        } catch (const CThlException& e) {
            if (r.message.empty())
                EXPECT_NE(e.ErrorMessage().find(dir.File(r.file)), std::string::npos)
                    << e.ErrorMessage();
            else
                EXPECT_EQ(e.ErrorMessage(), r.message);
        }
        // Checked after each refusal, so a load that clears the rows before it fails shows up
        // under its own file.
        EXPECT_EQ(rows.GetRows(), std::vector<CThlTextRow>{kAbc});
    }
}

TEST(ThlTextArray, ARowFillsOnlyItsFiveColumnsOfAResetRecord) {
    CQsoRecord record;
    // The old values lie in columns the import does not fill and in the position, so a FillRecord
    // that only assigned its five texts would leave them behind.
    record.NO = 12;
    record.PTBL = "1";
    record.DATE = COrvDateTime(2001, 2, 3, 4, 5, 6);
    record.MODE = "CW";
    record.REM1 = "old";
    record.position = 7;
    kAbc.FillRecord(record);

    CQsoRecord expected;
    expected.CALL = "JA1ABC";
    expected.NAME = "山田";
    expected.CODE = "1001";
    expected.QTH = "東京都千代田区";
    expected.REM2 = "ﾃｽﾄ";
    EXPECT_TRUE(record.SameData(expected));
    EXPECT_EQ(record.DATE, COrvDateTime());
    EXPECT_EQ(record.position, -1);
}

TEST(ThlTextArray, TheListShowsTheFiveTextsAndNothingBeyondTheRows) {
    CTempDir dir;
    dir.WriteBytes("HAMLOG.TXT", kHeader + kAbcLine + "\r\n");
    CThlTextArray rows;
    rows.Load(dir.File("HAMLOG.TXT"), false);

    std::vector<std::string> titles, cells, beyond;
    std::vector<int> widths;
    // The loop goes one past the last column, so column 5 must give an empty title, width 0 and an
    // empty cell.
    for (int c = 0; c <= CThlTextArray::kColumnCount; ++c) {
        titles.push_back(CThlTextArray::GetColumnTitle(c));
        widths.push_back(CThlTextArray::GetColumnWidth(c));
        cells.push_back(rows.GetCellText(0, c));
        beyond.push_back(rows.GetCellText(1, c) + rows.GetCellText(-1, c));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Call", "Name", "Code", "QTH", "Rem2", ""}));
    EXPECT_EQ(widths, (std::vector<int>{8, 12, 6, 28, 54, 0}));
    EXPECT_EQ(cells,
              (std::vector<std::string>{"JA1ABC", "山田", "1001", "東京都千代田区", "ﾃｽﾄ", ""}));
    EXPECT_EQ(beyond, std::vector<std::string>(6));

    // GetAt throws for a row that does not exist, where GetCellText gives an empty text.
    EXPECT_EQ(rows.GetAt(0), kAbc);
    EXPECT_THROW(rows.GetAt(1), CThlException);
    EXPECT_THROW(rows.GetAt(-1), CThlException);
}

}  // namespace
