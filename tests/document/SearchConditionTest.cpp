/*
 * Checks a search condition from its template to its sorted rows, against a real SQLite table
 * reached through ODBC. DefineCondition stores the template and creates closed results;
 * RunCondition expands the placeholders from a QSO record, opens the results with the statement
 * and plays the sound if rows were found. Capture and SortResults then work on those open results,
 * so they have an effect only after a successful run. The fixture adds rows through its own
 * recordset, log, and reads them back through the condition. Messages and sounds end up in ui,
 * where the tests count them.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document/SearchCondition.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "util/OrvText.h"

namespace {

// The two templates a new log starts with.
constexpr const char* kQsoTemplate =
    "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE] DESC";
// The CODE part accepts the code itself or the code with one capital letter after it: 1001 takes
// 1001 and 1001B, but not 1002 or 1001AB.
constexpr const char* kJccgTemplate =
    "SELECT * FROM [%MyCall%] WHERE ([CODE]='%Code%' or [CODE] like '%Code%[A-Z]') and "
    "[MODE]='%Mode%' and  [FREQ] like '%Band%'";

// The day alone varies the date, so it decides any order by [DATE]. CODE defaults to a filled
// value; a test that wants it captured must pass "" for it.
CQsoRecord Qso(std::string call, int day, std::string freq = "7.025", std::string mode = "CW",
               std::string code = "1001") {
    CQsoRecord r;
    r.CALL = std::move(call);
    r.DATE = COrvDateTime(2024, 3, day, 9, 0, 0);
    r.FREQ = std::move(freq);
    r.MODE = std::move(mode);
    r.CODE = std::move(code);
    return r;
}

// The fields a capture may write, side by side, so that a whole record compares at once.
std::map<std::string, std::string> CapturedFields(const CQsoRecord& r) {
    return {{"CALL", r.CALL}, {"GL", r.GL},     {"CODE", r.CODE}, {"QTH", r.QTH},
            {"NAME", r.NAME}, {"REM1", r.REM1}, {"REM2", r.REM2}, {"MODE", r.MODE}};
}

// The bound adds to i instead of subtracting from text.size(), because an unsigned difference
// would wrap round when the text is shorter than the word. Such a text gives 0.
std::size_t CountNoCase(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (OrvEqualsNoCase(text.substr(i, word.size()), word)) ++count;
    return count;
}

// A look-up that knows no code. Capture then falls back to the QTH of the row it reads.
const auto kNoPlaceName = [](std::string_view) -> std::optional<std::string> {
    return std::nullopt;
};

// Holds one table with its rows and one condition to search it. The tests compare rows by number,
// as Add returns it.
class SearchConditionTest : public ::testing::Test {
protected:
    // The table must exist before log can open it. Its name comes from myCall, so a derived
    // fixture that wants another name has to set it before SetUp runs, that is, in its
    // constructor.
    void SetUp() override {
        db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("Korvane.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(myCall));
        log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(myCall),
                 CRecordset::useBookmarks);
    }

    // Numbers start at 1 and rise in the order of adding, so a test can tell that order from the
    // one the results give.
    int Add(const CQsoRecord& r) {
        log.AddRecord(r, ++lastNo);
        return lastNo;
    }

    // The numbers of the result rows in the order the results give them.
    static std::vector<int> Numbers(CSearchCondition& condition) {
        // Needs results that are defined and open; the callers here use it after runs that found
        // rows. It leaves the results past their last row, so a capture needs a new run or
        // MoveFirst after it.
        std::vector<int> numbers;
        CKorvaneSet& set = *condition.results;
        for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) numbers.push_back(set.m_record.NO);
        return numbers;
    }

    // The message the engine gives for a statement.
    std::string EngineMessage(const std::string& statement) {
        // A separate recordset sends the statement, so the condition under test is not touched.
        // Taking the text from the engine spares the tests from spelling out its wording. A
        // statement that runs is recorded as a failure.
        CKorvaneSet probe(&db);
        try {
            probe.Open(CRecordset::dynaset, statement, CRecordset::useBookmarks);
        } catch (const CDBException& e) {
            return e.ErrorMessage();
        }
        ADD_FAILURE() << "the statement ran: " << statement;
        return {};
    }

    // Members are destroyed in reverse order, so condition and log go before the database they
    // use, and the database goes before the folder that holds its file.
    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
    std::string myCall = "JA1ABC";
    CKorvaneSet log{&db};
    int lastNo = 0;
    CSearchCondition condition;
};

// ---------------------------------------------------------------------------------------------
// Template expansion

struct ExpandCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string sql;
    CQsoRecord record;
    std::string myCall;
    // Empty when the expansion must stop, which is different from an empty statement.
    std::optional<std::string> expected;
};

// GoogleTest finds this by argument type and uses it when it prints a parameter; without it a
// failure would show the bytes of the struct.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, GivesTheStatementOrStops) {
    const ExpandCase& c = GetParam();
    CSearchCondition condition;
    // No database is needed, since Expand works on the template text and on the record and own
    // call passed to it, and nothing is run here.
    condition.DefineCondition(nullptr, "t", c.sql, 0, 1, "");
    EXPECT_EQ(condition.Expand(c.record, c.myCall), c.expected);
}

// Sets the four record fields the placeholders draw on. Mode comes before frequency here, the
// other way round from Qso, and as both are strings a mix-up would compile.
CQsoRecord With(std::string call, std::string mode, std::string freq, std::string code) {
    CQsoRecord r;
    r.CALL = std::move(call);
    r.MODE = std::move(mode);
    r.FREQ = std::move(freq);
    r.CODE = std::move(code);
    return r;
}

// An empty field stops the expansion if its placeholder occurs in the template; an empty own call
// does not and leaves "[]". Escaping depends on the place: for the own call A]B, "[%MyCall%]"
// becomes "[A]]B]", and a bracket inside quotes, as in '[', does not open a name. %Band% keeps the
// frequency up to its point, so 7.05 gives "7.%", while "abc" has no point and gives an empty
// pattern. Inserted values are not searched for placeholders, so the call "JA1%Mode%" stays as
// typed.
INSTANTIATE_TEST_SUITE_P(
    Templates, ExpandTest,
    ::testing::Values(
        ExpandCase{"DefaultQsoTemplate", kQsoTemplate, With("JA1XYZ", "", "", ""), "JA1ABC",
                   "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ' ORDER BY [DATE] DESC"},
        ExpandCase{"EmptyCallStops", kQsoTemplate, With("", "CW", "7.0", "1001"), "JA1ABC",
                   std::nullopt},
        ExpandCase{"NoPlaceholdersRunUnchanged", "SELECT * FROM [JA1ABC] WHERE [NO] > 3",
                   With("", "", "", ""), "", "SELECT * FROM [JA1ABC] WHERE [NO] > 3"},
        ExpandCase{"EmptyOwnCallIsReplacedByNothing", "SELECT * FROM [%MyCall%]",
                   With("", "", "", ""), "", "SELECT * FROM []"},
        // In a bracketed name a "]" is doubled, in a literal a "'"; elsewhere it is unchanged.
        ExpandCase{"OwnCallGoesInAsANameOrAValue", "[%MyCall%] '%MyCall%' [x%MyCall%] %MyCall%",
                   With("", "", "", ""), "JA1A'B]", "[JA1A'B]]] 'JA1A''B]' [xJA1A'B]]] JA1A'B]"},
        ExpandCase{"OwnCallAfterAQuotedBracket", "'[' [%MyCall%] ']'", With("", "", "", ""), "A]B",
                   "'[' [A]]B] ']'"},
        ExpandCase{"QuoteInCallIsDoubled", "[CALL]='%Call%'", With("O'BRIEN", "", "", ""), "",
                   "[CALL]='O''BRIEN'"},
        ExpandCase{"QuotesInModeAndCodeAreDoubled", "'%Mode%' '%Code%'",
                   With("", "C'W", "", "10'01"), "", "'C''W' '10''01'"},
        ExpandCase{"EveryOccurrenceIsReplaced", "%Call%,%Call%,%Call%", With("K1A", "", "", ""), "",
                   "K1A,K1A,K1A"},
        ExpandCase{"PlaceholdersMatchWithCase", "%call% %CALL% %mycall%", With("", "", "", ""), "X",
                   "%call% %CALL% %mycall%"},
        ExpandCase{"AbsentPlaceholderIgnoresItsEmptyField", "[CALL]='%Call%'",
                   With("JA1XYZ", "", "", ""), "", "[CALL]='JA1XYZ'"},
        ExpandCase{"JccgTemplate", kJccgTemplate, With("JA1XYZ", "CW", "7.05", "1001"), "JA1ABC",
                   "SELECT * FROM [JA1ABC] WHERE ([CODE]='1001' or [CODE] like '1001[A-Z]') "
                   "and [MODE]='CW' and  [FREQ] like '7.%'"},
        ExpandCase{"FrequencyWithoutBandGivesEmptyPattern", "like '%Band%'",
                   With("", "", "abc", ""), "", "like ''"},
        ExpandCase{"EmptyFrequencyStops", "like '%Band%'", With("", "", "", ""), "", std::nullopt},
        ExpandCase{"EmptyModeStops", kJccgTemplate, With("JA1XYZ", "", "7.05", "1001"), "JA1ABC",
                   std::nullopt},
        ExpandCase{"EmptyCodeStops", kJccgTemplate, With("JA1XYZ", "CW", "7.05", ""), "JA1ABC",
                   std::nullopt},
        // A value is what the operator typed: a placeholder's text inside it is not expanded.
        ExpandCase{"ValuesAreNotExpandedAgain", "'%Call%' '%Mode%'",
                   With("JA1%Mode%", "%Code%", "", ""), "%Call%", "'JA1%Mode%' '%Code%'"}),
    [](const ::testing::TestParamInfo<ExpandCase>& row) { return row.param.name; });

// ---------------------------------------------------------------------------------------------
// Running

TEST_F(SearchConditionTest, DefaultConditionSelectsTheStationNewestFirstAndNothingWithoutCall) {
    // The station's rows are added with days 2, 9 and 5, so newest first (9, 5, 2) differs from
    // the order of adding and from its reverse.
    const int older = Add(Qso("JA1XYZ", 2));
    Add(Qso("JA2QQQ", 3));
    const int newest = Add(Qso("JA1XYZ", 9));
    const int middle = Add(Qso("JA1XYZ", 5));
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 1, 1, "");

    // The empty call stops the expansion, so nothing is sent to the database. The results exist
    // from the definition but stay closed, and no message appears, because an unfilled form is not
    // an error.
    EXPECT_FALSE(condition.RunCondition(Qso("", 1), myCall));
    EXPECT_FALSE(condition.results->IsOpen());
    EXPECT_EQ(condition.ResultCount(), 0);

    ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
    EXPECT_EQ(Numbers(condition), (std::vector<int>{newest, middle, older}));
    EXPECT_EQ(condition.ResultCount(), 3);
    EXPECT_EQ(condition.results->GetSQL(),
              "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ' ORDER BY [DATE] DESC");

    // A run that stops closes what the run before it found.
    EXPECT_FALSE(condition.RunCondition(Qso("", 1), myCall));
    EXPECT_FALSE(condition.results->IsOpen());
    EXPECT_EQ(condition.ResultCount(), 0);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.sounds.empty());
}

// An own call sign with "]" still names its table in every search.
class BracketCallSearchTest : public SearchConditionTest {
protected:
    // The constructor runs before SetUp, so the table is created, filled and searched under this
    // name. The "]" has to be doubled in the statement, giving [JA1]]Q].
    BracketCallSearchTest() { myCall = "JA1]Q"; }
};

TEST_F(BracketCallSearchTest, TheDefaultConditionsFindTheRows) {
    const int first = Add(Qso("JA1XYZ", 2));
    // Both templates find the one row, because the row and the searching record share the default
    // frequency, mode and code of Qso.
    for (const char* sql : {kQsoTemplate, kJccgTemplate}) {
        SCOPED_TRACE(sql);
        condition.DefineCondition(&db, "t", sql, 0, 1, "");
        ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
        EXPECT_EQ(Numbers(condition), std::vector<int>{first});
    }
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(SearchConditionTest, CallSignsAreMatchedLiterally) {
    // Each call has text that could be taken for SQL, for a pattern or for a placeholder, except
    // the last, which is the plain one they could match by mistake. X' OR '1'='1 goes in as 'X''
    // OR ''1''=''1', one literal, and finds its own row instead of all six.
    const std::vector<std::string> calls = {"O'BRIEN", "JA1[A-Z]",  "X' OR '1'='1",
                                            "JA1%",    "JA1%Mode%", "JA1XYZ"};
    std::map<std::string, int> numberOf;
    for (const std::string& call : calls) numberOf[call] = Add(Qso(call, 1));
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 0, 1, "");

    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(condition.RunCondition(Qso(call, 1), myCall));
        EXPECT_EQ(Numbers(condition), std::vector<int>{numberOf[call]});
    }
    // A call that is in no row finds nothing, however it is spelled.
    for (const std::string call : {"' OR ''='", "X]; DROP TABLE [JA1ABC", "JA1XY_"}) {
        SCOPED_TRACE(call);
        // The run returns true although it finds nothing; false is for a run that stopped or that
        // the database refused. In JA1XY_ the "_" would fit JA1XYZ under LIKE, but the template
        // compares with "=".
        ASSERT_TRUE(condition.RunCondition(Qso(call, 1), myCall));
        EXPECT_EQ(condition.ResultCount(), 0);
    }
    EXPECT_EQ(condition.results->GetSQL(),
              "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XY_' ORDER BY [DATE] DESC");
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(SearchConditionTest, BandPatternSelectsTheBandAndAFrequencyWithoutOneStillRuns) {
    // The first two rows fit. The other four each miss by one thing: the band 14, the mode SSB,
    // the code 1002, and a code with two letters instead of one.
    const int forty = Add(Qso("JA1XYZ", 1, "7.025", "CW", "1001"));
    const int fortyLetter = Add(Qso("JA1XYZ", 2, "7.100", "CW", "1001B"));
    Add(Qso("JA1XYZ", 3, "14.050", "CW", "1001"));
    Add(Qso("JA1XYZ", 4, "7.030", "SSB", "1001"));
    Add(Qso("JA1XYZ", 5, "7.030", "CW", "1002"));
    Add(Qso("JA1XYZ", 6, "7.030", "CW", "1001AB"));
    condition.DefineCondition(&db, "JCCG", kJccgTemplate, 0, 1, "");

    ASSERT_TRUE(condition.RunCondition(Qso("JA9AAA", 9, "7.05", "CW", "1001"), myCall));
    EXPECT_EQ(Numbers(condition), (std::vector<int>{forty, fortyLetter}));

    // A frequency without a point still counts as filled, so the search runs, with a pattern that
    // fits none of these rows.
    ASSERT_TRUE(condition.RunCondition(Qso("JA9AAA", 9, "abc", "CW", "1001"), myCall));
    EXPECT_EQ(condition.ResultCount(), 0);
    EXPECT_EQ(condition.results->GetSQL(),
              "SELECT * FROM [JA1ABC] WHERE ([CODE]='1001' or [CODE] like '1001[A-Z]') and "
              "[MODE]='CW' and  [FREQ] like ''");

    // An empty frequency stops the run before the database is asked, and it closes the results
    // left open by the run before.
    EXPECT_FALSE(condition.RunCondition(Qso("JA9AAA", 9, "", "CW", "1001"), myCall));
    EXPECT_FALSE(condition.results->IsOpen());
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(SearchConditionTest, SoundPlaysOncePerRunThatFindsRows) {
    Add(Qso("JA1XYZ", 1));
    Add(Qso("JA1XYZ", 2));
    Add(Qso("JA2QQQ", 3));
    // played lists what one run should play: the sound once whether one row or two are found, and
    // nothing without rows, without a sound or when the run stops.
    struct Case {
        const char* name;
        std::string sound;
        std::string call;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"no rows", "hit.wav", "JA9NONE", {}},
        {"one row", "hit.wav", "JA2QQQ", {"hit.wav"}},
        {"two rows", "サウンド/当たり.wav", "JA1XYZ", {"サウンド/当たり.wav"}},
        {"no sound", "", "JA1XYZ", {}},
        {"stopped run", "hit.wav", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.sounds.clear();
        condition.DefineCondition(&db, "QSO", kQsoTemplate, 0, 1, c.sound);
        // The return value is left unchecked on purpose of the table: it is false for the stopped
        // run and true for the others.
        condition.RunCondition(Qso(c.call, 1), myCall);
        EXPECT_EQ(ui.sounds, c.played);
    }
    // Each run that finds rows starts the sound again.
    ui.sounds.clear();
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 0, 1, "hit.wav");
    condition.RunCondition(Qso("JA2QQQ", 1), myCall);
    condition.RunCondition(Qso("JA2QQQ", 1), myCall);
    EXPECT_EQ(ui.sounds, (std::vector<std::string>{"hit.wav", "hit.wav"}));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(SearchConditionTest, DatabaseErrorIsReportedAndTheNextConditionStillRuns) {
    const int hit = Add(Qso("JA1XYZ", 1));
    // These fail in the engine for three reasons: a misspelt keyword, an unknown table and an
    // unknown column. The expansion accepts them all, as it does not check SQL.
    const std::vector<std::string> broken = {
        "SELEKT * FROM [%MyCall%] WHERE [CALL]='%Call%'",
        "SELECT * FROM [NOSUCHTABLE] WHERE [CALL]='%Call%'",
        "SELECT * FROM [%MyCall%] WHERE [NOSUCHCOLUMN]='%Call%'",
    };
    // Defined once and run after each failure on the same database, to show that a refused
    // statement leaves the connection and other conditions usable.
    CSearchCondition next;
    next.DefineCondition(&db, "QSO", kQsoTemplate, 0, 1, "hit.wav");
    for (const std::string& sql : broken) {
        SCOPED_TRACE(sql);
        ui.asked.clear();
        ui.sounds.clear();
        condition.DefineCondition(&db, "bad", sql, 0, 1, "bad.wav");
        // Expand can be dereferenced here because the call is filled, so no placeholder stops it.
        // The probe sends the very statement that the run below will send.
        const std::string expected = EngineMessage(*condition.Expand(Qso("JA1XYZ", 1), myCall));

        EXPECT_FALSE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text, expected);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ui.asked[0].type, mb::OK);
        EXPECT_FALSE(condition.results->IsOpen());
        EXPECT_EQ(condition.ResultCount(), 0);

        ASSERT_TRUE(next.RunCondition(Qso("JA1XYZ", 1), myCall));
        EXPECT_EQ(Numbers(next), std::vector<int>{hit});
        // bad.wav is missing from the list, so the failed run played nothing.
        EXPECT_EQ(ui.sounds, std::vector<std::string>{"hit.wav"});
        EXPECT_EQ(ui.asked.size(), 1u);
    }
}

// ---------------------------------------------------------------------------------------------
// Defining

TEST_F(SearchConditionTest, DefiningKeepsTheValuesAndMakesResultsOnlyForATemplate) {
    Add(Qso("JA1XYZ", 1));
    // Defining creates the results but leaves them closed; the rows come with the run.
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 1, 1, "a.wav");
    ASSERT_NE(condition.results, nullptr);
    EXPECT_FALSE(condition.results->IsOpen());
    ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
    EXPECT_EQ(condition.ResultCount(), 1);

    // A new definition starts with closed results of its own.
    condition.DefineCondition(&db, "QSO2", kQsoTemplate, 0, 1, "");
    ASSERT_NE(condition.results, nullptr);
    EXPECT_FALSE(condition.results->IsOpen());
    EXPECT_EQ(condition.ResultCount(), 0);

    // An empty template leaves no results object, yet the other values are stored as given,
    // including the capture flag and the sound.
    condition.DefineCondition(&db, "", "", 1, 0, "b.wav");
    EXPECT_EQ(condition.results, nullptr);
    EXPECT_EQ(condition.caption, "");
    EXPECT_EQ(condition.sql, "");
    EXPECT_EQ(condition.capture, 1);
    EXPECT_EQ(condition.autoSearch, 0);
    EXPECT_EQ(condition.sound, "b.wav");
    EXPECT_EQ(condition.ResultCount(), 0);
    // With results null, a run and a capture return false and a sort does nothing. None of them
    // shows a message, so a caller can go through its slots without asking first which are
    // defined.
    EXPECT_FALSE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
    CQsoRecord record = Qso("JA1XYZ", 1);
    EXPECT_FALSE(condition.Capture(record, kNoPlaceName));
    condition.SortResults("[NO]");
    EXPECT_TRUE(ui.asked.empty());
    // The one sound is from the first run; the new definitions and the calls without results
    // played none.
    EXPECT_EQ(ui.sounds, std::vector<std::string>{"a.wav"});

    // Releasing drops the results and keeps the rest.
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 1, 1, "a.wav");
    ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
    condition.ReleaseResults();
    EXPECT_EQ(condition.results, nullptr);
    EXPECT_EQ(condition.caption, "QSO");
    EXPECT_EQ(condition.sql, kQsoTemplate);
    EXPECT_EQ(condition.capture, 1);
    EXPECT_EQ(condition.autoSearch, 1);
    EXPECT_EQ(condition.sound, "a.wav");
    EXPECT_EQ(condition.ResultCount(), 0);

    // The flags of a condition nobody has defined are 0, not indeterminate.
    const CSearchCondition fresh;
    EXPECT_EQ(fresh.results, nullptr);
    EXPECT_EQ(fresh.caption, "");
    EXPECT_EQ(fresh.sql, "");
    EXPECT_EQ(fresh.capture, 0);
    EXPECT_EQ(fresh.autoSearch, 0);
    EXPECT_EQ(fresh.sound, "");
}

// ---------------------------------------------------------------------------------------------
// Capture

TEST_F(SearchConditionTest, TwoCapturingConditionsFillOnlyWhatIsStillEmpty) {
    // This row leaves CODE, QTH and the remarks empty and the second row fills them, so the final
    // form shows which condition supplied which field.
    CQsoRecord first = Qso("JA1XYZ", 1, "7.0", "CW", "");
    first.GL = "PM95";
    first.NAME = "太郎";
    const int firstNo = Add(first);
    CQsoRecord second = Qso("JA1XYZ", 2, "7.0", "CW", "100110");
    second.GL = "QM06";
    second.QTH = "千代田区";
    second.NAME = "次郎";
    second.REM1 = "eQSL";
    second.REM2 = "from the second";
    const int secondNo = Add(second);

    // Each condition is tied to one row by its number, so the first row of a is number 1 and that
    // of b is number 2.
    CSearchCondition a;
    CSearchCondition b;
    a.DefineCondition(
        &db, "A",
        "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' AND [NO]=" + std::to_string(firstNo), 1, 1,
        "");
    b.DefineCondition(
        &db, "B",
        "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' AND [NO]=" + std::to_string(secondNo), 1, 1,
        "");

    // The form takes its fields anew before each condition.
    CQsoRecord form = Qso("JA1XYZ", 20, "7.0", "SSB", "");
    form.REM2 = "typed";
    ASSERT_TRUE(a.RunCondition(form, myCall));
    // An empty field in the row leaves the form's field empty, which is why CODE and QTH are still
    // open for b. GL and NAME are filled here, and b's PM95 and 太郎 therefore stay as a left them.
    EXPECT_TRUE(a.Capture(form, kNoPlaceName));
    EXPECT_EQ(CapturedFields(form), (std::map<std::string, std::string>{{"CALL", "JA1XYZ"},
                                                                        {"GL", "PM95"},
                                                                        {"CODE", ""},
                                                                        {"QTH", ""},
                                                                        {"NAME", "太郎"},
                                                                        {"REM1", ""},
                                                                        {"REM2", "typed"},
                                                                        {"MODE", "SSB"}}));
    ASSERT_TRUE(b.RunCondition(form, myCall));
    EXPECT_TRUE(b.Capture(form, kNoPlaceName));
    EXPECT_EQ(CapturedFields(form), (std::map<std::string, std::string>{{"CALL", "JA1XYZ"},
                                                                        {"GL", "PM95"},
                                                                        {"CODE", "100110"},
                                                                        {"QTH", "千代田区"},
                                                                        {"NAME", "太郎"},
                                                                        {"REM1", "eQSL"},
                                                                        {"REM2", "typed"},
                                                                        {"MODE", "SSB"}}));
    // Nothing is left to fill.
    ASSERT_TRUE(b.RunCondition(form, myCall));
    // The return value tells whether a field was filled, so a second capture from the same row
    // gives false.
    EXPECT_FALSE(b.Capture(form, kNoPlaceName));
    // Captured values do not mark the record as modified, although several fields were written.
    EXPECT_FALSE(form.modified);
}

TEST_F(SearchConditionTest, CapturedCodeBringsItsPlaceNameIntoAnEmptyQth) {
    CQsoRecord row = Qso("JA1XYZ", 1, "7.0", "CW", "100110");
    row.QTH = "row qth";
    Add(row);
    struct Case {
        const char* name;
        std::string code;  // typed on the form
        std::string qth;   // typed on the form
        std::optional<std::string> placeName;
        std::string expectedCode;
        std::string expectedQth;
        std::vector<std::string> asked;  // codes whose place name was asked for
    };
    // The look-up is asked when the code was just captured and QTH is empty, and a name that is
    // not empty wins over the row's QTH. With nothing typed, 100110 gives 東京都千代田区 if known and
    // "row qth" if not. A typed QTH needs no look-up; with a typed code none is captured, so the
    // row's QTH is taken.
    const Case cases[] = {
        {"known code", "", "", "東京都千代田区", "100110", "東京都千代田区", {"100110"}},
        {"unknown code", "", "", std::nullopt, "100110", "row qth", {"100110"}},
        {"empty place name", "", "", "", "100110", "row qth", {"100110"}},
        {"typed qth stays", "", "typed qth", "東京都千代田区", "100110", "typed qth", {}},
        {"typed code", "1001", "", "東京都", "1001", "row qth", {}},
    };
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 1, 1, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQsoRecord form = Qso("JA1XYZ", 9, "7.0", "CW", c.code);
        form.QTH = c.qth;
        std::vector<std::string> asked;
        ASSERT_TRUE(condition.RunCondition(form, myCall));
        // True in every case, because each leaves at least CODE or QTH to fill.
        EXPECT_TRUE(condition.Capture(form, [&](std::string_view code) {
            // Copies the text into a string of its own, since the view need not stay valid after
            // the call.
            asked.emplace_back(code);
            return c.placeName;
        }));
        EXPECT_EQ(form.CODE, c.expectedCode);
        EXPECT_EQ(form.QTH, c.expectedQth);
        EXPECT_EQ(asked, c.asked);
    }
    // Without a place-name look-up the row's QTH is taken.
    CQsoRecord form = Qso("JA1XYZ", 9, "7.0", "CW", "");
    ASSERT_TRUE(condition.RunCondition(form, myCall));
    EXPECT_TRUE(condition.Capture(form, nullptr));
    EXPECT_EQ(form.QTH, "row qth");
}

TEST_F(SearchConditionTest, CaptureNeedsTheFlagAndTheFirstRow) {
    CQsoRecord row = Qso("JA1XYZ", 1);
    row.NAME = "太郎";
    // The same row is added twice, so that there is a second row to move to with the same values
    // as the first.
    Add(row);
    Add(row);
    // CODE is empty and the row also has a name, so a capture that went ahead by mistake would
    // change the form.
    const CQsoRecord blank = Qso("JA1XYZ", 9, "7.0", "CW", "");
    struct Case {
        const char* name;
        int capture;
        std::string call;  // the run's call sign; empty stops the run
        bool moveOn;       // leave the first row before capturing
    };
    // The flag has to be exactly 1; 2 does not count as set. The other cases have the flag set but
    // no first row to read: none found, a run that stopped, or results that have moved on.
    const Case cases[] = {
        {"flag off", 0, "JA1XYZ", false},  {"flag not 1", 2, "JA1XYZ", false},
        {"no rows", 1, "JA9NONE", false},  {"stopped run", 1, "", false},
        {"second row", 1, "JA1XYZ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        condition.DefineCondition(&db, "QSO", kQsoTemplate, c.capture, 1, "");
        CQsoRecord form = blank;
        form.CALL = c.call;
        condition.RunCondition(form, myCall);
        if (c.moveOn) condition.results->MoveNext();
        EXPECT_FALSE(condition.Capture(form, kNoPlaceName));
        // The expected record is the blank form with the case's call, so any field written by the
        // refused capture shows up.
        EXPECT_EQ(CapturedFields(form), CapturedFields([&] {
                      CQsoRecord expected = blank;
                      expected.CALL = c.call;
                      return expected;
                  }()));
    }
    // Back on the first row it captures.
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 1, 1, "");
    CQsoRecord form = blank;
    ASSERT_TRUE(condition.RunCondition(form, myCall));
    // What counts is where the results stand at the capture, not whether they have been moved
    // since the run.
    condition.results->MoveNext();
    condition.results->MoveFirst();
    EXPECT_TRUE(condition.Capture(form, kNoPlaceName));
    EXPECT_EQ(form.NAME, "太郎");
    EXPECT_EQ(form.CODE, "1001");
}

// ---------------------------------------------------------------------------------------------
// Sorting the results

TEST_F(SearchConditionTest, SortReplacesTheTemplatesOrderSoOneOrderByIsSent) {
    // Days 5, 9 and 1 make the three orders differ: by number a, b, c; by date c, a, b; by date
    // descending b, a, c.
    const int a = Add(Qso("JA1XYZ", 5));
    const int b = Add(Qso("JA1XYZ", 9));
    const int c = Add(Qso("JA1XYZ", 1));
    struct Case {
        const char* name;
        std::string sql;
        std::string statement;  // the expanded template
        // Two spaces stand before ORDER BY where the template's clause was cut off: the one that
        // preceded it remains and the sort adds its own. A template without a clause has one.
        std::string sorted;     // what runs with the sort [NO]
        std::vector<int> ownOrder;
    };
    // The template's own clause is recognised in any case and with a line break between its words,
    // but not inside a quoted literal: 'x ORDER BY y' must survive the cut. In that case "<>" lets
    // all three rows through.
    const Case cases[] = {
        {"lower case",
         "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' order by [DATE] desc",
         "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ' order by [DATE] desc",
         "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ'  ORDER BY [NO]",
         {b, a, c}},
        {"upper case",
         kQsoTemplate,
         "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ' ORDER BY [DATE] DESC",
         "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ'  ORDER BY [NO]",
         {b, a, c}},
        {"order by in a literal",
         "SELECT * FROM [%MyCall%] WHERE [CALL]<>'x ORDER BY y' Order\n  By [DATE] DESC",
         "SELECT * FROM [JA1ABC] WHERE [CALL]<>'x ORDER BY y' Order\n  By [DATE] DESC",
         "SELECT * FROM [JA1ABC] WHERE [CALL]<>'x ORDER BY y'  ORDER BY [NO]",
         {b, a, c}},
        {"no order of its own",
         "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%'",
         "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ'",
         "SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ' ORDER BY [NO]",
         {a, b, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        condition.DefineCondition(&db, "QSO", k.sql, 0, 1, "");
        ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
        EXPECT_EQ(condition.results->GetSQL(), k.statement);
        EXPECT_EQ(Numbers(condition), k.ownOrder);

        // The sort sends a new statement and opens the results again; the number of rows must not
        // change.
        condition.SortResults("[NO]");
        ASSERT_TRUE(condition.results->IsOpen());
        EXPECT_EQ(condition.results->GetSQL(), k.sorted);
        std::string clauses = condition.results->GetSQL();
        // The literal, 14 characters with its quotes, holds an ORDER BY of its own and is taken
        // out so that the count covers real clauses alone.
        if (const std::size_t literal = clauses.find("'x ORDER BY y'");
            literal != std::string::npos)
            clauses.erase(literal, 14);
        EXPECT_EQ(CountNoCase(clauses, "ORDER BY"), 1u);
        EXPECT_EQ(Numbers(condition), (std::vector<int>{a, b, c}));
        EXPECT_EQ(condition.ResultCount(), 3);

        // Another sort replaces the first; none gives the template's own order back.
        condition.SortResults("[DATE]");
        EXPECT_EQ(Numbers(condition), (std::vector<int>{c, a, b}));
        condition.SortResults("");
        EXPECT_EQ(condition.results->GetSQL(), k.statement);
        EXPECT_EQ(Numbers(condition), k.ownOrder);

        // The next run sends the template's statement alone.
        condition.SortResults("[NO]");
        ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
        EXPECT_EQ(condition.results->GetSQL(), k.statement);
        // RunCondition clears the sort, otherwise the statement would get the old one added to the
        // template's own clause.
        EXPECT_TRUE(condition.results->m_strSort.empty());
    }
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(SearchConditionTest, SortOnClosedResultsDoesNothingAndABadSortIsReported) {
    Add(Qso("JA1XYZ", 1));
    condition.DefineCondition(&db, "QSO", kQsoTemplate, 0, 1, "");
    // Results that are defined but have not been run are closed, and a sort must not open them.
    condition.SortResults("[NO]");
    EXPECT_FALSE(condition.results->IsOpen());

    ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
    // Written as the sort builds it, with the two spaces left where the template's clause was cut
    // off.
    const std::string expected =
        EngineMessage("SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ'  ORDER BY [NOSUCHCOLUMN]");
    condition.SortResults("[NOSUCHCOLUMN]");
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, expected);
    // The rows found before are gone after a refused sort: the results are closed and count 0, not
    // left in their earlier order.
    EXPECT_FALSE(condition.results->IsOpen());
    EXPECT_EQ(condition.ResultCount(), 0);
    // The refused sort is not carried over, so a new run opens the results again and finds the
    // row.
    ASSERT_TRUE(condition.RunCondition(Qso("JA1XYZ", 1), myCall));
    EXPECT_EQ(condition.ResultCount(), 1);
}

}  // namespace
