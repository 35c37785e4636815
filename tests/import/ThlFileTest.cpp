#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "import/ThlException.h"
#include "import/ThlFile.h"
#include "support/TempDir.h"
#include "support/ThlFiles.h"
#include "util/Exception.h"
#include "util/OrvDateTime.h"
#include "util/OrvText.h"

namespace {

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

using thl_test::CPair;
using thl_test::CRecordBytes;

const std::string kNotLoaded = "ﾃﾞｰﾀが読み込まれてされていません";
const std::string kBadIndex = "ﾚｺｰﾄﾞ番号が不正です";

// The message of the CThlException that the call throws; empty when it throws none.
template <typename Call>
std::string ThlMessage(Call call) {
    try {
        call();
    } catch (const CThlException& e) {
        return e.ErrorMessage();
    }
    return {};
}

class ThlFileTest : public ::testing::Test {
protected:
    void Write(const CPair& pair, const std::string& stem = "log", const std::string& dbs = "DBS",
               const std::string& dbr = "DBR") {
        CPair copy = pair;
        dir.WriteBytes(stem + "." + dbs, copy.Dbs());
        dir.WriteBytes(stem + "." + dbr, copy.Dbr());
    }
    // A pair of three live records JA1AAA, JA2BBB, JA3CCC with their texts.
    static CPair ThreeRecords() {
        CPair pair;
        pair.Add(CRecordBytes().Call("JA1AAA"), "QTH1", "R1a", "R2a");
        pair.Add(CRecordBytes().Call("JA2BBB"), "QTH2", "R1b", "R2b");
        pair.Add(CRecordBytes().Call("JA3CCC"), "QTH3", "R1c", "R2c");
        return pair;
    }
    CTempDir dir;
    CThlFile file;
};

TEST_F(ThlFileTest, ReachesEveryRecordWithItsTextsInAnyOrder) {
    Write(ThreeRecords());
    file.Open(dir.File("log.DBS"));
    ASSERT_EQ(file.GetRecordCount(), 3);
    EXPECT_EQ(file.GetWarning(), "");
    CThlRecord record;
    CThlTexts texts;
    const char* const calls[] = {"JA1AAA", "JA2BBB", "JA3CCC"};
    for (int i = 2; i >= 0; --i) {
        file.GetRecord(i, record, texts);
        EXPECT_EQ(record.GetCall(), calls[i]);
        EXPECT_EQ(texts.GetQth(), "QTH" + std::to_string(i + 1));
        EXPECT_EQ(texts.GetRem1(), std::string("R1") + char('a' + i));
        EXPECT_EQ(texts.GetRem2(), std::string("R2") + char('a' + i));
    }
}

TEST_F(ThlFileTest, IndexOutsideTheRecordsIsRefused) {
    Write(ThreeRecords());
    file.Open(dir.File("log.DBS"));
    CThlRecord record;
    CThlTexts texts;
    EXPECT_EQ(ThlMessage([&] { file.GetRecord(3, record, texts); }), kBadIndex);
    EXPECT_EQ(ThlMessage([&] { file.GetRecord(-1, record, texts); }), kBadIndex);
    EXPECT_EQ(ThlMessage([&] { file.GetRecord(2, record, texts); }), "");
    EXPECT_EQ(record.GetCall(), "JA3CCC");
}

TEST_F(ThlFileTest, HeaderCountZeroGivesNoRecords) {
    CPair pair = ThreeRecords();
    pair.headerCount = 0;
    Write(pair);
    file.Open(dir.File("log.DBS"));
    EXPECT_EQ(file.GetRecordCount(), 0);
    EXPECT_EQ(file.GetWarning(), "");
    CThlRecord record;
    CThlTexts texts;
    EXPECT_EQ(ThlMessage([&] { file.GetRecord(0, record, texts); }), kBadIndex);
}

TEST_F(ThlFileTest, NothingIsLoadedBeforeOpen) {
    CThlRecord record;
    CThlTexts texts;
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(ThlMessage([&] { file.GetRecord(0, record, texts); }), kNotLoaded);
    EXPECT_EQ(file.GetUpdateDate(), COrvDateTime(0.0));
    EXPECT_EQ(file.GetRecordCount(), 0);
}

struct UpdateCase {
    const char* name;
    unsigned char year, month, day;
    int expectedYear;  // 0: invalid
};

class ThlUpdateDate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ThlUpdateDate, ComesFromTheHeaderAtMidnight) {
    const UpdateCase& c = GetParam();
    CTempDir dir;
    CPair pair;
    pair.updateDate = {c.year, c.month, c.day};
    dir.WriteBytes("log.DBS", pair.Dbs());
    dir.WriteBytes("log.DBR", pair.Dbr());
    CThlFile file;
    file.Open(dir.File("log.DBS"));
    if (c.expectedYear == 0)
        EXPECT_EQ(file.GetUpdateDate().GetStatus(), COrvDateTime::invalid);
    else
        EXPECT_EQ(file.GetUpdateDate(), COrvDateTime(c.expectedYear, c.month, c.day));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThlUpdateDate,
                         ::testing::Values(UpdateCase{"Year29Is2029", 29, 6, 15, 2029},
                                           UpdateCase{"Year30Is1930", 30, 6, 15, 1930},
                                           UpdateCase{"Year0Is2000", 0, 1, 1, 2000},
                                           UpdateCase{"Year99Is1999", 99, 12, 31, 1999},
                                           UpdateCase{"Year255Is2155", 255, 3, 1, 2155},
                                           UpdateCase{"MonthZeroIsInvalid", 5, 0, 1, 0},
                                           UpdateCase{"February30IsInvalid", 5, 2, 30, 0}),
                         CaseName<UpdateCase>);

TEST_F(ThlFileTest, DeletedRecordsAreListedAndMarked) {
    CPair pair;
    pair.Add(CRecordBytes().Call("JA1AAA").State('*'), "", "", "");
    pair.Add(CRecordBytes().Call("JA2BBB"), "", "", "");
    Write(pair);
    file.Open(dir.File("log.DBS"));
    ASSERT_EQ(file.GetRecordCount(), 2);
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(0, record, texts);
    EXPECT_TRUE(record.IsDeleted());
    EXPECT_EQ(record.GetCall(), "JA1AAA");
    file.GetRecord(1, record, texts);
    EXPECT_FALSE(record.IsDeleted());
}

TEST_F(ThlFileTest, TextOffsetZeroIsNoEntryNotTheDbrHeader) {
    CPair pair;
    pair.AddRaw(CRecordBytes().Call("JA1AAA").TextOffset(0));
    Write(pair);
    file.Open(dir.File("log.DBS"));
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(0, record, texts);
    EXPECT_EQ(texts.GetQth(), "");
    EXPECT_EQ(texts.GetRem1(), "");
    EXPECT_EQ(texts.GetRem2(), "");
}

TEST_F(ThlFileTest, EntryAtOrPastTheEndOfTheDbrGivesEmptyOrCutTexts) {
    CPair pair;
    pair.Add(CRecordBytes(), "QTH", "REM1", "REM2");
    const auto size = static_cast<std::uint32_t>(pair.Dbr().size());
    pair.AddRaw(CRecordBytes().TextOffset(size + 5));  // the end of the file
    pair.AddRaw(CRecordBytes().TextOffset(size + 1000));
    pair.AddRaw(CRecordBytes().TextOffset(0xFFFFFFFF));
    // An entry whose lengths say more than the file holds.
    pair.AddRaw(CRecordBytes().TextOffset(size));
    pair.Dbr() +=
        "\x05\x05\x05"
        "AB";
    Write(pair);
    file.Open(dir.File("log.DBS"));
    ASSERT_EQ(file.GetRecordCount(), 4 + 1);
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(0, record, texts);
    EXPECT_EQ(texts.GetRem2(), "REM2");
    for (const int i : {1, 2, 3}) {
        file.GetRecord(i, record, texts);
        EXPECT_EQ(texts.GetQth() + texts.GetRem1() + texts.GetRem2(), "") << i;
    }
    file.GetRecord(4, record, texts);
    EXPECT_EQ(texts.GetQth(), "AB");
    EXPECT_EQ(texts.GetRem1(), "");
    EXPECT_EQ(texts.GetRem2(), "");
}

TEST_F(ThlFileTest, ShortDbsListsItsWholeRecordsAndSaysSo) {
    CPair pair = ThreeRecords();
    std::string dbs = pair.Dbs();
    dbs.resize(dbs.size() - 20);  // the third record is cut
    dir.WriteBytes("log.DBS", dbs);
    dir.WriteBytes("log.DBR", pair.Dbr());
    file.Open(dir.File("log.DBS"));
    EXPECT_EQ(file.GetRecordCount(), 2);
    EXPECT_EQ(file.GetWarning(), dir.File("log.DBS") +
                                     " は途中で切れています｡\nﾚｺｰﾄﾞ数 3 のうち､終わりまである 2 "
                                     "件だけを読み込みました｡");
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(1, record, texts);
    EXPECT_EQ(record.GetCall(), "JA2BBB");
    EXPECT_EQ(ThlMessage([&] { file.GetRecord(2, record, texts); }), kBadIndex);
}

TEST_F(ThlFileTest, HeaderWithoutRoomForItsRecordsListsNone) {
    CPair pair = ThreeRecords();
    dir.WriteBytes("log.DBS", pair.Dbs().substr(0, 100));
    dir.WriteBytes("log.DBR", pair.Dbr());
    file.Open(dir.File("log.DBS"));
    EXPECT_EQ(file.GetRecordCount(), 0);
    EXPECT_NE(file.GetWarning(), "");
    EXPECT_EQ(file.GetUpdateDate(), COrvDateTime(1999, 12, 31));
}

TEST_F(ThlFileTest, NegativeHeaderCountIsRefused) {
    CPair pair = ThreeRecords();
    pair.headerCount = 0x80000000;
    Write(pair);
    EXPECT_EQ(ThlMessage([&] { file.Open(dir.File("log.DBS")); }),
              dir.File("log.DBS") + " のﾚｺｰﾄﾞ数 -2147483648 が不正です｡");
    EXPECT_FALSE(file.IsLoaded());
}

struct ForeignCase {
    const char* name;
    std::size_t at;  // the byte changed, or the length kept when value is negative
    int value;
};

class ThlForeignFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ThlForeignFile, IsRefusedByName) {
    const ForeignCase& c = GetParam();
    CTempDir dir;
    CPair pair;
    pair.Add(CRecordBytes(), "QTH", "", "");
    std::string dbs = pair.Dbs();
    if (c.value < 0)
        dbs.resize(c.at);
    else
        dbs[c.at] = static_cast<char>(c.value);
    dir.WriteBytes("old.DBS", dbs);
    dir.WriteBytes("old.DBR", pair.Dbr());
    CThlFile file;
    EXPECT_EQ(ThlMessage([&] { file.Open(dir.File("old.DBS")); }),
              dir.File("old.DBS") + " はﾊﾑﾛｸﾞのﾃﾞｰﾀﾌｧｲﾙではありません｡");
    EXPECT_FALSE(file.IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, ThlForeignFile,
                         ::testing::Values(ForeignCase{"EmptyFile", 0, -1},
                                           ForeignCase{"ShorterThanTheLengths", 11, -1},
                                           ForeignCase{"FirstByteNotEof", 0, 0x03},
                                           ForeignCase{"OtherHeaderLength", 8, 0x00},
                                           ForeignCase{"OtherHeaderLengthHighByte", 9, 0x02},
                                           ForeignCase{"OtherRecordLength", 10, 64},
                                           ForeignCase{"OtherRecordLengthHighByte", 11, 1}),
                         CaseName<ForeignCase>);

TEST_F(ThlFileTest, TextFileIsRefused) {
    dir.WriteBytes("notes.DBS", "JA1AAA 599 599 14.050 CW\r\n");
    dir.WriteBytes("notes.DBR", "");
    EXPECT_EQ(ThlMessage([&] { file.Open(dir.File("notes.DBS")); }),
              dir.File("notes.DBS") + " はﾊﾑﾛｸﾞのﾃﾞｰﾀﾌｧｲﾙではありません｡");
}

struct CompanionCase {
    const char* name;
    std::vector<std::string> files;  // written with the pair's bytes, the .DBS first
    const char* opened;              // the name passed to Open
    const char* dbs;                 // the names read
    const char* dbr;
};

class ThlCompanion : public ::testing::TestWithParam<CompanionCase> {};

TEST_P(ThlCompanion, IsFoundWhateverTheCaseOfItsExtension) {
    const CompanionCase& c = GetParam();
    CTempDir dir;
    CPair pair;
    pair.Add(CRecordBytes().Call("JA1AAA"), "QTH", "", "");
    CPair other;  // any other spelling holds a record that would give itself away
    other.Add(CRecordBytes().Call("WRONG"), "WRONG", "", "");
    for (const std::string& name : c.files) {
        const bool dbs = OrvAsciiLower(name.substr(name.size() - 3)) == "dbs";
        const bool chosen = name == c.dbs || name == c.dbr;
        CPair& source = chosen ? pair : other;
        dir.WriteBytes(name, dbs ? source.Dbs() : source.Dbr());
    }
    CThlFile file;
    file.Open(dir.File(c.opened));
    EXPECT_EQ(file.GetDbsPath(), dir.File(c.dbs));
    EXPECT_EQ(file.GetDbrPath(), dir.File(c.dbr));
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(0, record, texts);
    EXPECT_EQ(record.GetCall(), "JA1AAA");
    EXPECT_EQ(texts.GetQth(), "QTH");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThlCompanion,
    ::testing::Values(
        CompanionCase{"UpperCase", {"LOG.DBS", "LOG.DBR"}, "LOG.DBS", "LOG.DBS", "LOG.DBR"},
        CompanionCase{"LowerCase", {"log.dbs", "log.dbr"}, "log.dbs", "log.dbs", "log.dbr"},
        CompanionCase{"LowerDbsUpperDbr", {"log.dbs", "log.DBR"}, "log.dbs", "log.dbs", "log.DBR"},
        CompanionCase{"UpperDbsLowerDbr", {"log.DBS", "log.dbr"}, "log.DBS", "log.DBS", "log.dbr"},
        CompanionCase{"MixedCase", {"log.Dbs", "log.dBr"}, "log.Dbs", "log.Dbs", "log.dBr"},
        CompanionCase{"BothSpellingsPreferTheCaseOfTheDbs",
                      {"log.dbs", "log.dbr", "log.DBR"},
                      "log.dbs",
                      "log.dbs",
                      "log.dbr"},
        CompanionCase{"OpenedByTheDbr", {"log.DBS", "log.DBR"}, "log.DBR", "log.DBS", "log.DBR"},
        CompanionCase{"OpenedByALowerCaseNameOfAnUpperCaseFile",
                      {"log.DBS", "log.DBR"},
                      "log.dbs",
                      "log.DBS",
                      "log.DBR"},
        CompanionCase{
            "NoExtensionGetsOneAppended", {"log.DBS", "log.DBR"}, "log", "log.DBS", "log.DBR"},
        CompanionCase{
            "JapaneseName", {"交信.DBS", "交信.dbr"}, "交信.DBS", "交信.DBS", "交信.dbr"}),
    CaseName<CompanionCase>);

TEST_F(ThlFileTest, DotInTheFolderNameIsNoExtension) {
    const std::string folder = "logs.2024";
    std::filesystem::create_directory(dir.File(folder));
    Write(ThreeRecords(), folder + "/hamlog");
    file.Open(dir.File(folder + "/hamlog"));
    EXPECT_EQ(file.GetDbsPath(), dir.File(folder + "/hamlog.DBS"));
    EXPECT_EQ(file.GetRecordCount(), 3);
}

TEST_F(ThlFileTest, MissingDbrIsNamed) {
    CPair pair = ThreeRecords();
    dir.WriteBytes("log.dbs", pair.Dbs());
    try {
        file.Open(dir.File("log.dbs"));
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, dir.File("log.dbr"));
    }
    EXPECT_FALSE(file.IsLoaded());
}

TEST_F(ThlFileTest, MissingDbsIsNamed) {
    try {
        file.Open(dir.File("none.DBS"));
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, dir.File("none.DBS"));
    }
}

TEST_F(ThlFileTest, FailedOpenKeepsThePairReadBefore) {
    Write(ThreeRecords());
    file.Open(dir.File("log.DBS"));
    // A good .DBS without its .DBR, then a foreign one: neither replaces the pair.
    dir.WriteBytes("lone.DBS", ThreeRecords().Dbs());
    EXPECT_THROW(file.Open(dir.File("lone.DBS")), CFileException);
    dir.WriteBytes("foreign.DBS", std::string(600, 'x'));
    dir.WriteBytes("foreign.DBR", std::string(600, 'x'));
    EXPECT_THROW(file.Open(dir.File("foreign.DBS")), CThlException);
    EXPECT_EQ(file.GetDbsPath(), dir.File("log.DBS"));
    EXPECT_EQ(file.GetDbrPath(), dir.File("log.DBR"));
    ASSERT_EQ(file.GetRecordCount(), 3);
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(2, record, texts);
    EXPECT_EQ(record.GetCall(), "JA3CCC");
    EXPECT_EQ(texts.GetQth(), "QTH3");
}

TEST_F(ThlFileTest, OpenReplacesThePairAndItsWarning) {
    CPair pair = ThreeRecords();
    std::string dbs = pair.Dbs();
    dbs.resize(dbs.size() - 1);
    dir.WriteBytes("short.DBS", dbs);
    dir.WriteBytes("short.DBR", pair.Dbr());
    file.Open(dir.File("short.DBS"));
    EXPECT_NE(file.GetWarning(), "");
    CPair one;
    one.updateDate = {5, 6, 7};
    one.Add(CRecordBytes().Call("JR1ONE"), "", "", "");
    Write(one, "one");
    file.Open(dir.File("one.DBS"));
    EXPECT_EQ(file.GetWarning(), "");
    EXPECT_EQ(file.GetRecordCount(), 1);
    EXPECT_EQ(file.GetUpdateDate(), COrvDateTime(2005, 6, 7));
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(0, record, texts);
    EXPECT_EQ(record.GetCall(), "JR1ONE");
}

// A .DBR file cut at every length from none to all but its last byte: each text is what lies
// before the end, never a part of a double-byte character, a text the end does not reach is
// whole, and the warning names the file and the records whose texts are missing or cut.
TEST_F(ThlFileTest, CutDbrSaysSoAndCutsTextsOnlyBetweenCharacters) {
    struct Texts {
        const char* qth;
        const char* rem1;
        const char* rem2;
    };
    const Texts written[] = {{"東京都世田谷区", "ﾃｽﾄ1", "二番目の備考"},
                             {"", "", ""},
                             {"大阪府大阪市北区", "", "REM2 ｶﾅ 漢字"}};
    CPair pair;
    std::vector<std::size_t> entryStarts;
    std::vector<std::size_t> entryEnds;
    for (const Texts& t : written) {
        entryStarts.push_back(pair.Dbr().size());
        pair.Add(CRecordBytes().Call("JA1AAA"), OrvUtf8ToCp932(t.qth), OrvUtf8ToCp932(t.rem1),
                 OrvUtf8ToCp932(t.rem2));
        entryEnds.push_back(pair.Dbr().size());
    }
    pair.AddRaw(CRecordBytes().Call("JA4NON"));  // no texts: offset 0
    const std::string dbr = pair.Dbr();
    dir.WriteBytes("log.DBS", pair.Dbs());
    for (std::size_t length = 0; length <= dbr.size(); ++length) {
        SCOPED_TRACE(length);
        dir.WriteBytes("log.DBR", dbr.substr(0, length));
        file.Open(dir.File("log.DBS"));
        ASSERT_EQ(file.GetRecordCount(), 4);
        int cut = 0;
        for (int i = 0; i < 3; ++i) {
            const bool whole = entryEnds[static_cast<std::size_t>(i)] <= length;
            if (!whole) ++cut;
            CThlRecord record;
            CThlTexts texts;
            file.GetRecord(i, record, texts);
            // An entry the file ends before is no entry of the view at all.
            EXPECT_EQ(texts.IsCut(), !whole && entryStarts[static_cast<std::size_t>(i)] < length);
            const std::string read[] = {texts.GetQth(), texts.GetRem1(), texts.GetRem2()};
            const std::string full[] = {written[i].qth, written[i].rem1, written[i].rem2};
            for (int t = 0; t < 3; ++t) {
                if (whole) {
                    EXPECT_EQ(read[t], full[t]) << i << "/" << t;
                    continue;
                }
                EXPECT_EQ(full[t].compare(0, read[t].size(), read[t]), 0) << i << "/" << t;
                EXPECT_EQ(read[t].find("\uFFFD"), std::string::npos) << i << "/" << t;
            }
        }
        if (cut == 0) {
            EXPECT_EQ(file.GetWarning(), "");
        } else {
            EXPECT_EQ(file.GetWarning(),
                      dir.File("log.DBR") + " は途中で切れています｡\n" + std::to_string(cut) +
                          " 件のﾚｺｰﾄﾞは QTH､Rem1､Rem2 の全部または一部を読み込めませんでした｡");
        }
    }
}

struct CutCase {
    const char* name;
    std::size_t keep;  // bytes of the entry kept: the three lengths, then the texts
    const char* qth;
    const char* rem1;
};

class ThlCutEntry : public ::testing::TestWithParam<CutCase> {};

// "東京都世田谷区" is 14 bytes in CP932, "ﾃｽﾄ" 3.
TEST_P(ThlCutEntry, EndsTheTextBeforeTheCharacterTheEndSplits) {
    const CutCase& c = GetParam();
    CTempDir dir;
    CPair pair;
    pair.Add(CRecordBytes().Call("JA1AAA"), OrvUtf8ToCp932("東京都世田谷区"), OrvUtf8ToCp932("ﾃｽﾄ"),
             "R2");
    dir.WriteBytes("log.DBS", pair.Dbs());
    dir.WriteBytes("log.DBR", pair.Dbr().substr(0, CPair::kDbrHeader.size() + c.keep));
    CThlFile file;
    file.Open(dir.File("log.DBS"));
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(0, record, texts);
    EXPECT_EQ(texts.GetQth(), c.qth);
    EXPECT_EQ(texts.GetRem1(), c.rem1);
    EXPECT_EQ(texts.GetRem2(), "");
    EXPECT_TRUE(texts.IsCut());
    EXPECT_NE(file.GetWarning().find("1 件のﾚｺｰﾄﾞは"), std::string::npos) << file.GetWarning();
}

INSTANTIATE_TEST_SUITE_P(
    ThlFile, ThlCutEntry,
    ::testing::Values(CutCase{"OnlyTwoLengths", 2, "", ""},
                      CutCase{"InsideTheFirstCharacter", 4, "", ""},
                      CutCase{"AfterTheFirstCharacter", 5, "東", ""},
                      CutCase{"InsideTheSixthCharacter", 3 + 11, "東京都世田", ""},
                      CutCase{"BeforeTheLastCharacter", 3 + 12, "東京都世田谷", ""},
                      CutCase{"InsideTheLastCharacter", 3 + 13, "東京都世田谷", ""},
                      CutCase{"InsideTheRemark", 3 + 14 + 2, "東京都世田谷区", "ﾃｽ"},
                      CutCase{"BeforeTheSecondRemark", 3 + 14 + 3, "東京都世田谷区", "ﾃｽﾄ"}),
    CaseName<CutCase>);

TEST_F(ThlFileTest, EmptyDbrGivesEmptyTexts) {
    CPair pair = ThreeRecords();
    dir.WriteBytes("log.DBS", pair.Dbs());
    dir.WriteBytes("log.DBR", "");
    file.Open(dir.File("log.DBS"));
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(1, record, texts);
    EXPECT_EQ(record.GetCall(), "JA2BBB");
    EXPECT_EQ(texts.GetQth(), "");
}

// Records and a .DBR file of random bytes behind a sound header: every field of every record is
// decoded from inside the two files (the sanitizer run watches every read).
TEST_F(ThlFileTest, RandomBytesAreDecodedWithoutLeavingTheFiles) {
    std::mt19937 rng(58);
    for (int round = 0; round < 20; ++round) {
        const std::size_t records = 1 + rng() % 40;
        std::string dbs = CPair().Dbs();
        thl_test::PutLe(dbs, 4, static_cast<std::uint32_t>(records), 4);
        std::string dbr(rng() % 600, '\0');
        for (char& c : dbr) c = static_cast<char>(rng());
        for (std::size_t i = 0; i < records * 58 + rng() % 58; ++i) {
            // Text offsets mostly inside the .DBR file, so that entries are read.
            const std::size_t at = i % 58;
            dbs += at == 54 && !dbr.empty() ? static_cast<char>(rng() % dbr.size())
                   : at > 54                ? '\0'
                                            : static_cast<char>(rng());
        }
        dir.WriteBytes("random.DBS", dbs);
        dir.WriteBytes("random.DBR", dbr);
        file.Open(dir.File("random.DBS"));
        ASSERT_EQ(file.GetRecordCount(), static_cast<std::int32_t>(records));
        CThlRecord record;
        CThlTexts texts;
        for (std::int32_t i = 0; i < file.GetRecordCount(); ++i) {
            file.GetRecord(i, record, texts);
            for (const std::string& text : {texts.GetQth(), texts.GetRem1(), texts.GetRem2()})
                EXPECT_LE(OrvCp932Length(text), 255u);
            EXPECT_LE(OrvCp932Length(record.GetName()), 12u);
            EXPECT_LE(OrvCp932Length(record.GetFreq()), 7u);
            const COrvDateTime date = record.GetDateTime();
            if (date.IsValid()) {
                EXPECT_GE(date.GetYear(), 1900);
                EXPECT_LE(date.GetYear(), 2128);
            }
        }
    }
}

}  // namespace
