#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OrvVersionInfo.h"
#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "import/AdifWriter.h"
#include "import/ImportRun.h"
#include "support/TempDir.h"
#include "util/OrvException.h"

namespace {

constexpr const char* kStamp = "20241231 235959";

std::vector<std::string> Row(const CQsoRecord& q) {
    return {q.CALL, q.PTBL, q.DATE.Format("%Y-%m-%d %H:%M:%S"),
            q.HIS,  q.MY,   q.FREQ,
            q.MODE, q.GL,   q.CODE,
            q.NAME, q.QTH,  q.QSL,
            q.SEND, q.RCV,  q.REM1,
            q.REM2};
}

CQsoRecord Qso(const char* call, COrvDateTime date) {
    CQsoRecord qso;
    qso.CALL = call;
    qso.DATE = date;
    return qso;
}

// Rows as an operator's log holds them: kanji in Name, QTH and the remarks, Japanese modes,
// the marks of a Turbo Hamlog import, times on both sides of Japanese and UTC midnight.
std::vector<CQsoRecord> Log() {
    std::vector<CQsoRecord> rows;
    CQsoRecord a = Qso("JA1ABC", COrvDateTime(2024, 5, 1, 21, 30, 15));
    a.PTBL = "1";
    a.HIS = "59";
    a.MY = "57";
    a.FREQ = "7.050";
    a.MODE = "A3J";
    a.GL = "PM95";
    a.CODE = "100101";
    a.NAME = "山田 太郎";
    a.QTH = "東京都千代田区";
    a.QSL = "J";
    a.SEND = "*";
    a.REM1 = "ﾊﾝﾃﾞｨ 漢字 & <tags>";
    a.REM2 = "<eor> in a remark";
    rows.push_back(a);
    CQsoRecord b = Qso("JH1XYZ", COrvDateTime(2025, 1, 1, 0, 0, 0));  // 15:00 UTC the day before
    b.FREQ = "7.05   ";
    b.MODE = "J3E";
    b.CODE = "1001A";
    b.SEND = "Y";
    b.RCV = "*";
    b.HIS = "599";
    rows.push_back(b);
    CQsoRecord c = Qso("7K1ABC", COrvDateTime(2024, 3, 1, 8, 59, 59));  // 23:59:59 UTC of Feb 29
    c.PTBL = "QRP";
    c.FREQ = "430FM";
    c.MODE = "FT4";
    c.RCV = "R";
    c.NAME = "髙橋";  // a character CP932 holds outside JIS X 0208
    rows.push_back(c);
    CQsoRecord d = Qso("JA1ABC/1", COrvDateTime(2024, 6, 1, 12, 0, 0));  // "/1" in the call itself
    d.FREQ = "14.0740";
    d.MODE = " ";
    rows.push_back(d);
    CQsoRecord e = Qso("W1/JA1ABC", COrvDateTime(2024, 6, 2, 9, 0, 0));
    e.PTBL = "ABCD";
    e.MODE = "cw";
    e.FREQ = "1200";
    rows.push_back(e);
    return rows;
}

struct CExport {
    int written = -1;
    int progressCalls = 0;
};

CExport Export(const std::string& path, const std::vector<CQsoRecord>& rows, bool* abort = nullptr,
               int abortAt = -1) {
    CExport result;
    const CImportRun::ProgressFn progress = [&](const CImportProgress& p) {
        ++result.progressCalls;
        if (abort != nullptr && p.index == abortAt) *abort = true;
    };
    CImportRun run(progress, abort);
    std::size_t next = 0;
    result.written = AdifExport(
        path,
        [&](CQsoRecord& qso) {
            if (next == rows.size()) return false;
            qso = rows[next++];
            return true;
        },
        run, kStamp);
    return result;
}

TEST(AdifWriter, CountsLengthsInBytes) {
    EXPECT_EQ(AdifTag("NAME", "山田"), "<NAME:6>山田");
    EXPECT_EQ(AdifTag("GRIDSQUARE", ""), "<GRIDSQUARE:0>");
    EXPECT_EQ(AdifRecordText({{"CALL", "JA1"}, {"NAME", "髙"}}), "<CALL:3>JA1 <NAME:3>髙 <EOR>\n");
}

TEST(AdifWriter, WritesAHeaderNamingTheProgram) {
    const std::string version = KORVANE_PRODUCT_VERSION_STRING;
    EXPECT_EQ(AdifHeader(kStamp),
              "ADIF export of Korvane\n<ADIF_VER:5>3.1.4\n<PROGRAMID:7>Korvane\n"
              "<PROGRAMVERSION:" +
                  std::to_string(version.size()) + ">" + version +
                  "\n<CREATED_TIMESTAMP:15>20241231 235959\n<EOH>\n");
    const std::string now = AdifTimestampNow();
    ASSERT_EQ(now.size(), 15u);
    EXPECT_EQ(now[8], ' ');
}

TEST(AdifWriter, WritesAQsoInUtcWithAdifModeBandAndTheCode) {
    const std::vector<CAdifField> fields = AdifFromQso(Log()[0]);
    EXPECT_EQ(fields, (std::vector<CAdifField>{{"CALL", "JA1ABC/1"},
                                               {"QSO_DATE", "20240501"},
                                               {"TIME_ON", "123015"},
                                               {"BAND", "40m"},
                                               {"FREQ", "7.050"},
                                               {"MODE", "SSB"},
                                               {"RST_SENT", "59"},
                                               {"RST_RCVD", "57"},
                                               {"NAME", "山田 太郎"},
                                               {"QTH", "東京都千代田区"},
                                               {"GRIDSQUARE", "PM95"},
                                               {"STATE", "10"},
                                               {"CNTY", "100101"},
                                               {"QSL_SENT", "Y"},
                                               {"COMMENT", "ﾊﾝﾃﾞｨ 漢字 & <tags>"},
                                               {"NOTES", "<eor> in a remark"},
                                               {"APP_KORVANE_CODE", "100101"},
                                               {"APP_KORVANE_QSL", "J"}}));
}

TEST(AdifWriter, AnExportReadBackGivesTheSameRows) {
    CTempDir dir;
    const std::vector<CQsoRecord> rows = Log();
    const CExport result = Export(dir.File("log.adi"), rows);
    EXPECT_EQ(result.written, static_cast<int>(rows.size()));
    EXPECT_EQ(result.progressCalls, static_cast<int>(rows.size()) + 1);

    const CAdifFile file = AdifReadFile(dir.File("log.adi"));
    EXPECT_FALSE(file.cp932);
    ASSERT_EQ(file.header.size(), 4u);
    EXPECT_EQ(file.header[2], (CAdifField{"PROGRAMVERSION", KORVANE_PRODUCT_VERSION_STRING}));
    ASSERT_EQ(file.records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CQsoRecord read;
        const CAdifImported imported = AdifToQso(file.records[i], "log.adi", read);
        EXPECT_TRUE(imported.Taken()) << imported.refusal;
        EXPECT_TRUE(imported.notes.empty()) << i;
        EXPECT_EQ(Row(read), Row(rows[i])) << "row " << i;
        EXPECT_EQ(read.DATE, rows[i].DATE) << "row " << i;
    }
}

// The writer puts the tags straight into its output: its bytes are those of the header and
// each QSO's field list, also for a QSO of nothing but a call sign and one whose texts are the
// longest a column holds.
TEST(AdifWriter, TheFileHoldsTheBytesOfEachQsosFieldList) {
    CTempDir dir;
    std::vector<CQsoRecord> rows = Log();
    rows.push_back(Qso("JA9ZZZ", COrvDateTime::Null()));
    CQsoRecord wide = Qso("JA2AAA", COrvDateTime(2024, 7, 7, 7, 7, 7));
    wide.NAME = std::string(255, 'n');
    wide.REM1 = std::string(255, 'r');
    rows.push_back(wide);
    ASSERT_EQ(Export(dir.File("log.adi"), rows).written, static_cast<int>(rows.size()));

    std::string expected = AdifHeader(kStamp);
    for (const CQsoRecord& row : rows) expected += AdifRecordText(AdifFromQso(row));
    std::ifstream in(dir.File("log.adi"), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);
}

// The names in the folder, sorted.
std::vector<std::string> FolderNames(const CTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each of these with the temporary file the export makes first, one without a name, and with
// the named one of a file system that has none.
class AdifWriterTemporary : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { m_old = AdifSetExportUnnamedFiles(GetParam()); }
    void TearDown() override { AdifSetExportUnnamedFiles(m_old); }

private:
    bool m_old = true;
};

INSTANTIATE_TEST_SUITE_P(AdifWriter, AdifWriterTemporary, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unnamed" : "Named";
                         });

TEST_P(AdifWriterTemporary, AStoppedExportLeavesTheFileAsItWas) {
    CTempDir dir;
    dir.WriteBytes("log.adi", "the earlier export");
    bool abort = false;
    const CExport result = Export(dir.File("log.adi"), Log(), &abort, 2);
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.progressCalls, 3);
    EXPECT_EQ(dir.ReadBytes("log.adi"), "the earlier export");
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"log.adi"});
}

TEST_P(AdifWriterTemporary, ALinkPlacedAtTheOldTemporaryNameIsNotFollowed) {
    CTempDir dir;
    dir.WriteBytes("victim.txt", "not to be touched");
    std::filesystem::create_symlink(dir.File("victim.txt"), dir.File("log.adi.korvane-part"));
    EXPECT_EQ(Export(dir.File("log.adi"), Log()).written, 5);
    EXPECT_EQ(dir.ReadBytes("victim.txt"), "not to be touched");
    EXPECT_EQ(AdifReadFile(dir.File("log.adi")).records.size(), 5u);
    EXPECT_EQ(FolderNames(dir),
              (std::vector<std::string>{"log.adi", "log.adi.korvane-part", "victim.txt"}));
}

TEST_P(AdifWriterTemporary, TwoExportsToOneFileEachWriteTheirOwnTemporaryFile) {
    CTempDir dir;
    const std::string path = dir.File("log.adi");
    CAdifWriter first(path, kStamp);
    CAdifWriter second(path, kStamp);
    first.Write(Log()[0]);
    second.Write(Log()[1]);
    second.Write(Log()[2]);
    first.Finish();
    EXPECT_EQ(AdifReadFile(path).records.size(), 1u);
    second.Finish();
    EXPECT_EQ(AdifReadFile(path).records.size(), 2u);
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"log.adi"});
}

// Replaces the flush of the export for one test.
class CSyncScope {
public:
    explicit CSyncScope(AdifExportSync sync) : m_old(AdifSetExportSync(sync)) {}
    ~CSyncScope() { AdifSetExportSync(m_old); }
    CSyncScope(const CSyncScope&) = delete;
    CSyncScope& operator=(const CSyncScope&) = delete;

private:
    AdifExportSync m_old;
};

int g_syncCalls = 0;
int g_failSyncCall = -1;  // the call that fails, counted from 1

int CountingSync(int fd) {
    if (++g_syncCalls == g_failSyncCall) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

TEST(AdifWriter, TheNewFileIsFlushedBeforeItsRenameAndItsFolderAfter) {
    CTempDir dir;
    g_syncCalls = 0;
    g_failSyncCall = -1;
    const CSyncScope scope(&CountingSync);
    Export(dir.File("log.adi"), Log());
    EXPECT_EQ(g_syncCalls, 2);
}

TEST_P(AdifWriterTemporary, AFailedFlushLeavesTheFileAsItWasAndNoTemporaryFile) {
    CTempDir dir;
    dir.WriteBytes("log.adi", "the earlier export");
    g_syncCalls = 0;
    g_failSyncCall = 1;
    const CSyncScope scope(&CountingSync);
    EXPECT_THROW(Export(dir.File("log.adi"), Log()), COrvException);
    EXPECT_EQ(g_syncCalls, 1);
    EXPECT_EQ(dir.ReadBytes("log.adi"), "the earlier export");
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"log.adi"});
}

TEST_P(AdifWriterTemporary, AFailureWhileReadingTheLogLeavesTheFileAsItWasAndNoTemporaryFile) {
    CTempDir dir;
    dir.WriteBytes("log.adi", "the earlier export");
    const CImportRun::ProgressFn progress;
    CImportRun run(progress, nullptr);
    const std::vector<CQsoRecord> rows = Log();
    std::size_t handed = 0;
    EXPECT_THROW(AdifExport(
                     dir.File("log.adi"),
                     [&](CQsoRecord& qso) {
                         if (handed == 3) throw COrvException("the log failed");
                         qso = rows[handed++];
                         return true;
                     },
                     run, kStamp),
                 COrvException);
    EXPECT_EQ(dir.ReadBytes("log.adi"), "the earlier export");
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"log.adi"});
}

TEST_P(AdifWriterTemporary, AFileThroughALinkIsReplacedAndTheLinkKept) {
    CTempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    dir.WriteBytes("real/log.adi", "the earlier export");
    std::filesystem::create_symlink(dir.File("real/log.adi"), dir.File("log.adi"));
    Export(dir.File("log.adi"), Log());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("log.adi")));
    EXPECT_EQ(AdifReadFile(dir.File("real/log.adi")).records.size(), 5u);
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"log.adi", "real"}));
}

TEST_P(AdifWriterTemporary, TheNewFileIsReadableAsTheOneItReplacesOrAsAnyNewFile) {
    CTempDir dir;
    const auto permissions = [&dir](const char* name) {
        return std::filesystem::status(dir.File(name)).permissions() & std::filesystem::perms::all;
    };
    dir.WriteBytes("old.adi", "the earlier export");
    std::filesystem::permissions(dir.File("old.adi"), std::filesystem::perms(0640));
    Export(dir.File("old.adi"), Log());
    EXPECT_EQ(permissions("old.adi"), std::filesystem::perms(0640));
    dir.WriteBytes("plain.txt", "");  // as the process makes any new file
    Export(dir.File("new.adi"), Log());
    EXPECT_EQ(permissions("new.adi"), permissions("plain.txt"));
}

// As kill -9 ends it, with three QSOs written: the file without a name goes with the process.
TEST(AdifWriter, AnExportKilledOnTheWayLeavesNothingBesideTheFile) {
    CTempDir dir;
    dir.WriteBytes("log.adi", "the earlier export");
    const std::string path = dir.File("log.adi");
    const std::vector<CQsoRecord> rows = Log();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const CImportRun::ProgressFn progress;
        CImportRun run(progress, nullptr);
        std::size_t handed = 0;
        AdifExport(
            path,
            [&](CQsoRecord& qso) {
                if (handed == 3) ::raise(SIGKILL);
                qso = rows[handed++];
                return true;
            },
            run, kStamp);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(dir.ReadBytes("log.adi"), "the earlier export");
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"log.adi"});
}

TEST(AdifWriter, SaysWhenTheFileCannotBeWritten) {
    CTempDir dir;
    const std::string path = dir.File("no folder/log.adi");
    try {
        Export(path, Log());
        FAIL() << "an export into a missing folder was written";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), path + " に書き込めません｡");
    }
}

}  // namespace
