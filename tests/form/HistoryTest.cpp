/*
 * Checks the lists of earlier values that the form offers again, with the latest value at the
 * front. The storage tests write or read the raw bytes of a settings file in a temporary folder,
 * so key order, line ends and encoding count as well as the loaded list. The other tests work on
 * lists in memory: values fed when a field is left, entries picked from a drop-down, and the text
 * of the edit dialog turned into a list and back. Blank entries are dropped when feeding, saving
 * and loading, but kept by AddToHistory and the edit text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "form/History.h"
#include "support/TempDir.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

// Supplies the last part of each parameterized test's name. GoogleTest requires these names to be
// unique within a suite and made of letters, digits and underscores, so the name of a new case has
// to follow that.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// ---- Storage in the settings file ----------------------------------------------------------

class HistoryStorage : public testing::Test {
protected:
    void WriteFile(std::string_view bytes) const { m_dir.WriteBytes("log.krv", bytes); }
    std::string ReadFile() const { return m_dir.ReadBytes("log.krv"); }

    CHistoryList Load(std::string_view section) const {
        COrvProfile profile(m_path);
        // The list starts with an entry of its own to prove that LoadHistory replaces the contents
        // instead of appending to them.
        CHistoryList history{"left over from before"};
        LoadHistory(profile, section, history);
        return history;
    }

    // Must stay above m_path, whose initializer calls it; members are initialized in the order of
    // declaration.
    CTempDir m_dir;
    const std::string m_path = m_dir.File("log.krv");
};

// The entries differ by their number and stand in ascending order, so a list cut at one hundred
// equals Numbered(100).
CHistoryList Numbered(int count) {
    CHistoryList history;
    for (int i = 0; i < count; ++i) history.push_back(OrvFormat("JA%iABC", i));
    return history;
}

// The cut falls at the end: of 150 entries JA0ABC to JA99ABC stay and the last 50 go. Keys start
// at History00, and Count follows the entries.
TEST_F(HistoryStorage, StoresAtMostOneHundredEntries) {
    const CHistoryList history = Numbered(150);
    {
        COrvProfile profile(m_path);
        SaveHistory(profile, "HistoryCall", history);
    }
    std::string expected = "[HistoryCall]\r\n";
    for (int i = 0; i < 100; ++i) expected += OrvFormat("History%02i=JA%iABC\r\n", i, i);
    expected += "Count=100\r\n";
    EXPECT_EQ(ReadFile(), expected);
    EXPECT_EQ(Load("HistoryCall"), Numbered(100));
}

// Loading passes over the blank History02 and yields four entries. Saving then numbers them
// without the gap, so 21.3 moves from History03 to History02, and Count drops from 5 to 4 and goes
// to the end of the section.
TEST_F(HistoryStorage, EmptyEntryIsSkippedOnBothSides) {
    WriteFile(
        "[HistoryFreq]\r\n"
        "Count=5\r\n"
        "History00=7.025\r\n"
        "History01=14.2\r\n"
        "History02=\r\n"
        "History03=21.3\r\n"
        "History04=50.2\r\n");
    const CHistoryList history = Load("HistoryFreq");
    EXPECT_EQ(history, (CHistoryList{"7.025", "14.2", "21.3", "50.2"}));
    COrvProfile profile(m_path);
    SaveHistory(profile, "HistoryFreq", history);
    EXPECT_EQ(ReadFile(),
              "[HistoryFreq]\r\n"
              "History00=7.025\r\n"
              "History01=14.2\r\n"
              "History02=21.3\r\n"
              "History03=50.2\r\n"
              "Count=4\r\n");
}

TEST_F(HistoryStorage, EmptyEntriesInTheListLeaveNoGaps) {
    COrvProfile profile(m_path);
    SaveHistory(profile, "HistoryRem1", CHistoryList{"", "QSL via bureau", "", "", "eyeball"});
    EXPECT_EQ(ReadFile(),
              "[HistoryRem1]\r\n"
              "History00=QSL via bureau\r\n"
              "History01=eyeball\r\n"
              "Count=2\r\n");
    // One hundred written entries, not one hundred looked at.
    CHistoryList many(50, "");
    for (const std::string& entry : Numbered(120)) many.push_back(entry);
    SaveHistory(profile, "HistoryRem1", many);
    // If blanks used up the limit, the 50 at the front would leave room for JA0ABC to JA49ABC
    // only.
    EXPECT_EQ(Load("HistoryRem1"), Numbered(100));
}

struct LoadCase {
    const char* name;
    std::string section;
    CHistoryList expected;
};

// GoogleTest calls this to show the parameter in its messages; the case name is easier to read
// there than a dump of the fields.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class HistoryLoad : public HistoryStorage, public testing::WithParamInterface<LoadCase> {};

// The cases share one file and differ in the section they load, so each also shows that entries of
// neighbouring sections stay out.
TEST_P(HistoryLoad, ReadsCountEntries) {
    // Count sets how far the numbers are followed. In Short, History02 lies beyond a Count of 2
    // and is left out; in Huge, History100 is still read, so the limit of one hundred applies to
    // saving and not to loading. A missing, negative or non-numeric Count gives an empty list.
    // Order shows that the key number decides, not the position in the file. The last section
    // alone is converted, since the ASCII text before it has the same bytes in CP932.
    WriteFile(
        "[Missing]\r\nCount=3\r\nHistory00=abc\r\nHistory02=def\r\n"
        "[Empty]\r\nCount=3\r\nHistory00=abc\r\nHistory01=\r\nHistory02=def\r\n"
        "[NoCount]\r\nHistory00=abc\r\n"
        "[BadCount]\r\nCount=many\r\nHistory00=abc\r\n"
        "[Negative]\r\nCount=-2\r\nHistory00=abc\r\n"
        "[Short]\r\nCount=2\r\nHistory00=abc\r\nHistory01=def\r\nHistory02=ghi\r\n"
        "[Huge]\r\nCount=2000000000\r\nHistory00=abc\r\nHistory99=def\r\nHistory100=ghi\r\n"
        "[Order]\r\nHistory01=second\r\nCount=2\r\nHistory00=first\r\n" +
        OrvUtf8ToCp932("[Japanese]\r\nCount=2\r\nHistory00=移動 ｼﾞｰｴﾙ\r\nHistory01=ＱＲＰ\r\n"));
    const LoadCase& c = GetParam();
    EXPECT_EQ(Load(c.section), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, HistoryLoad,
    testing::Values(LoadCase{"MissingEntrySkipped", "Missing", {"abc", "def"}},
                    LoadCase{"EmptyEntrySkipped", "Empty", {"abc", "def"}},
                    LoadCase{"NoCountNoEntries", "NoCount", {}},
                    LoadCase{"CountNotANumber", "BadCount", {}},
                    LoadCase{"NegativeCount", "Negative", {}},
                    LoadCase{"EntriesBeyondCountIgnored", "Short", {"abc", "def"}},
                    LoadCase{"HugeCountReadsThreeDigitKeys", "Huge", {"abc", "def", "ghi"}},
                    LoadCase{"ByNumberNotByLine", "Order", {"first", "second"}},
                    LoadCase{"JapaneseFromCp932", "Japanese", {"移動 ｼﾞｰｴﾙ", "ＱＲＰ"}},
                    LoadCase{"MissingSection", "HistoryCall", {}}),
    CaseName<LoadCase>);

// Saving drops the section and writes it anew at the end of the file, which is why it now follows
// [Option]. Comment, History07 and Fix disappear with the old section, while the Comment key of
// [Option] stays.
TEST_F(HistoryStorage, SaveRemovesUnknownKeysOfItsSectionOnly) {
    WriteFile(
        "[Main]\r\n"
        "Call=JA1ZZZ\r\n"
        "[HistoryMode]\r\n"
        "Comment=kept by hand\r\n"
        "History00=SSB\r\n"
        "History07=stale\r\n"
        "Count=1\r\n"
        "Fix=1\r\n"
        "[Option]\r\n"
        "Comment=stays\r\n");
    COrvProfile profile(m_path);
    SaveHistory(profile, "HistoryMode", CHistoryList{"CW", "FM"});
    EXPECT_EQ(ReadFile(),
              "[Main]\r\n"
              "Call=JA1ZZZ\r\n"
              "[Option]\r\n"
              "Comment=stays\r\n"
              "[HistoryMode]\r\n"
              "History00=CW\r\n"
              "History01=FM\r\n"
              "Count=2\r\n");
}

// An open COrvProfileUpdate holds back the writes until Commit, so the file is still empty in
// between. Fix has to be written after SaveHistory, which removes the other keys of its section.
TEST_F(HistoryStorage, SaveInsideAnUpdateWaitsForItsEnd) {
    COrvProfile profile(m_path);
    {
        COrvProfileUpdate update(profile);
        SaveHistory(profile, "HistoryCall", CHistoryList{"JA1ABC"});
        profile.WriteInt("HistoryCall", "Fix", 1);
        EXPECT_EQ(ReadFile(), "");
        update.Commit();
    }
    EXPECT_EQ(ReadFile(), "[HistoryCall]\r\nHistory00=JA1ABC\r\nCount=1\r\nFix=1\r\n");
}

TEST_F(HistoryStorage, JapaneseEntriesRoundTrip) {
    const CHistoryList history{"移動運用", "ﾓｰﾋﾞﾙ", "QRP 5W"};
    {
        COrvProfile profile(m_path);
        SaveHistory(profile, "HistoryRem1", history);
    }
    // A round trip alone would pass with any encoding used in both directions, so the bytes on
    // disk are checked as well.
    EXPECT_NE(ReadFile().find(OrvUtf8ToCp932("History00=移動運用\r\n")), std::string::npos);
    EXPECT_EQ(Load("HistoryRem1"), history);
}

// ---- Feeding typed values ------------------------------------------------------------------

struct FeedCase {
    const char* name;
    CHistoryList before;
    const char* call;
    const char* suffix;
    CHistoryList after;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class CallFeed : public testing::TestWithParam<FeedCase> {};

// The feed changes the list in place, hence the copy of the constant parameter.
TEST_P(CallFeed, LeavingCallOrSuffix) {
    const FeedCase& c = GetParam();
    CHistoryList history = c.before;
    FeedCallHistory(history, c.call, c.suffix);
    EXPECT_EQ(history, c.after);
}

// With a suffix, the call and the suffix are joined by a slash, and both the plain call and the
// joined form are taken out before the joined form goes to the front: JA1ABC with 3 removes JA1ABC
// and JA1ABC/3 but leaves JA1ABC/4. Without a suffix only the plain call is removed. The call is
// trimmed and the suffix is not, so " 3" makes a separate entry, and a call that is blank after
// trimming adds nothing, whatever the suffix.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallFeed,
    testing::Values(
        FeedCase{"IntoEmptyHistory", {}, "JA1ABC", "", {"JA1ABC"}},
        FeedCase{"WithoutSuffixRemovesOnlyTheCall",
                 {"7K2XYZ", "JA1ABC/3", "JA1ABC"},
                 "JA1ABC",
                 "",
                 {"JA1ABC", "7K2XYZ", "JA1ABC/3"}},
        FeedCase{"WithSuffixRemovesCallAndCallWithSuffix",
                 {"7K2XYZ", "JA1ABC", "JH1AAA", "JA1ABC/3", "JA1ABC/4"},
                 "JA1ABC",
                 "3",
                 {"JA1ABC/3", "7K2XYZ", "JH1AAA", "JA1ABC/4"}},
        FeedCase{"SameCallTwiceKeepsOne", {"JA1ABC"}, "JA1ABC", "", {"JA1ABC"}},
        FeedCase{"CallTrimmed", {"JA1ABC"}, " \tJA1ABC  ", "", {"JA1ABC"}},
        FeedCase{"CallTrimmedBeforeTheSuffix", {}, "  JA1ABC ", "3", {"JA1ABC/3"}},
        FeedCase{"SuffixNotTrimmed", {"JA1ABC/3"}, "JA1ABC", " 3", {"JA1ABC/ 3", "JA1ABC/3"}},
        FeedCase{"BlankCallAddsNothing", {"JA1ABC"}, "   ", "3", {"JA1ABC"}},
        FeedCase{"EmptyCallAddsNothing", {"JA1ABC"}, "", "", {"JA1ABC"}},
        FeedCase{"ComparisonIsCaseSensitive", {"ja1abc"}, "JA1ABC", "", {"JA1ABC", "ja1abc"}},
        FeedCase{"OnlyTheFirstEqualEntryGoes",
                 {"JH1AAA", "JA1ABC", "7K2XYZ", "JA1ABC"},
                 "JA1ABC",
                 "",
                 {"JA1ABC", "JH1AAA", "7K2XYZ", "JA1ABC"}}),
    CaseName<FeedCase>);

// Blanks and tabs go from both ends before the comparison, so "  14.2" with a tab behind it finds
// the stored 14.2 and moves it to the front. A blank inside the value stays and makes it a
// different entry.
TEST(TrimmedFeed, FreqAndMode) {
    CHistoryList history{"14.2"};
    FeedTrimmedHistory(history, "7.025");
    FeedTrimmedHistory(history, "7.025");
    EXPECT_EQ(history, (CHistoryList{"7.025", "14.2"}));
    FeedTrimmedHistory(history, "  14.2\t");
    EXPECT_EQ(history, (CHistoryList{"14.2", "7.025"}));
    FeedTrimmedHistory(history, " \t ");
    FeedTrimmedHistory(history, "");
    EXPECT_EQ(history, (CHistoryList{"14.2", "7.025"}));
    FeedTrimmedHistory(history, " 7.0 25 ");
    EXPECT_EQ(history, (CHistoryList{"7.0 25", "14.2", "7.025"}));
}

// Nothing is trimmed, folded or refused at this level: "FM " stands beside "FM", and even an empty
// text is added. Leaving out blanks is up to the feeding functions and to SaveHistory.
TEST(AddToHistory, ExactBytesMoveToTheFront) {
    CHistoryList history{"CW", "SSB", "cw", "FM"};
    AddToHistory(history, "cw");
    EXPECT_EQ(history, (CHistoryList{"cw", "CW", "SSB", "FM"}));
    AddToHistory(history, "FM ");
    EXPECT_EQ(history, (CHistoryList{"FM ", "cw", "CW", "SSB", "FM"}));
    AddToHistory(history, "");
    EXPECT_EQ(history, (CHistoryList{"", "FM ", "cw", "CW", "SSB", "FM"}));
}

// ---- Picking from a drop-down --------------------------------------------------------------

TEST(PickHistory, MovesToTheFrontUnlessFixed) {
    const CHistoryList start{"JA1ABC", "7K2XYZ", "JH1AAA/3", "W1AW"};

    CHistoryList fixed = start;
    EXPECT_EQ(PickHistoryEntry(fixed, 2, true), "JH1AAA/3");
    EXPECT_EQ(fixed, start);
    // Fixed only stops the picks: a typed call still goes to the front.
    FeedCallHistory(fixed, "JR1NEW", "");
    EXPECT_EQ(fixed, (CHistoryList{"JR1NEW", "JA1ABC", "7K2XYZ", "JH1AAA/3", "W1AW"}));

    CHistoryList moving = start;
    EXPECT_EQ(PickHistoryEntry(moving, 2, false), "JH1AAA/3");
    EXPECT_EQ(moving, (CHistoryList{"JH1AAA/3", "JA1ABC", "7K2XYZ", "W1AW"}));
    // The index refers to the list as the previous pick left it, not to the original order.
    EXPECT_EQ(PickHistoryEntry(moving, 3, false), "W1AW");
    EXPECT_EQ(moving, (CHistoryList{"W1AW", "JH1AAA/3", "JA1ABC", "7K2XYZ"}));
    EXPECT_EQ(PickHistoryEntry(moving, 0, false), "W1AW");
    EXPECT_EQ(moving, (CHistoryList{"W1AW", "JH1AAA/3", "JA1ABC", "7K2XYZ"}));
}

// An index outside the list gives an empty text and leaves the list as it was, whether or not
// picks may move entries.
TEST(PickHistory, NoEntryAtTheIndexChangesNothing) {
    for (const bool isFixed : {false, true}) {
        CHistoryList history{"CW", "SSB"};
        for (const int index : {-1, 2, 1000}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(PickHistoryEntry(history, index, isFixed), "");
            EXPECT_EQ(history, (CHistoryList{"CW", "SSB"}));
        }
        CHistoryList empty;
        EXPECT_EQ(PickHistoryEntry(empty, 0, isFixed), "");
        EXPECT_TRUE(empty.empty());
    }
}

TEST(PickHistory, PickedEntryGoesThroughAddToHistory) {
    // A duplicate left by the edit dialog: the first equal entry is the one that moves.
    CHistoryList history{"SSB", "CW", "FM", "CW"};
    EXPECT_EQ(PickHistoryEntry(history, 3, false), "CW");
    // The CW at index 1 was taken out, not the picked one at index 3; removing the latter would
    // have given CW, SSB, CW, FM.
    EXPECT_EQ(history, (CHistoryList{"CW", "SSB", "FM", "CW"}));
}

// Takes apart what FeedCallHistory joins. Further slashes belong to the suffix, and a slash at the
// end gives the same pair as no slash at all.
TEST(SplitCallEntry, AtTheFirstSlash) {
    const struct {
        const char* entry;
        const char* call;
        const char* suffix;
    } cases[] = {
        {"JA1ABC", "JA1ABC", ""}, {"JA1ABC/3", "JA1ABC", "3"}, {"A/B/C", "A", "B/C"},
        {"/3", "", "3"},          {"JA1ABC/", "JA1ABC", ""},   {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(SplitCallEntry(c.entry),
                  std::make_pair(std::string(c.call), std::string(c.suffix)));
    }
}

// ---- The edit dialog's text ----------------------------------------------------------------

TEST(HistoryEditText, EveryEntryEndsWithCrLf) {
    EXPECT_EQ(HistoryToEditText({}), "");
    EXPECT_EQ(HistoryToEditText({"abc"}), "abc\r\n");
    EXPECT_EQ(HistoryToEditText({"abc", "", " def "}), "abc\r\n\r\n def \r\n");
}

struct EditCase {
    const char* name;
    std::string text;
    CHistoryList entries;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class HistoryFromEdit : public testing::TestWithParam<EditCase> {};

TEST_P(HistoryFromEdit, SplitsAtCarriageReturns) {
    EXPECT_EQ(HistoryFromEditText(GetParam().text), GetParam().entries);
}

// A carriage return ends an entry and takes one line feed directly after it along. In "a\r\r\nb"
// the first return ends "a", the second ends an empty entry and takes the line feed, and "b"
// remains. A line feed without a return before it is part of the entry's text, and the text after
// the last return is an entry even when it is empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, HistoryFromEdit,
    testing::Values(EditCase{"BlankLineInTheMiddle", "abc\r\n\r\ndef", {"abc", "", "def"}},
                    EditCase{"FinalLineBreakGivesEmptyLastEntry", "abc\r\n", {"abc", ""}},
                    EditCase{"EmptyTextIsOneEmptyEntry", "", {""}},
                    EditCase{"BareCarriageReturnSplits", "a\rb", {"a", "b"}},
                    EditCase{"BareLineFeedDoesNotSplit", "a\nb\r\nc", {"a\nb", "c"}},
                    EditCase{"OnlyOneLineFeedSkipped", "a\r\n\nb", {"a", "\nb"}},
                    EditCase{"TwoCarriageReturns", "a\r\r\nb", {"a", "", "b"}},
                    EditCase{"NothingTrimmed", " a \r\n\tb\t", {" a ", "\tb\t"}},
                    EditCase{"JapaneseLines", "移動\r\nﾓｰﾋﾞﾙ\r\n", {"移動", "ﾓｰﾋﾞﾙ", ""}}),
    CaseName<EditCase>);

// HistoryToEditText ends every entry with a line break, and HistoryFromEditText sees an empty
// entry behind the last one, so each unchanged pass through the dialog adds one blank. SaveHistory
// skips blanks, which keeps them out of the file.
TEST(HistoryEditText, UnchangedTextAddsOneEmptyEntryThatIsNotStored) {
    const CHistoryList history{"abc", "", "def"};
    const CHistoryList edited = HistoryFromEditText(HistoryToEditText(history));
    EXPECT_EQ(edited, (CHistoryList{"abc", "", "def", ""}));
    // Through the dialog again, the empty entry is one more blank line at the end.
    EXPECT_EQ(HistoryToEditText(edited), "abc\r\n\r\ndef\r\n\r\n");

    CTempDir dir;
    COrvProfile profile(dir.File("log.krv"));
    SaveHistory(profile, "HistoryRem1", edited);
    CHistoryList loaded;
    LoadHistory(profile, "HistoryRem1", loaded);
    EXPECT_EQ(loaded, (CHistoryList{"abc", "def"}));
}

}  // namespace
