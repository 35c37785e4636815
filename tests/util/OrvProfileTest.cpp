/*
 * Checks reading, writing and caching of a sectioned settings file that is stored in CP932 and
 * addressed in UTF-8. Most tests put exact bytes into log.krv in a temporary folder, make a few
 * profile calls, and compare the answer or the whole file byte for byte, so line ends, spelling
 * and untouched lines all count. The failure tests demand that a save that does not succeed leaves
 * the old file, no stray file beside it and no unsaved value in memory. Two guard classes change
 * state of the whole process, the file size limit and the flush function, and put it back in their
 * destructors.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "util/Exception.h"
#include "util/OrvProfile.h"
#include "util/OrvText.h"

namespace {

namespace fs = std::filesystem;

// gtest builds the test names from this, so every name in a suite must be unique and made of ASCII
// letters, digits or underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// CP932 of a UTF-8 text, for building file contents.
std::string Sjis(std::string_view utf8) { return OrvUtf8ToCp932(utf8); }

// The order of a folder listing is not defined. The tests expect one entry or none, so the names
// are not sorted; a test with more entries would have to sort them.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Tells a replaced file from an untouched one: a new file renamed over the old exists beside it
// for a moment, so the two numbers differ. The answer is 0 if there is no file.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ProfileTest : public testing::Test {
protected:
    void WriteFile(std::string_view bytes) const { m_dir.WriteBytes("log.krv", bytes); }
    std::string ReadFile() const { return m_dir.ReadBytes("log.krv"); }

    // Must stay declared before m_path, whose initialiser calls it.
    CTempDir m_dir;
    const std::string m_path = m_dir.File("log.krv");
};

// ---- Reading -------------------------------------------------------------------------------

const std::string kLookupFile =
    "top=before any section\r\n"
    "[Main]\r\n"
    "Call=JA1ZZZ\r\n"
    "call=second key of that name\r\n"
    "  Database\t=\t Driver=SQLite3; Database=a.db \t\r\n"
    ";Comment=not a key\r\n"
    "Empty=\r\n" +
    Sjis("ヂ=katakana di\r\n") +  // 0x83 0x61: "ア" (0x83 0x41) with its trail byte folded
    "[ main ]\r\n"
    "Call=second section of that name\r\n"
    "[Search0]\r\n"
    "SQL=SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%'\r\n" +
    Sjis("[ゾ\r\n") +  // 0x83 0x5D: the trail byte is "]", yet this is no section header
    "Caption=QSO\r\n";

struct LookupCase {
    const char* name;
    std::string section;
    std::string key;
    std::string expected;  // with the default "(default)"
};

// gtest finds this overload through the argument's type and shows the name in messages; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class ProfileLookup : public ProfileTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(ProfileLookup, FindsTheKey) {
    const LookupCase& c = GetParam();
    WriteFile(kLookupFile);
    COrvProfile profile(m_path);
    // No value in the file reads "(default)", so an empty value and a missing key can be told
    // apart.
    EXPECT_EQ(profile.GetString(c.section, c.key, "(default)"), c.expected);
}

// The first matching section and key win, and a line is split at its first "=", which keeps
// "Driver=SQLite3; Database=a.db" whole. An empty section name does not reach the lines above the
// first header. "Caption" is still found in Search0 although the "[ゾ" line stands between them:
// its last byte looks like "]", but belongs to a two-byte character.
INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileLookup,
    testing::Values(LookupCase{"FirstSectionAndFirstKeyIgnoringCase", "MAIN", "CALL", "JA1ZZZ"},
                    LookupCase{"BlanksAndTabsTrimmed", "Main", "database",
                               "Driver=SQLite3; Database=a.db"},
                    LookupCase{"CallerBlanksIgnored", " Main ", "\tCall ", "JA1ZZZ"},
                    LookupCase{"EmptyValueIsNoDefault", "Main", "Empty", ""},
                    LookupCase{"MissingKey", "Main", "Freq", "(default)"},
                    LookupCase{"MissingSection", "Option", "IME", "(default)"},
                    LookupCase{"CommentIsNoKey", "Main", ";Comment", "(default)"},
                    LookupCase{"LineBeforeFirstSectionInNoSection", "", "top", "(default)"},
                    LookupCase{"TrailByteNotFolded", "Main", "ア", "(default)"},
                    LookupCase{"JapaneseKey", "Main", "ヂ", "katakana di"},
                    LookupCase{"BracketsInValue", "Search0", "SQL",
                               "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%'"},
                    LookupCase{"TrailByteBracketOpensNoSection", "Search0", "Caption", "QSO"}),
    CaseName<LookupCase>);

struct IntCase {
    const char* name;
    std::string key;
    int expected;  // with the default 7
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class ProfileGetInt : public ProfileTest, public testing::WithParamInterface<IntCase> {};

// Leading blanks, a sign and trailing text are treated as atoi does, so "12abc" gives 12. Where
// atoi would give 0 for lack of digits, or has no defined result because the number does not fit
// an int, the default comes back: 2147483647 is read, 2147483648 gives 7. No line holds a 7, so
// that answer can come from the default alone.
TEST_P(ProfileGetInt, ReadsLikeAtoi) {
    const IntCase& c = GetParam();
    WriteFile(
        "[N]\r\n"
        "colour=16750899\r\n"
        "negative= -5\r\n"
        "tail=12abc\r\n"
        "word=abc\r\n"
        "empty=\r\n"
        "plus=+3\r\n"
        "sign=-\r\n"
        "max=2147483647\r\n"
        "min=-2147483648\r\n"
        "over=2147483648\r\n"
        "under=-2147483649\r\n"
        "huge=99999999999999999999999\r\n");
    COrvProfile profile(m_path);
    EXPECT_EQ(profile.GetInt("N", c.key, 7), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileGetInt,
    testing::Values(IntCase{"Missing", "nothing", 7}, IntCase{"Colour", "colour", 16750899},
                    IntCase{"NegativeAfterBlank", "negative", -5},
                    IntCase{"TrailingGarbageIgnored", "tail", 12}, IntCase{"NoDigits", "word", 7},
                    IntCase{"Empty", "empty", 7}, IntCase{"PlusSign", "plus", 3},
                    IntCase{"SignAlone", "sign", 7}, IntCase{"Largest", "max", INT_MAX},
                    IntCase{"Smallest", "min", INT_MIN}, IntCase{"AboveRange", "over", 7},
                    IntCase{"BelowRange", "under", 7}, IntCase{"FarAboveRange", "huge", 7}),
    CaseName<IntCase>);

// Reading must not create the file either.
TEST_F(ProfileTest, MissingFileReadsAsDefaults) {
    COrvProfile profile(m_path);
    EXPECT_EQ(profile.GetString("Main", "Call", "NOCALL"), "NOCALL");
    EXPECT_EQ(profile.GetInt("Bgcolor", "Start", 16750899), 16750899);
    EXPECT_FALSE(fs::exists(m_path));
}

// Linux lets a folder be opened for reading and fails at the read itself, so success of the open
// proves nothing.
TEST_F(ProfileTest, PathThatIsAFolderReadsAsDefaults) {
    COrvProfile profile(m_dir.Path());
    EXPECT_EQ(profile.GetString("Main", "Call", "NOCALL"), "NOCALL");
}

// ---- Writing -------------------------------------------------------------------------------

// Every kind of line a hand-edited or foreign file holds, with all three line ends and no line
// end on the last line.
const std::string kMixedHead =
    "; Korvane log\r\n"
    "orphan=before any section\r\n"
    "[Main]\r\n"
    "Database=Driver=SQLite3;Database=qso.db\r\n"
    "\r\n"
    "Unknown = keep me \n";
// Ends in a lone CR, so the line after it is seen only if CR by itself closes a line.
const std::string kMixedCall = "Call=JA1ZZZ\r";
// 0x82 opens a two-byte character, and here the CR follows it. Taking the CR as its second byte
// would lose the line end, and converting the line to UTF-8 and back could not restore these
// bytes, so untouched lines have to be kept raw.
const std::string kMixedBad = "Bad=\x80\xFD\x82\r\n";  // not CP932
const std::string kMixedTail = "[LogList]\r\n" + Sjis("FontName=ＭＳ ゴシック\r\n") + "FontSize=90";
// Kept in pieces so that an expected result can be built from the pieces an edit leaves alone.
const std::string kMixed = kMixedHead + kMixedCall + kMixedBad + kMixedTail;

struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    // nullopt removes the whole section.
    std::optional<std::string> key;
    // nullopt removes the key.
    std::optional<std::string> value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWrite : public ProfileTest, public testing::WithParamInterface<WriteCase> {};

// A replaced line takes the caller's spelling of the key and loses the blanks around it, but keeps
// its own line end, or the lack of one; the section header keeps its spelling. With duplicates
// only the first section or key is changed or removed. Removing a section takes every line up to
// the next header, lines that could not be decoded included.
TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    WriteFile(c.before);
    COrvProfile profile(m_path);
    profile.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadFile(), c.after);
}

// An added key goes behind the last line of its section that is not blank and copies that line's
// end: after "x=1\n" it is "z=2\n", even in a file that otherwise uses CRLF. If the file's last
// line has no end, it gets one first, so "FontSize=90" is followed by "\r\nExtra=1\r\n". A new
// section takes the line end used most, and an empty file gets CRLF. A run of line breaks inside a
// text shrinks to one blank: "a\r\n\r\nb" is stored as "a b".
INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileWrite,
    testing::Values(
        WriteCase{"ReplaceInPlaceWithCallersSpelling", kMixed, "main", "CALL", "JA9XYZ",
                  kMixedHead + "CALL=JA9XYZ\r" + kMixedBad + kMixedTail},
        WriteCase{"ReplaceLastLineKeepsItWithoutLineEnd", kMixed, "LogList", "FontSize", "100",
                  kMixedHead + kMixedCall + kMixedBad + "[LogList]\r\n" +
                      Sjis("FontName=ＭＳ ゴシック\r\n") + "FontSize=100"},
        WriteCase{"AddKeyAfterLastLineOfSection", kMixed, "Main", "Rem1", "x",
                  kMixedHead + kMixedCall + kMixedBad + "Rem1=x\r\n" + kMixedTail},
        WriteCase{"AddKeyAtEndOfFileWithoutLineEnd", kMixed, "LogList", "Extra", "1",
                  kMixed + "\r\nExtra=1\r\n"},
        WriteCase{"NewSectionAppended", kMixed, "Option", "IME", "1",
                  kMixed + "\r\n[Option]\r\nIME=1\r\n"},
        WriteCase{"RemoveKey", kMixed, "MAIN", "unknown", std::nullopt,
                  "; Korvane log\r\norphan=before any section\r\n[Main]\r\n"
                  "Database=Driver=SQLite3;Database=qso.db\r\n\r\n" +
                      kMixedCall + kMixedBad + kMixedTail},
        WriteCase{"RemoveSectionWithEveryLineUpToTheNext", kMixed, "Main", std::nullopt,
                  std::nullopt, "; Korvane log\r\norphan=before any section\r\n" + kMixedTail},
        WriteCase{"RemoveLastSection", kMixed, "loglist", std::nullopt, std::nullopt,
                  kMixedHead + kMixedCall + kMixedBad},
        WriteCase{"AddKeyBeforeBlankLinesEndingTheSection", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A",
                  "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"AddKeyTakesLineEndOfLineBefore", "[A]\r\nx=1\n[B]\r\ny=1\r\n", "A", "z", "2",
                  "[A]\r\nx=1\nz=2\n[B]\r\ny=1\r\n"},
        WriteCase{"AddKeyToEmptySection", "[A]\r\n[B]\r\n", "a", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
        WriteCase{"NewLinesTakeDominantLineEnd", "[A]\nx=1\n", "B", "y", "2",
                  "[A]\nx=1\n[B]\ny=2\n"},
        WriteCase{"TrimmedKeyReplaced", "[main]\r\n  CALL \t= old \r\n", "Main", "Call", "new",
                  "[main]\r\nCall=new\r\n"},
        WriteCase{"FirstOfDuplicateSectionsWritten", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "3",
                  "[A]\r\nk=3\r\n[a]\r\nk=2\r\n"},
        WriteCase{"FirstOfDuplicateKeysRemoved", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", std::nullopt,
                  "[A]\r\nK=2\r\n"},
        WriteCase{"FirstOfDuplicateSectionsRemoved", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A",
                  std::nullopt, std::nullopt, "[a]\r\nk=2\r\n"},
        WriteCase{"JapaneseValueStoredAsCp932", "[LogList]\r\n", "LogList", "FontName",
                  "ＭＳ ゴシック", "[LogList]\r\n" + Sjis("FontName=ＭＳ ゴシック\r\n")},
        WriteCase{"LineBreaksInValueBecomeOneBlankEach", "[Main]\r\nCall=x\r\n", "Main", "Call",
                  "a\r\n\r\nb\nc\r", "[Main]\r\nCall=a b c \r\n"},
        WriteCase{"LineBreaksInKeyAndSection", "", "Ma\r\nin", "Ca\nll", "1",
                  "[Ma in]\r\nCa ll=1\r\n"}),
    CaseName<WriteCase>);

struct NoWriteCase {
    const char* name;
    // An absent file and an empty one are different cases, hence the optional.
    std::optional<std::string> before;  // nullopt: no file
    std::string section;
    std::optional<std::string> key;
};

void PrintTo(const NoWriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileRemoveNothing : public ProfileTest, public testing::WithParamInterface<NoWriteCase> {};

// Equal bytes alone would not show that the same text was saved again, so the inode is compared as
// well.
TEST_P(ProfileRemoveNothing, LeavesTheFileAlone) {
    const NoWriteCase& c = GetParam();
    if (c.before) WriteFile(*c.before);
    const ino_t inode = InodeOf(m_path);
    COrvProfile profile(m_path);
    profile.WriteString(c.section, c.key, std::nullopt);
    if (c.before) {
        EXPECT_EQ(ReadFile(), *c.before);
        EXPECT_EQ(InodeOf(m_path), inode) << "the file was written again";
    } else {
        EXPECT_FALSE(fs::exists(m_path));
    }
}

// The last case has the key above the first header: an empty section name must not reach it for
// removal, just as it cannot for reading.
INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileRemoveNothing,
    testing::Values(NoWriteCase{"KeyOfMissingFile", std::nullopt, "Main", "Call"},
                    NoWriteCase{"SectionOfMissingFile", std::nullopt, "Main", std::nullopt},
                    NoWriteCase{"MissingKey", "[Main]\r\nCall=x\r\n", "Main", "Database"},
                    NoWriteCase{"KeyOfMissingSection", "[Main]\r\nCall=x\r\n", "Option", "IME"},
                    NoWriteCase{"MissingSection", "[Main]\r\nCall=x\r\n", "Option", std::nullopt},
                    NoWriteCase{"KeyBeforeFirstSection", "Call=x\r\n[Main]\r\n", "", "Call"}),
    CaseName<NoWriteCase>);

// Sections stand in the order of their first write, and the second Bgcolor key joins the section
// already there. The folder listing shows that no temporary file remains.
TEST_F(ProfileTest, FirstWriteCreatesTheFileWithCrLf) {
    COrvProfile profile(m_path);
    profile.WriteString("Main", "Call", "JA1ZZZ");
    profile.WriteInt("Bgcolor", "Start", 16750899);
    profile.WriteInt("Bgcolor", "Type", -1);
    EXPECT_EQ(ReadFile(), "[Main]\r\nCall=JA1ZZZ\r\n[Bgcolor]\r\nStart=16750899\r\nType=-1\r\n");
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"log.krv"});
}

// The fixed part has 29 characters, and 271 more make 300, past a buffer of 256. The second object
// starts without anything cached, so its answers have to come from the file.
TEST_F(ProfileTest, ValuesComeBackWholeFromAnotherObject) {
    const std::string longSql = "SELECT * FROM [JA1ZZZ] WHERE " + std::string(271, 'x');
    ASSERT_EQ(longSql.size(), 300u);
    // Mixes full-width characters, two bytes each in CP932, with half-width katakana of one byte
    // each; both must survive the way there and back.
    const std::string japanese = "東京都 ﾌｧｲﾙ ＭＳ ゴシック";
    {
        COrvProfile writer(m_path);
        writer.WriteString("Search0", "SQL", longSql);
        writer.WriteString("Main", "Call", japanese);
    }
    COrvProfile reader(m_path);
    EXPECT_EQ(reader.GetString("Search0", "SQL"), longSql);
    EXPECT_EQ(reader.GetString("Main", "Call"), japanese);
}

// Written as it is, the break would start a line of its own that the next reader takes for the key
// Call.
TEST_F(ProfileTest, LineBreakInValueInjectsNoKey) {
    {
        COrvProfile writer(m_path);
        writer.WriteString("Main", "Database", "x\r\nCall=EVIL");
    }
    COrvProfile reader(m_path);
    EXPECT_EQ(reader.GetString("Main", "Call", "NOCALL"), "NOCALL");
    EXPECT_EQ(reader.GetString("Main", "Database"), "x Call=EVIL");
}

// A NUL in a value would cut the statement it goes into short (a connection string, a search
// template, a call sign): values are read without one.
TEST_F(ProfileTest, NulBytesInAValueAreDropped) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, where a plain literal would end at the first. An octal
    // escape takes up to three digits, so "1\0002" is a 1, a zero byte and a 2, which reads as 12.
    // Database holds nothing but a zero byte and comes back empty, not as the default, because the
    // key is there.
    WriteFile("[Main]\r\nCall=JA1\0ABC\0\r\nDatabase=\0\r\n[Bgcolor]\r\nStart=1\0002\r\n"s);
    COrvProfile profile(m_path);
    EXPECT_EQ(profile.GetString("Main", "Call"), "JA1ABC");
    EXPECT_EQ(profile.GetString("Main", "Database", "none"), "");
    EXPECT_EQ(profile.GetInt("Bgcolor", "Start", 0), 12);
}

// The profile is opened through the link. A rename onto the link's own name would put a plain file
// in its place and leave the target as it was, so the save has to work on the target.
TEST_F(ProfileTest, ReplacingKeepsModeAndLink) {
    WriteFile("[Main]\r\nCall=x\r\n");
    // 0640 is neither the 0600 that mkstemp gives nor the usual 0644 of a new file, so the mode
    // has to be carried over on purpose.
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    const std::string link = m_dir.File("link.krv");
    fs::create_symlink(m_path, link);
    COrvProfile profile(link);
    profile.WriteString("Main", "Call", "y");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(), "[Main]\r\nCall=y\r\n");
    EXPECT_EQ(fs::status(m_path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// ---- Failures ------------------------------------------------------------------------------

struct UnwritableCase {
    const char* name;
    // A function and not a text, because the parameters are made before any test has its temporary
    // folder.
    std::string (*path)(const CTempDir& dir);
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class ProfileUnwritable : public ProfileTest, public testing::WithParamInterface<UnwritableCase> {};

// The exception must carry the path as the caller gave it and an error number of the system. The
// value that could not be saved must not be readable afterwards.
TEST_P(ProfileUnwritable, WriteThrowsFileException) {
    const std::string path = GetParam().path(m_dir);
    COrvProfile profile(path);
    try {
        profile.WriteString("Main", "Call", "JA1ZZZ");
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::writeError);
        EXPECT_EQ(e.m_strFileName, path);
        EXPECT_NE(e.m_lOsError, 0);
    }
    EXPECT_EQ(profile.GetString("Main", "Call", "NOCALL"), "NOCALL");
    // Also shows that a missing folder is not created for the save.
    EXPECT_EQ(FolderEntries(m_dir.Path()).size(), 0u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileUnwritable,
    testing::Values(UnwritableCase{"FolderMissing",
                                   [](const CTempDir& dir) { return dir.File("missing/log.krv"); }},
                    UnwritableCase{"PathIsAFolder", [](const CTempDir& dir) { return dir.Path(); }},
                    UnwritableCase{"NoPath", [](const CTempDir&) { return std::string(); }}),
    CaseName<UnwritableCase>);

// Lets no file of this process grow beyond a size: the disk that fills up mid-save.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default a write beyond the limit raises SIGXFSZ, which ends the process. With the
        // signal ignored the write fails with EFBIG instead. This has to come before the limit is
        // lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit goes down; a process without privileges could not raise the hard
        // limit again.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the handler returns, so the signal cannot strike in between.
    ~CFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would put the old limit back while the first object still needs its own.
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The old file has 21 bytes. With the new section of 11 bytes and its line of 306 the save needs
// 338, so it breaks off at the limit of 64 part of the way through.
TEST_F(ProfileTest, FailedSaveKeepsTheOldFile) {
    const std::string before = "[Main]\r\nCall=JA1ZZZ\r\n";
    WriteFile(before);
    COrvProfile profile(m_path);
    // Lives outside the limited block, so that the exception can be examined once the limit is
    // gone.
    std::optional<CFileException> failure;
    {
        // Nothing else happens under the limit: test output sent to a file would hit it too.
        CFileSizeLimit limit(64);
        try {
            profile.WriteString("Search0", "SQL", std::string(300, 'x'));
        } catch (const CFileException& e) {
            failure = e;
        }
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->m_cause, CFileException::writeError);
    EXPECT_EQ(failure->m_lOsError, EFBIG);
    EXPECT_EQ(ReadFile(), before);
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"log.krv"});
    // What failed to reach the disk is not answered from memory either.
    EXPECT_EQ(profile.GetString("Search0", "SQL", "(none)"), "(none)");
    // The value from before the failed save is still answered.
    EXPECT_EQ(profile.GetString("Main", "Call"), "JA1ZZZ");
}

// No settings file is megabytes long; one that is gets refused instead of filling memory,
// and a save does not replace it with the little it knows.
TEST_F(ProfileTest, HugeFileIsRefusedAndKeptOnSave) {
    // A valid key stands at the very top, followed by 3 MiB of line ends. The default is still
    // expected, so the file is refused as a whole and not read up to some point.
    std::string huge = "[Main]\r\nCall=JA1ZZZ\r\n";
    huge += std::string(3 * 1024 * 1024, '\n');
    WriteFile(huge);
    COrvProfile profile(m_path);
    EXPECT_EQ(profile.GetString("Main", "Call", "NOCALL"), "NOCALL");
    try {
        profile.WriteString("Main", "QTH", "Tokyo");
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        // The cause differs from a failed write: the save stops because the file there could not
        // be taken in.
        EXPECT_EQ(e.m_cause, CFileException::tooLarge);
        EXPECT_EQ(e.m_strFileName, m_path);
    }
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print megabytes on a failure.
    EXPECT_TRUE(ReadFile() == huge) << "the refused file was changed";
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"log.krv"});
}

// About 800,000 bytes are still accepted. The key sought is in the last line, behind 200,000 lines
// that all repeat another key, so the whole file has to be gone through, and the save has to keep
// every one of those duplicates.
TEST_F(ProfileTest, LargeFileOfShortLinesIsRead) {
    std::string bytes = "[Main]\n";
    for (int i = 0; i < 200000; ++i) bytes += "a=b\n";
    bytes += "Call=JA1ZZZ\n";
    WriteFile(bytes);
    COrvProfile profile(m_path);
    EXPECT_EQ(profile.GetString("Main", "Call"), "JA1ZZZ");
    profile.WriteString("Main", "Call", "JA1YYY");
    // The text ends in "JA1ZZZ\n", 7 bytes, of which the first 6 are exchanged and the line end
    // stays.
    bytes.replace(bytes.size() - 7, 6, "JA1YYY");
    EXPECT_TRUE(ReadFile() == bytes);
}

// Puts another flush call in for one test.
class CProfileSyncOverride {
public:
    // OrvSetProfileSync hands back the function it replaces, which the destructor sets again even
    // if the test leaves early.
    explicit CProfileSyncOverride(OrvProfileSync sync) : m_old(OrvSetProfileSync(sync)) {}
    ~CProfileSyncOverride() { OrvSetProfileSync(m_old); }
    CProfileSyncOverride(const CProfileSyncOverride&) = delete;
    CProfileSyncOverride& operator=(const CProfileSyncOverride&) = delete;

private:
    OrvProfileSync m_old;
};

// What the flush calls of a save were made on.
std::vector<std::string> g_synced;

// Notes the kind and the size at the moment of the flush, then flushes for real. The size shows
// whether everything was written by then; a flush made too early would record a smaller number.
// The list is global because a plain function pointer carries no state.
int RecordingSync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    g_synced.push_back(S_ISDIR(st.st_mode)   ? "folder"
                       : S_ISREG(st.st_mode) ? "file of " + std::to_string(st.st_size) + " bytes"
                                             : "other");
    return ::fsync(fd);
}

// Fails for the file alone, with EIO; a folder is flushed as usual.
int FailingFileSync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    if (S_ISDIR(st.st_mode)) return ::fsync(fd);
    errno = EIO;
    return -1;
}

// The order matters. If the folder came first, a power cut could leave the new name on disk
// pointing at contents that never arrived; without the folder flush the renamed entry itself could
// be lost. Here the list should read "file of 21 bytes", then "folder".
TEST_F(ProfileTest, SaveFlushesTheFileAndThenItsFolder) {
    // The list outlives a single test, so entries from an earlier run in the same process have to
    // go.
    g_synced.clear();
    CProfileSyncOverride sync(&RecordingSync);
    COrvProfile profile(m_path);
    profile.WriteString("Main", "Call", "JA1ZZZ");
    const std::string written = ReadFile();
    EXPECT_EQ(g_synced, (std::vector<std::string>{
                            "file of " + std::to_string(written.size()) + " bytes", "folder"}));
}

// The write itself succeeds and only the flush fails, so the error has to be noticed before the
// old file is replaced.
TEST_F(ProfileTest, FailingFlushIsReportedAndKeepsTheOldFile) {
    const std::string before = "[Main]\r\nCall=JA1ZZZ\r\n";
    WriteFile(before);
    COrvProfile profile(m_path);
    {
        CProfileSyncOverride sync(&FailingFileSync);
        try {
            profile.WriteString("Main", "Call", "JA1YYY");
            FAIL() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::writeError);
            EXPECT_EQ(e.m_lOsError, EIO);
        }
    }
    EXPECT_EQ(ReadFile(), before);
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"log.krv"});
    EXPECT_EQ(profile.GetString("Main", "Call"), "JA1ZZZ");
}

// ---- The cached file -----------------------------------------------------------------------

struct ExternalChangeCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::optional<std::string> after;   // nullopt: file deleted
    std::string expected;
    // Chooses a new inode over a rewrite through WriteFile; without meaning when the file is
    // deleted.
    bool byRename;
};

void PrintTo(const ExternalChangeCase& c, std::ostream* os) { *os << c.name; }

class ProfileExternalChange : public ProfileTest,
                              public testing::WithParamInterface<ExternalChangeCase> {};

TEST_P(ProfileExternalChange, SeenByTheNextRead) {
    const ExternalChangeCase& c = GetParam();
    if (c.before) WriteFile(*c.before);
    COrvProfile profile(m_path);
    // Fills the cache, and makes sure that the expected answer is not there before the change.
    ASSERT_NE(profile.GetString("A", "k", "(default)"), c.expected);
    if (!c.after) {
        fs::remove(m_path);
    } else if (c.byRename) {
        // Written under another name first, so the path switches from the old contents to the new
        // in one step.
        m_dir.WriteBytes("other.krv", *c.after);
        fs::rename(m_dir.File("other.krv"), m_path);
    } else {
        WriteFile(*c.after);
    }
    EXPECT_EQ(profile.GetString("A", "k", "(default)"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileExternalChange,
    testing::Values(
        // Same size and inode: only the times tell.
        ExternalChangeCase{"RewrittenInPlaceSameSize", "[A]\r\nk=1\r\n", "[A]\r\nk=2\r\n", "2",
                           false},
        ExternalChangeCase{"ReplacedByRename", "[A]\r\nk=1\r\n", "[A]\r\nk=2\r\n", "2", true},
        ExternalChangeCase{"Deleted", "[A]\r\nk=1\r\n", std::nullopt, "(default)", false},
        ExternalChangeCase{"Created", std::nullopt, "[A]\r\nk=2\r\n", "2", false}),
    CaseName<ExternalChangeCase>);

// File times advance by the kernel's clock tick (milliseconds on ext4): a rewrite within the
// tick of the last one keeps size, inode and times. Repeated until one lands in the same tick.
TEST_F(ProfileTest, RewriteWithinTheSameClockTickIsSeen) {
    COrvProfile profile(m_path);
    for (int attempt = 0; attempt < 200; ++attempt) {
        WriteFile("[A]\r\nk=1\r\n");
        struct stat first {};
        ASSERT_EQ(::stat(m_path.c_str(), &first), 0);
        // Reading between the two writes puts k=1 into the cache, which the second write must make
        // stale.
        ASSERT_EQ(profile.GetString("A", "k"), "1");
        WriteFile("[A]\r\nk=2\r\n");
        struct stat second {};
        ASSERT_EQ(::stat(m_path.c_str(), &second), 0);
        const std::string seen = profile.GetString("A", "k");
        // Equal times on both sides are the case sought: size and times no longer tell the two
        // contents apart, and still the new value has to be seen.
        if (first.st_mtim.tv_sec == second.st_mtim.tv_sec &&
            first.st_mtim.tv_nsec == second.st_mtim.tv_nsec &&
            first.st_ctim.tv_nsec == second.st_ctim.tv_nsec) {
            EXPECT_EQ(seen, "2");
            return;
        }
        // A round with different times proves less, but the change must be seen there as well
        // before the next try.
        ASSERT_EQ(seen, "2");
    }
    // Skipped, not passed, because the case under test never came up in 200 rounds.
    GTEST_SKIP() << "this file system never gave two writes the same time";
}

// A save that would change no byte is left out, which the unchanged inode shows. Keys are looked
// up without regard to case, but the stored line is compared exactly, so "call" in place of "Call"
// does cause a save.
TEST_F(ProfileTest, WritingTheStoredTextAgainLeavesTheFileAlone) {
    WriteFile("[Main]\r\nCall=JA1ZZZ\r\n");
    const ino_t inode = InodeOf(m_path);
    COrvProfile profile(m_path);
    profile.WriteString("Main", "Call", "JA1ZZZ");
    EXPECT_EQ(InodeOf(m_path), inode);
    profile.WriteString("Main", "call", "JA1ZZZ");  // another spelling is another text
    EXPECT_EQ(ReadFile(), "[Main]\r\ncall=JA1ZZZ\r\n");
}

// After its own save the profile must still notice a change by others, even one of equal size. The
// last write shows that an edit starts from the file as it is now: k=2 stays, and k=1 from memory
// does not return.
TEST_F(ProfileTest, OwnWriteThenExternalChange) {
    COrvProfile profile(m_path);
    profile.WriteString("A", "k", "1");
    EXPECT_EQ(profile.GetString("A", "k"), "1");
    WriteFile("[A]\r\nk=2\r\n");  // same size as what the profile wrote
    EXPECT_EQ(profile.GetString("A", "k"), "2");
    profile.WriteString("A", "j", "3");
    EXPECT_EQ(ReadFile(), "[A]\r\nk=2\r\nj=3\r\n");
}

// Both files have the same size and the same key, so an answer left from the first would show up
// as "1". Without a path the profile answers defaults.
TEST_F(ProfileTest, SetPathSwitchesFiles) {
    m_dir.WriteBytes("one.krv", "[A]\r\nk=1\r\n");
    m_dir.WriteBytes("two.krv", "[A]\r\nk=2\r\n");
    COrvProfile profile;
    EXPECT_EQ(profile.GetString("A", "k", "(default)"), "(default)");
    profile.SetPath(m_dir.File("one.krv"));
    EXPECT_EQ(profile.GetString("A", "k"), "1");
    profile.SetPath(m_dir.File("two.krv"));
    EXPECT_EQ(profile.GetPath(), m_dir.File("two.krv"));
    EXPECT_EQ(profile.GetString("A", "k"), "2");
}

// ---- Updates and the lock ------------------------------------------------------------------

TEST_F(ProfileTest, NestedUpdateWritesOnceAtTheEnd) {
    const std::string before = "[HistoryMode]\r\nHistory00=CW\r\nCount=1\r\n[Main]\r\nCall=x\r\n";
    WriteFile(before);
    COrvProfile profile(m_path);
    // Updates are counted, so the inner EndUpdate writes nothing and only the outer one saves.
    profile.BeginUpdate();
    profile.BeginUpdate();
    // Removing the section first drops its old entries. The section written next is therefore new
    // and goes to the end, behind [Main], as the last comparison shows.
    profile.WriteString("HistoryMode", std::nullopt, std::nullopt);
    profile.WriteString("HistoryMode", "History00", "A3J");
    profile.EndUpdate();
    EXPECT_EQ(ReadFile(), before);
    profile.WriteInt("HistoryMode", "Count", 1);
    profile.WriteString("Main", "Call", "JA1ZZZ");
    EXPECT_EQ(ReadFile(), before);
    // Reads within an update answer the pending values, although the file still has the old ones.
    EXPECT_EQ(profile.GetString("HistoryMode", "History00"), "A3J");
    EXPECT_EQ(profile.GetString("Main", "Call"), "JA1ZZZ");
    profile.EndUpdate();
    EXPECT_EQ(ReadFile(), "[Main]\r\nCall=JA1ZZZ\r\n[HistoryMode]\r\nHistory00=A3J\r\nCount=1\r\n");
}

TEST_F(ProfileTest, UpdateGuardWritesWithoutCommit) {
    COrvProfile profile(m_path);
    try {
        COrvProfileUpdate update(profile);
        profile.WriteString("Main", "Call", "JA1ZZZ");
        EXPECT_FALSE(fs::exists(m_path));
        // Leaving the block destroys the guard before the handler runs, and its destructor saves
        // what was written so far.
        throw std::runtime_error("save abandoned");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFile(), "[Main]\r\nCall=JA1ZZZ\r\n");
}

// Commit is the way to learn of a failed save. After it has thrown, the guard's destructor still
// runs and must stay quiet.
TEST_F(ProfileTest, UpdateGuardCommitReportsFailureAndDestructorSwallowsIt) {
    const std::string path = m_dir.File("missing/log.krv");
    COrvProfile profile(path);
    {
        COrvProfileUpdate update(profile);
        profile.WriteString("Main", "Call", "JA1ZZZ");
        EXPECT_THROW(update.Commit(), CFileException);
    }
    {
        // Here the destructor makes the save, which fails because the folder is missing.
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // process.
        COrvProfileUpdate update(profile);
        profile.WriteString("Main", "Call", "JA1ZZZ");
    }  // must not throw
    // Nothing is left pending: a later write does not save the abandoned ones with it.
    EXPECT_EQ(profile.GetString("Main", "Call", "NOCALL"), "NOCALL");
}

TEST_F(ProfileTest, WriteIntReentersTheHeldLock) {
    COrvProfile profile(m_path);
    // Keeps the profile's lock over several calls on the same thread. The calls below take it
    // again, so it must be recursive; a plain mutex would leave the test hanging.
    std::lock_guard lock(profile.Lock());
    profile.WriteInt("Bgcolor", "Start", 16750899);
    EXPECT_EQ(profile.GetInt("Bgcolor", "Start", 0), 16750899);
    EXPECT_EQ(ReadFile(), "[Bgcolor]\r\nStart=16750899\r\n");
}

}  // namespace
