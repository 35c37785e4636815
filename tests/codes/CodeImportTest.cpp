/*
 * Checks the two halves of a code list import: parsing CP932 text into rows, and writing rows to a
 * table of a SQLite database. Expected rows are plain UTF-8 values, compared whole and in order
 * with what was parsed or read back. Each import test has a database file of its own, and the
 * importer and the read-back share one connection, so the checks also see rows that are not yet
 * committed. Where a commit itself is the subject, a second connection is opened on the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "codes/CodeFile.h"
#include "codes/CodeImport.h"
#include "support/FaultyEngine.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

// The arguments follow the field order of a CODE.TXT line; area and the two coordinates are
// numbers, the other seven are text.
CCodeRow Row(const std::string& code, std::int32_t area, const std::string& type,
             const std::string& ken, const std::string& si, const std::string& tyou,
             const std::string& yomi, const std::string& del, double pose, double posn) {
    return CCodeRow{code, area, type, ken, si, tyou, yomi, del, pose, posn};
}

// Only the code and SI vary, so a test can tell an old row from a new one with the same code by
// its SI text.
CCodeRow Code(const std::string& code, const std::string& si = "市") {
    return Row(code, 1, "市", "東京都", si, "", "とうきょう", "", 0.0, 0.0);
}

// A CODE.TXT as the list is shipped: a header line, then codes, CR LF, CP932.
const char* const kCodeText =
    "CODE\tAREA\tTYPE\tKEN\tSI\tTYOU\tYOMI\tDEL\tPOSE\tPOSN\r\n"
    "100110\t1\t区\t東京都\t千代田区\t\tちよだく\t\t139.75361\t35.69384\r\n"
    "0101\t8\t市\t北海道\t札幌市\t\tさっぽろし\t1972/04/01\t141.3\t43.06\r\n"
    "01004A\t8\t町\t北海道\t石狩郡\t当別町\tとうべつちょう\t\t0\t0\r\n";

// What kCodeText parses to. The header is a row like the others: its AREA, POSE and POSN titles
// have no leading digits and so read as 0. Tests that import with the header option expect this
// list from index 1.
const std::vector<CCodeRow> kCodeRows = {
    Row("CODE", 0, "TYPE", "KEN", "SI", "TYOU", "YOMI", "DEL", 0.0, 0.0),
    Row("100110", 1, "区", "東京都", "千代田区", "", "ちよだく", "", 139.75361, 35.69384),
    Row("0101", 8, "市", "北海道", "札幌市", "", "さっぽろし", "1972/04/01", 141.3, 43.06),
    Row("01004A", 8, "町", "北海道", "石狩郡", "当別町", "とうべつちょう", "", 0.0, 0.0),
};

// The compressed form of the bytes, written with literal runs only.
std::string Pvro(std::string_view bytes) {
    std::string out = "PVRO";
    const auto length = static_cast<std::uint32_t>(bytes.size());
    // The unpacked length follows the tag as four bytes, lowest first: 300 (0x12C) goes out as 2C
    // 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
    while (!bytes.empty()) {
        // A run is a count byte and then that many bytes unchanged. Counts stop at 0x7F, so the
        // top bit of a count stays clear: 300 bytes go out as runs of 127, 127 and 46.
        const std::size_t run = std::min<std::size_t>(bytes.size(), 0x7F);
        out += static_cast<char>(run);
        out += bytes.substr(0, run);
        bytes.remove_prefix(run);
    }
    // A zero count ends the stream. The loop cannot produce one, because each of its runs holds at
    // least one byte.
    out += '\0';
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading CODE.TXT

struct LineCase {
    // Becomes part of the generated test name, so it must be unique among the cases and hold only
    // ASCII letters and digits.
    const char* name;
    // May hold NUL bytes, so the NUL case gives its length, 73, by hand: a plain literal would end
    // at the first NUL. That literal is also split in two, because a NUL escape directly followed
    // by the digits 01 would be read as one octal escape.
    std::string line;             // UTF-8; written as CP932
    std::optional<CCodeRow> row;  // none: the line is refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CodeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CodeLine, ParsesIntoItsRowOrIsRefusedWithItsNumber) {
    const LineCase& c = GetParam();
    const std::string bytes = OrvUtf8ToCp932(c.line);
    if (c.row) {
        EXPECT_EQ(CCodeFile::ParseLine(bytes, 7), *c.row);
        return;
    }
    try {
        // ParseLine sees one line and not its place in the file, so the 7 handed in must come back
        // in the message.
        CCodeFile::ParseLine(bytes, 7);
        FAIL() << "no exception";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), "7 行目が不正です｡");
    }
}

// Blanks around a field go, but the full-width space before 八王子市 stays. Numbers end at the first
// character that does not fit: 12abc gives 12, -1.25e2x gives -125, 1e gives 1, and e5 or a lone
// minus gives 0. An area beyond 32 bits saturates at -2147483648, written as a subtraction because
// 2147483648 does not fit an int. NUL bytes must go before the trimming, or the blank between the
// first NUL and the 1 would survive.
INSTANTIATE_TEST_SUITE_P(
    CodeFile, CodeLine,
    ::testing::Values(
        LineCase{"NineTabs", "1001\t1\t市\t東京都\t八王子市\t\tはちおうじし\t\t139.3\t35.6",
                 Row("1001", 1, "市", "東京都", "八王子市", "", "はちおうじし", "", 139.3, 35.6)},
        LineCase{"FieldsAreTrimmed", " 1001 \t 1 \t 市\t東京都 \t　八王子市\t \t\tx \t 1.5 \t 2 ",
                 Row("1001", 1, "市", "東京都", "　八王子市", "", "", "x", 1.5, 2.0)},
        LineCase{"EightTabsAreTooFew", "1001\t1\t市\t東京都\t八王子市\t\tはちおうじし\t\t139.3",
                 std::nullopt},
        LineCase{"AnEmptyLineIsTooShort", "", std::nullopt},
        LineCase{"TheTenthFieldTakesTheRest", "1\t2\t3\t4\t5\t6\t7\t8\t9.5\t10.25\t11\t12",
                 Row("1", 2, "3", "4", "5", "6", "7", "8", 9.5, 10.25)},
        LineCase{"NumbersAreReadFromTheirLeadingDigits", "C\t12abc\tT\tK\tS\tY\tR\tD\t-1.25e2x\t.5",
                 Row("C", 12, "T", "K", "S", "Y", "R", "D", -125.0, 0.5)},
        LineCase{"TextThatIsNoNumberReadsAsZero", "C\tx1\tT\tK\tS\tY\tR\tD\te5\t-",
                 Row("C", 0, "T", "K", "S", "Y", "R", "D", 0.0, 0.0)},
        LineCase{"SignsAndHugeAreas", "C\t-99999999999\tT\tK\tS\tY\tR\tD\t+2\t1e",
                 Row("C", -2147483647 - 1, "T", "K", "S", "Y", "R", "D", 2.0, 1.0)},
        // A NUL would cut the statement that stores the row short: no field keeps one.
        LineCase{"NulBytesAreDropped",
                 std::string(" \0 10\0"
                             "01\0 \t1\t市\0\t東京都\t八王子市\t\0\tはちおうじし\t\t139.3\t35.6",
                             73),
                 Row("1001", 1, "市", "東京都", "八王子市", "", "はちおうじし", "", 139.3, 35.6)}),
    [](const auto& test) { return std::string(test.param.name); });

class CodeFileTest : public ::testing::Test {
protected:
    // Writes UTF-8 text as a CP932 file; answers its path.
    std::string Write(const std::string& name, std::string_view text) {
        dir.WriteBytes(name, OrvUtf8ToCp932(text));
        return dir.File(name);
    }

    CTempDir dir;
    CCodeFile file;
};

// The loader keeps the header as row 0; leaving it out is an option of the import, not of the
// file.
TEST_F(CodeFileTest, LoadsEveryLineTheHeaderIncluded) {
    file.Load(Write("CODE.TXT", kCodeText));
    EXPECT_EQ(file.GetRows(), kCodeRows);
}

TEST_F(CodeFileTest, ACompressedFileLoadsLikeThePlainOne) {
    dir.WriteBytes("CODE.PVR", Pvro(OrvUtf8ToCp932(kCodeText)));
    file.Load(dir.File("CODE.PVR"));
    EXPECT_EQ(file.GetRows(), kCodeRows);
}

// A CR alone, an LF alone and the end of the file each end a line, so a last line without a line
// end still gives a row.
TEST_F(CodeFileTest, EveryLineEndEndsALine) {
    file.Load(
        Write("mixed.txt", "1\t1\t\t\t\t\t\t\t\t\r2\t2\t\t\t\t\t\t\t\t\n3\t3\t\t\t\t\t\t\t\t"));
    EXPECT_EQ(file.GetRows(), (std::vector<CCodeRow>{Row("1", 1, "", "", "", "", "", "", 0, 0),
                                                     Row("2", 2, "", "", "", "", "", "", 0, 0),
                                                     Row("3", 3, "", "", "", "", "", "", 0, 0)}));
}

// The four rows of the first load must be gone: a bad line leaves only the lines of its own file
// that came before it, here 0102. The line for 0104 is well formed but comes after the stop.
TEST_F(CodeFileTest, ABadLineNamesItsNumberAndKeepsOnlyTheLinesBeforeIt) {
    file.Load(Write("CODE.TXT", kCodeText));
    try {
        file.Load(Write("bad.txt",
                        "0102\t8\t市\t北海道\t旭川市\t\t\t\t\t\r\n"
                        "0103\t8\t市\t北海道\r\n"
                        "0104\t8\t市\t北海道\t室蘭市\t\t\t\t\t\r\n"));
        FAIL() << "no exception";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), "2 行目が不正です｡");
    }
    EXPECT_EQ(file.GetRows(),
              std::vector<CCodeRow>{Row("0102", 8, "市", "北海道", "旭川市", "", "", "", 0, 0)});
}

TEST_F(CodeFileTest, AnEndOfFileMarkAfterTheLastLineEndIsAnEmptyLastLine) {
    try {
        file.Load(Write("eof.txt", std::string(kCodeText) + "\x1A"));
        FAIL() << "no exception";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), "5 行目が不正です｡");
    }
    EXPECT_EQ(file.GetRows(), kCodeRows);
}

// Unlike a bad line, a failure to read the file must come before the old rows are cleared.
TEST_F(CodeFileTest, AFileThatCannotBeReadLeavesTheRowsLoadedBefore) {
    file.Load(Write("CODE.TXT", kCodeText));
    EXPECT_THROW(file.Load(dir.File("missing.txt")), CFileException);
    EXPECT_EQ(file.GetRows(), kCodeRows);
}

// Just the closing zero byte is missing. The length and all the text are still there, yet the file
// must not be taken as whole.
TEST_F(CodeFileTest, ACorruptCompressedFileIsRefused) {
    std::string bytes = Pvro(OrvUtf8ToCp932(kCodeText));
    bytes.pop_back();  // the stream loses its end
    dir.WriteBytes("cut.pvr", bytes);
    EXPECT_THROW(file.Load(dir.File("cut.pvr")), COrvException);
}

TEST_F(CodeFileTest, PreviewCellsFollowTheColumnTable) {
    file.Load(Write("CODE.TXT", kCodeText));
    std::vector<std::vector<std::string>> cells;
    // Rows 1 to 3 are the codes after the header; 4 is one past the last row and -1 lies before
    // the first. The column loop also runs one past the last column. Out of range on either side
    // gives an empty text, not an error.
    for (int row : {1, 2, 3, 4, -1}) {
        std::vector<std::string> line;
        for (int column = 0; column <= CCodeFile::kColumnCount; ++column)
            line.push_back(file.GetCellText(row, column));
        cells.push_back(line);
    }
    // Coordinates are shown with five decimals, 141.3 as 141.30000, and a coordinate of 0 as an
    // empty cell, as in the row of 01004A.
    const std::vector<std::vector<std::string>> expected = {
        {"100110", "1", "区", "東京都", "千代田区", "", "ちよだく", "", "139.75361", "35.69384",
         ""},
        {"0101", "8", "市", "北海道", "札幌市", "", "さっぽろし", "1972/04/01", "141.30000",
         "43.06000", ""},
        {"01004A", "8", "町", "北海道", "石狩郡", "当別町", "とうべつちょう", "", "", "", ""},
        {"", "", "", "", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", "", "", "", ""},
    };
    EXPECT_EQ(cells, expected);

    // Titles and widths come in the field order of the file, so column n here is also field n of a
    // line and column n of GetCellText.
    std::vector<std::pair<std::string, int>> columns;
    for (int column = 0; column < CCodeFile::kColumnCount; ++column)
        columns.emplace_back(CCodeFile::GetColumnTitle(column), CCodeFile::GetColumnWidth(column));
    EXPECT_EQ(columns, (std::vector<std::pair<std::string, int>>{{"CODE", 6},
                                                                 {"AREA", 4},
                                                                 {"TYPE", 4},
                                                                 {"KEN", 8},
                                                                 {"SI", 10},
                                                                 {"TYOU", 10},
                                                                 {"YOMI", 20},
                                                                 {"DEL", 11},
                                                                 {"POSE", 9},
                                                                 {"POSN", 9}}));
}

// ---------------------------------------------------------------------------------------------
// Importing

class CodeImportTest : public ::testing::Test {
protected:
    // The importer is built on db before the connection is open; this opens it before the test
    // body runs.
    void SetUp() override { db.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";"); }

    // The rows of the table in table order.
    std::vector<CCodeRow> Table(std::string_view table = "CODE") {
        // Reads through the fixture's own connection, so rows of a transaction still open on db
        // are included.
        CCodeSet set(&db);
        set.Open(CRecordset::dynaset, CCodeSet::SelectAllStatement(table), CRecordset::readOnly);
        std::vector<CCodeRow> rows;
        // Open fills m_record with the first row and MoveNext refills it, so each row is copied
        // out before the set moves on.
        for (; !set.IsEOF(); set.MoveNext()) rows.push_back(set.m_record);
        return rows;
    }

    // Runs without a progress callback or an abort flag; tests that need either call importer.Run
    // themselves.
    CCodeImportResult Import(const std::vector<CCodeRow>& rows, CCodeImportOptions options) {
        return importer.Run(rows, options);
    }

    // With create the table starts out empty; without it the rows join those already there. With
    // replace, a row already holding the same code goes before the new one is added.
    static CCodeImportOptions Options(bool create, bool replace, bool header = false,
                                      std::string table = "CODE") {
        CCodeImportOptions options;
        options.table = std::move(table);
        options.createTable = create;
        options.replaceDuplicates = replace;
        options.firstLineIsHeader = header;
        return options;
    }

    std::vector<std::string> Indexes(std::string_view table) {
        CRecordset names(&db);
        names.Open(CRecordset::snapshot,
                   "SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=" +
                       std::string("'") + std::string(table) + "' ORDER BY name");
        std::vector<std::string> found;
        for (; !names.IsEOF(); names.MoveNext())
            found.push_back(std::get<std::string>(names.GetRowValues()[0]) + ": " +
                            std::get<std::string>(names.GetRowValues()[1]));
        return found;
    }

    // A code table whose codes may not be NULL: it refuses a row without one.
    void CreateStrictTable() {
        // An empty code is written as NULL, so a row made with Code("") breaks the NOT NULL rule.
        // That is how a test makes the database refuse a row at a chosen place.
        db.ExecuteSQL(
            "CREATE TABLE [STRICT] ([CODE] varchar(255) NOT NULL, [AREA] number, "
            "[TYPE] varchar(255), [KEN] varchar(255), [SI] varchar(255), [TYOU] varchar(255), "
            "[YOMI] varchar(255), [DEL] varchar(255), [POSE] float, [POSN] float)");
    }

    // Members are destroyed in reverse order: the importer goes before the connection it refers
    // to, and the connection before the folder that holds its file. Keep this order when adding
    // members.
    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
    CCodeImport importer{db};
};

TEST_F(CodeImportTest, TheHeaderOptionSkipsTheFirstRowOnly) {
    struct Case {
        bool header;
        std::size_t firstRow;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.header);
        std::vector<CCodeImportProgress> seen;
        // Both passes create the table anew, so the second does not see the rows of the first.
        const auto result = importer.Run(kCodeRows, Options(true, false, c.header),
                                         [&](const CCodeImportProgress& p) { seen.push_back(p); });
        const std::vector<CCodeRow> expected(kCodeRows.begin() + static_cast<long>(c.firstRow),
                                             kCodeRows.end());
        EXPECT_EQ(Table(), expected);
        EXPECT_EQ(result.imported, static_cast<int>(expected.size()));
        EXPECT_FALSE(result.aborted);
        EXPECT_EQ(importer.GetImported(), result.imported);
        std::vector<std::pair<int, int>> progress;
        for (const auto& p : seen) progress.emplace_back(p.index, p.imported);
        std::vector<std::pair<int, int>> expectedProgress;
        // A report comes before its row is written: index is the row's place in the list, the
        // header counted, and imported is the number of rows done so far. With the header skipped
        // the pairs are (1,0), (2,1), (3,2); otherwise they run from (0,0) to (3,3).
        for (std::size_t i = c.firstRow; i < kCodeRows.size(); ++i)
            expectedProgress.emplace_back(static_cast<int>(i), static_cast<int>(i - c.firstRow));
        EXPECT_EQ(progress, expectedProgress);
    }
}

TEST_F(CodeImportTest, AFileImportsWithItsJapaneseNamesAndItsSearchIndex) {
    // Packed content under the plain .TXT name: the loader must know the format by the content,
    // not by the extension.
    dir.WriteBytes("CODE.TXT", Pvro(OrvUtf8ToCp932(kCodeText)));
    CCodeFile file;
    file.Load(dir.File("CODE.TXT"));
    db.BeginTrans();
    Import(file.GetRows(), Options(true, true, true));
    db.CommitTrans();
    EXPECT_EQ(Table(), std::vector<CCodeRow>(kCodeRows.begin() + 1, kCodeRows.end()));
    // SQLite keeps the statement without IF NOT EXISTS, so the CODE_CODE text here is shorter than
    // the one CodeIndexStatement builds.
    EXPECT_EQ(Indexes("CODE"),
              (std::vector<std::string>{
                  "CODEINDEX: CREATE INDEX [CODEINDEX] ON [CODE]([AREA], [TYPE], [YOMI])",
                  "CODE_CODE: CREATE INDEX [CODE_CODE] ON [CODE]([CODE])"}));
    // Importing again into the table keeps its indexes and says nothing.
    Import(file.GetRows(), Options(false, true, true));
    EXPECT_EQ(Indexes("CODE").size(), 2u);
    EXPECT_TRUE(ui.asked.empty());
}

// A closing bracket inside a name is doubled, and the suffix of an index name goes inside the
// brackets, so JCC]1 gives [JCC]]1INDEX]. The import at the end runs such statements for real, on
// a name that also holds a blank.
TEST_F(CodeImportTest, IndexStatementsBracketTheirNames) {
    EXPECT_EQ(CCodeImport::IndexStatement("CODE"),
              "CREATE INDEX [CODEINDEX] ON [CODE]([AREA], [TYPE], [YOMI])");
    EXPECT_EQ(CCodeImport::IndexStatement("JCC]1"),
              "CREATE INDEX [JCC]]1INDEX] ON [JCC]]1]([AREA], [TYPE], [YOMI])");
    EXPECT_EQ(CCodeImport::CodeIndexStatement("JCC]1"),
              "CREATE INDEX IF NOT EXISTS [JCC]]1_CODE] ON [JCC]]1]([CODE])");
    Import({Code("1")}, Options(true, true, false, "JCC]1 表"));
    EXPECT_EQ(Table("JCC]1 表"), std::vector<CCodeRow>{Code("1")});
    EXPECT_EQ(Indexes("JCC]1 表").size(), 2u);
}

// The second import runs without create and so adds 3 after 1 and 2; the last one creates the
// table again and leaves 4 alone in it.
TEST_F(CodeImportTest, CreatingTheTableReplacesWhatItHeld) {
    Import({Code("1"), Code("2")}, Options(true, false));
    Import({Code("3")}, Options(false, false));
    EXPECT_EQ(Table(), (std::vector<CCodeRow>{Code("1"), Code("2"), Code("3")}));
    Import({Code("4")}, Options(true, false));
    EXPECT_EQ(Table(), std::vector<CCodeRow>{Code("4")});
}

TEST_F(CodeImportTest, WithoutCreatingAMissingTableFailsWithTheDatabaseError) {
    try {
        Import({Code("1")}, Options(false, false));
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(e.ErrorMessage(), "no such table: CODE");
    }
    // When Run throws there is no result to look at, so GetImported is where a caller learns how
    // many rows went in.
    EXPECT_EQ(importer.GetImported(), 0);
}

// The refused calls ask for the table to be created anew. A refusal that came too late would
// already have emptied it, so the row stored first must still be there at the end.
TEST_F(CodeImportTest, RefusalsComeBeforeAnythingIsTouched) {
    Import({Code("1")}, Options(true, false));
    // The second argument is the number of rows at hand, and nullopt means there is nothing to
    // refuse. For an empty list Run throws the same text that this returns.
    EXPECT_EQ(CCodeImport::RefusalMessage(Options(true, false, false, ""), 1),
              "ﾃｰﾌﾞﾙ名を指定してください");
    EXPECT_EQ(CCodeImport::RefusalMessage(Options(true, false), 0), "ﾃｷｽﾄﾌｧｲﾙを読み込んでください");
    EXPECT_EQ(CCodeImport::RefusalMessage(Options(true, false), 1), std::nullopt);
    try {
        Import({}, Options(true, false));
        FAIL() << "no exception";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), "ﾃｷｽﾄﾌｧｲﾙを読み込んでください");
    }
    EXPECT_THROW(Import({Code("2")}, Options(true, false, false, "")), COrvException);
    EXPECT_EQ(Table(), std::vector<CCodeRow>{Code("1")});
}

TEST_F(CodeImportTest, AnAbortStopsBetweenRowsAndARollbackRemovesTheRows) {
    Import({Code("0")}, Options(true, false));
    const std::vector<CCodeRow> rows = {Code("1"), Code("2"), Code("3"), Code("4")};
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        db.BeginTrans();
        bool abort = false;
        // The flag is looked at after the callback and before the row is written. The callback
        // sets it at index 2, so codes 1 and 2 (index 0 and 1) are in the table and code 3 is not.
        const auto result = importer.Run(
            rows, Options(false, replace),
            [&](const CCodeImportProgress& p) { abort = p.index == 2; }, &abort);
        EXPECT_TRUE(result.aborted);
        EXPECT_EQ(result.imported, 2);
        EXPECT_EQ(importer.GetImported(), 2);
        // An abort is a normal return, not an exception, and the caller's transaction stays open:
        // keeping or dropping the two rows is the caller's choice.
        EXPECT_TRUE(db.InTransaction());
        EXPECT_EQ(Table(), (std::vector<CCodeRow>{Code("0"), Code("1"), Code("2")}));
        db.Rollback();
        EXPECT_EQ(Table(), std::vector<CCodeRow>{Code("0")});
    }
    // An abort already set stops before the first row.
    bool abort = true;
    // An empty callback is accepted, so the flag works without progress reports.
    EXPECT_EQ(importer.Run(rows, Options(false, false), {}, &abort).imported, 0);
}

TEST_F(CodeImportTest, AFailingRowThrowsAfterTheRowsBeforeItWhichStayInTheTransaction) {
    CreateStrictTable();
    db.BeginTrans();
    // The third row has no code and is refused as NULL. Run then neither tries the fourth row nor
    // rolls back, since the transaction belongs to the caller.
    EXPECT_THROW(importer.Run({Code("1"), Code("2"), Code(""), Code("4")},
                              Options(false, false, false, "STRICT")),
                 CDBException);
    EXPECT_EQ(importer.GetImported(), 2);
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(Table("STRICT"), (std::vector<CCodeRow>{Code("1"), Code("2")}));
    db.Rollback();
    EXPECT_TRUE(Table("STRICT").empty());
}

TEST_F(CodeImportTest, WithoutATransactionOfTheCallerTheRowsAddedAreKept) {
    CreateStrictTable();
    // With no transaction around it, the import must commit the rows before the failing one by the
    // time the exception gets out: 1 stays, and 3 is not reached.
    EXPECT_THROW(
        importer.Run({Code("1"), Code(""), Code("3")}, Options(false, true, false, "STRICT")),
        CDBException);
    EXPECT_FALSE(db.InTransaction());
    // Another connection sees them: they are committed.
    CDatabase other;
    other.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";");
    CCodeSet set(&other);
    set.Open(CRecordset::dynaset, "SELECT * FROM [STRICT]", CRecordset::readOnly);
    EXPECT_EQ(set.CountRows(), 1);
    EXPECT_EQ(set.m_record.CODE, "1");
}

// Rows it cannot keep are not kept half: when the import's own commit fails, its batch is
// rolled back, the table it replaced is back, and the connection is out of the transaction.
TEST_F(CodeImportTest, WhenItsOwnCommitFailsNothingIsLeftHalfDone) {
    Import({Code("1"), Code("2")}, Options(true, false));
    CFaultyEngine engine;
    CDatabase faulty;
    faulty.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";");
    CCodeImport own(faulty);
    // Arms a failing commit on the second connection. Pending must be false afterwards, which
    // shows that the import did reach the commit and did not fail earlier for another reason.
    engine.Fail(DbCall::commit, 1, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
    try {
        own.Run({Code("3")}, Options(true, false));
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.ErrorMessage(), "ディスクがいっぱいです。");
    }
    EXPECT_FALSE(engine.Pending());
    EXPECT_FALSE(faulty.InTransaction());
    // Read through the fixture's connection, which sees only what was committed to the file. Codes
    // 1 and 2 are back, so creating the table anew has to be part of the same transaction as
    // adding the rows.
    EXPECT_EQ(Table(), (std::vector<CCodeRow>{Code("1"), Code("2")}));
    // The same importer and connection must work after the failure: 4 joins 1 and 2, and the lost
    // 3 does not turn up late.
    own.Run({Code("4")}, Options(false, false));
    EXPECT_EQ(Table(), (std::vector<CCodeRow>{Code("1"), Code("2"), Code("4")}));
}

// The duplicate check as the filter "CODE='...'" does it on text codes: before each row, the
// first row of the table with exactly that code goes; an empty code is written as NULL and
// never matches.
std::vector<CCodeRow> ReplacedByFilter(std::vector<CCodeRow> table,
                                       const std::vector<CCodeRow>& rows) {
    for (const CCodeRow& row : rows) {
        // Takes the first match only, so a code held twice loses one row per imported row. Rows
        // added by earlier passes are searched too, so repeats within the list replace each other.
        const auto found = std::find_if(table.begin(), table.end(), [&](const CCodeRow& r) {
            return !r.CODE.empty() && r.CODE == row.CODE;
        });
        if (found != table.end()) table.erase(found);
        // The new row goes to the end and does not take the place of the one removed; the
        // comparisons depend on this order.
        table.push_back(row);
    }
    return table;
}

struct DuplicateCase {
    const char* name;
    std::vector<CCodeRow> before;  // the table's rows, imported without the check
    std::vector<CCodeRow> rows;    // imported with the check
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class CodeImportDuplicates : public CodeImportTest,
                             public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(CodeImportDuplicates, ReplaceExactlyTheRowsTheFilterFinds) {
    const DuplicateCase& c = GetParam();
    // The imports that follow run without create, so the table has to exist even when the case has
    // no earlier rows.
    CCodeSet(&db).CreateTable("CODE");
    // Run refuses an empty list, so a case without earlier rows skips this step.
    if (!c.before.empty()) Import(c.before, Options(false, false));
    db.BeginTrans();
    Import(c.rows, Options(false, true));
    EXPECT_EQ(Table(), ReplacedByFilter(c.before, c.rows));
    db.Rollback();
    EXPECT_EQ(Table(), c.before);

    // Created anew, the table holds none of the earlier rows, so only codes repeated within the
    // list itself can replace each other.
    Import(c.rows, Options(true, true));
    EXPECT_EQ(Table(), ReplacedByFilter({}, c.rows));
}

// In RepeatsOnBothSides the table starts as 一, 二: 三 removes 一, 四 removes 二 and 五 removes 三, which
// leaves 四, 五. In OldAndNewCodesMixed the second 2 removes the first imported one, so the codes
// end as 3, 4, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    CodeImport, CodeImportDuplicates,
    ::testing::Values(
        DuplicateCase{"AListImportedAgainReplacesEveryCode",
                      {Code("1001", "旧"), Code("1002", "旧"), Code("1003", "旧")},
                      {Code("1001", "新"), Code("1002", "新"), Code("1003", "新")}},
        DuplicateCase{"CodesRepeatedInTheFileKeepTheLast",
                      {},
                      {Code("1001", "一"), Code("1002"), Code("1001", "二"), Code("1001", "三")}},
        DuplicateCase{"ACodeTheTableHoldsTwiceLosesOneRowPerImportedRow",
                      {Code("1001", "一"), Code("1001", "二"), Code("1002")},
                      {Code("1001", "新")}},
        DuplicateCase{"RepeatsOnBothSides",
                      {Code("1001", "一"), Code("1001", "二")},
                      {Code("1001", "三"), Code("1001", "四"), Code("1001", "五")}},
        DuplicateCase{"OldAndNewCodesMixed",
                      {Code("1"), Code("2"), Code("3")},
                      {Code("2", "新"), Code("4"), Code("2", "再"), Code("1", "新")}},
        DuplicateCase{"CodesDifferingInCaseOrTrailingBlanksAreDifferent",
                      {Code("1001a"), Code("1001A"), Code("1001 ")},
                      {Code("1001A", "新"), Code("1001"), Code("1001A", "再"), Code("1001a ")}},
        DuplicateCase{"EmptyCodesAreNeverDuplicates", {Code("")}, {Code(""), Code("")}},
        DuplicateCase{"AQuoteInACodeIsText",
                      {Code("O'1"), Code("1' OR '1'='1")},
                      {Code("O'1", "新"), Code("1")}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CodeImportTest, ANumericCodeColumnIsLeftToTheFilter) {
    // A quoted code equals a number by its value there: '0100110' finds 100110.
    db.ExecuteSQL(
        "CREATE TABLE [NUM] ([CODE] int, [AREA] number, [TYPE] varchar(255), [KEN] varchar(255), "
        "[SI] varchar(255), [TYOU] varchar(255), [YOMI] varchar(255), [DEL] varchar(255), "
        "[POSE] float, [POSN] float)");
    Import({Code("100110", "旧"), Code("1002", "旧")}, Options(false, false, false, "NUM"));
    // The first row replaces the old 100110, and the second, equal to it by value, replaces that
    // one in turn. The column stores a number, so 0100110 reads back without its leading zero.
    Import({Code("100110", "新"), Code("0100110", "零")}, Options(false, true, false, "NUM"));
    EXPECT_EQ(Table("NUM"), (std::vector<CCodeRow>{Code("1002", "旧"), Code("100110", "零")}));
}

TEST_F(CodeImportTest, ACodeColumnThatIgnoresCaseOrTrailingBlanksIsMatchedAsItMatches) {
    struct Case {
        const char* collation;
        std::vector<CCodeRow> before;
        std::vector<CCodeRow> rows;
        std::vector<CCodeRow> after;
    };
    // The column's own collation decides what counts as a duplicate. Under NOCASE 1001a replaces
    // 1001A, while 1002a matches nothing and is just added. Under RTRIM 1001 replaces the code
    // with a trailing blank, and 1002 with three blanks replaces 1002. The new code is stored
    // exactly as it was given.
    const Case cases[] = {
        {"NOCASE",
         {Code("1001A", "旧"), Code("1002")},
         {Code("1001a", "新"), Code("1002a", "新")},
         {Code("1002"), Code("1001a", "新"), Code("1002a", "新")}},
        {"RTRIM",
         {Code("1001 ", "旧"), Code("1002")},
         {Code("1001", "新"), Code("1002   ", "新")},
         {Code("1001", "新"), Code("1002   ", "新")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collation);
        // A column's collation is fixed when its table is created, so each case needs a new table.
        db.ExecuteSQL("DROP TABLE IF EXISTS [LOOSE]");
        db.ExecuteSQL(std::string("CREATE TABLE [LOOSE] ([CODE] varchar(255) COLLATE ") +
                      c.collation +
                      ", [AREA] number, [TYPE] varchar(255), [KEN] varchar(255), "
                      "[SI] varchar(255), [TYOU] varchar(255), [YOMI] varchar(255), "
                      "[DEL] varchar(255), [POSE] float, [POSN] float)");
        Import(c.before, Options(false, false, false, "LOOSE"));
        Import(c.rows, Options(false, true, false, "LOOSE"));
        EXPECT_EQ(Table("LOOSE"), c.after);
    }
}

// The index on CODE is not a unique one, so without the check nothing stops the same code from
// being stored twice.
TEST_F(CodeImportTest, WithoutTheCheckEveryRowIsAddedAgain) {
    const std::vector<CCodeRow> rows = {Code("1001"), Code("1002")};
    Import(rows, Options(true, false));
    Import(rows, Options(false, false));
    EXPECT_EQ(Table(),
              (std::vector<CCodeRow>{Code("1001"), Code("1002"), Code("1001"), Code("1002")}));
}

}  // namespace
