/*
 * Checks the path helpers for drive, UNC and Unix roots, closing separators, extensions, the
 * current folder, full paths and file attributes. The helpers that work on text alone run over
 * tables of literal paths, and each path doubles as the trace label, so a failure names its input.
 * The tests that need a real folder share a fixture that moves the process into a fresh temporary
 * folder and back. The working folder belongs to the whole process, so these tests must not run
 * beside threads that use relative names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/TempDir.h"
#include "util/OrvPath.h"

namespace {

struct PredicateCase {
    const char* path;
    bool expected;
};

TEST(OrvPath, IsDriveRoot) {
    // Exactly one ASCII letter, a colon and a backslash make a drive root. "C:" lacks the
    // backslash, "C:/" has the wrong slash and "1:\" has no letter.
    const PredicateCase cases[] = {
        {"C:\\", true},     {"c:\\", true}, {"Z:\\", true},  {"C:", false},
        {"C:\\LOG", false}, {"C:/", false}, {"1:\\", false}, {"CC:\\", false},
        {":\\", false},     {"", false},    {"/", false},    {"\\\\s\\x", false},
    };
    for (const PredicateCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OrvIsDriveRoot(c.path), c.expected);
    }
}

TEST(OrvPath, IsUncRoot) {
    // A server with at most one share is a root, with or without one closing backslash. A folder
    // below the share, a second closing backslash or forward slashes rule it out.
    const PredicateCase cases[] = {
        {"\\\\server", true},
        {"\\\\server\\", true},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\", true},
        {"\\\\server\\share\\dir", false},
        {"\\\\server\\share\\dir\\", false},
        {"\\\\server\\share\\\\", false},
        {"\\server\\share", false},
        {"//server/share", false},
        {"C:\\", false},
        {"\\", false},
        {"", false},
    };
    for (const PredicateCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OrvIsUncRoot(c.path), c.expected);
    }
}

TEST(OrvPath, IsRoot) {
    // Takes the drive and UNC forms and the single "/"; "//" is no root.
    const PredicateCase cases[] = {
        {"/", true},          {"C:\\", true},       {"\\\\server\\share\\", true},
        {"\\\\server", true}, {"/home", false},     {"/home/", false},
        {"//", false},        {"C:\\LOG\\", false}, {"", false},
    };
    for (const PredicateCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OrvIsRoot(c.path), c.expected);
    }
}

TEST(OrvPath, EndsWithBackslash) {
    // Despite the helper's name a closing "/" counts too. Only the last character matters, so "\a"
    // fails.
    const PredicateCase cases[] = {
        {"", false},     {"/", true},        {"/tmp/", true}, {"C:\\LOG\\", true}, {"a\\", true},
        {"/tmp", false}, {"C:\\LOG", false}, {"\\a", false},  {"ログ/", true},
    };
    for (const PredicateCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OrvEndsWithBackslash(c.path), c.expected);
    }
}

struct EditCase {
    const char* path;
    const char* expected;
};

TEST(OrvPath, StripBackslashKeepsRoots) {
    // At most one separator goes, so "a//" becomes "a/". A root keeps its own: without it "C:\"
    // would turn into "C:", which is no longer a drive root.
    const EditCase cases[] = {
        {"/", "/"},
        {"/tmp/", "/tmp"},
        {"/tmp", "/tmp"},
        {"a//", "a/"},
        {"C:\\", "C:\\"},
        {"C:\\LOG\\", "C:\\LOG"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server\\", "\\\\server\\"},
        {"\\\\server\\share\\dir\\", "\\\\server\\share\\dir"},
        {"ログ\\", "ログ"},
        {"", ""},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        OrvStripBackslash(path);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(OrvPath, ChangeExtension) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // Everything from the last dot on is replaced, so "archive.tar.gz" loses just ".gz". Without a
    // dot the extension is appended, and an empty extension cuts the old one off.
    const Case cases[] = {
        {"/data/JA1ABC.DBS", ".DBR", "/data/JA1ABC.DBR"},
        {"/data/JA1ABC", ".DBR", "/data/JA1ABC.DBR"},
        {"/data/log.2024/JA1ABC", ".DBR", "/data/log.DBR"},  // a folder's dot counts
        {"archive.tar.gz", ".krv", "archive.tar.krv"},
        {"LOG.", ".krv", "LOG.krv"},
        {".hidden", ".krv", ".krv"},
        {"ログ.txt", ".krv", "ログ.krv"},
        {"", ".DBR", ".DBR"},
        {"name.old", "", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        OrvChangeExtension(path, c.extension);
        EXPECT_EQ(path, c.expected);
    }
}

// Runs in a fresh temporary folder (resolved, so that it compares with getcwd) and puts the
// previous current folder back.
class OrvPathInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // With a null buffer glibc's getcwd allocates the text itself, so it is copied and then
        // freed here. The same goes for realpath below.
        char* previous = ::getcwd(nullptr, 0);
        ASSERT_NE(previous, nullptr);
        m_previous = previous;
        std::free(previous);
        char* resolved = ::realpath(m_dir.Path().c_str(), nullptr);
        ASSERT_NE(resolved, nullptr);
        m_cwd = resolved;
        std::free(resolved);
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    // Runs before the members are destroyed, so the process has left the folder by the time m_dir
    // goes.
    void TearDown() override { EXPECT_EQ(::chdir(m_previous.c_str()), 0); }

    CTempDir m_dir;
    std::string m_cwd;
    std::string m_previous;
};

TEST_F(OrvPathInFolder, CurrentDirIsTheWorkingFolder) { EXPECT_EQ(OrvGetCurrentDir(), m_cwd); }

// Linux paths may be longer than the 260 bytes of Windows; they are answered whole.
TEST_F(OrvPathInFolder, LongCurrentDirIsNotCut) {
    std::string path = m_cwd;
    // Past 260 bytes and past twice the first guess of 256 bytes.
    for (int i = 0; path.size() < 600; ++i) {
        // Adds 41 bytes a step, 42 once i has two digits: a slash, 13 characters of 3 bytes each
        // in UTF-8 and the number. Each name stays far below the usual limit of 255 bytes, and
        // mkdir makes one level at a time, so every step creates its folder.
        path += "/フォルダ名がとても長いです" + std::to_string(i);
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << std::strerror(errno);
    }
    ASSERT_EQ(::chdir(path.c_str()), 0);
    EXPECT_EQ(OrvGetCurrentDir(), path);
    EXPECT_EQ(OrvGetFullPath("JA1ABC.krv"), path + "/JA1ABC.krv");
}

TEST_F(OrvPathInFolder, FullPathResolvesDotSteps) {
    // For a folder directly under "/" this is empty, and parent + "/other" still comes out right.
    const std::string parent = m_cwd.substr(0, m_cwd.rfind('/'));
    struct Case {
        const char* name;
        std::string expected;
    };
    // Steps are resolved in the text alone, as "sub" does not exist. Repeated slashes shrink to
    // one, a final slash stays, and ".." at the root stays there: "/a/b/../../.." goes up three
    // times from depth two and ends at "/". Names such as "..b" and "c.." are no steps.
    const Case cases[] = {
        {"JA1ABC.krv", m_cwd + "/JA1ABC.krv"},
        {"./JA1ABC.krv", m_cwd + "/JA1ABC.krv"},
        {"sub/../JA1ABC.krv", m_cwd + "/JA1ABC.krv"},
        {"sub/./deeper//file", m_cwd + "/sub/deeper/file"},
        {"../other", parent + "/other"},
        {"sub/", m_cwd + "/sub/"},
        {".", m_cwd},
        {"", m_cwd},
        {"ログ/交信.krv", m_cwd + "/ログ/交信.krv"},
        {"/data/./log/../JA1ABC.krv", "/data/JA1ABC.krv"},
        {"//data//x", "/data/x"},
        {"/", "/"},
        {"/..", "/"},
        {"/a/b/../../..", "/"},
        {"/a/..b/c..", "/a/..b/c.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrvGetFullPath(c.name), c.expected);
    }
}

TEST_F(OrvPathInFolder, FileExistsAndItsAttributes) {
    m_dir.WriteBytes("JA1ABC.DBS", "12345");
    m_dir.WriteBytes("読取専用.txt", "ab");
    ASSERT_EQ(::chmod(m_dir.File("読取専用.txt").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(m_dir.File("ログ").c_str(), 0755), 0);

    struct Case {
        const char* name;
        std::string path;
        bool exists;
        OrvFileAttributes attributes;
    };
    // A folder is answered with size 0, whatever stat says. The relative name works because the
    // fixture made this folder the current one. The last name is 12 bytes long, and cut at its
    // zero byte it would match the existing JA1ABC.DBS, so it has to be refused as a whole.
    const Case cases[] = {
        {"file", m_dir.File("JA1ABC.DBS"), true, {false, false, 5}},
        {"relative name", "JA1ABC.DBS", true, {false, false, 5}},
        {"read-only file", m_dir.File("読取専用.txt"), true, {false, true, 2}},
        {"folder", m_dir.File("ログ"), true, {true, false, 0}},
        {"folder with a final slash", m_dir.File("ログ/"), true, {true, false, 0}},
        {"folder with a final backslash", m_dir.File("ログ\\"), true, {true, false, 0}},
        {"root", "/", true, {true, false, 0}},
        {"missing file", m_dir.File("missing.DBR"), false, {}},
        {"missing folder", m_dir.File("nowhere/file"), false, {}},
        {"empty name", "", false, {}},
        {"name with a zero byte", std::string("JA1ABC.DBS\0x", 12), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrvFileExists(c.path), c.exists);
        OrvFileAttributes attributes;
        ASSERT_EQ(OrvFileExists(c.path, &attributes), c.exists);
        // For a missing file the contents of the attributes are left open, so nothing is compared.
        if (!c.exists) continue;
        EXPECT_EQ(attributes.directory, c.attributes.directory);
        EXPECT_EQ(attributes.readOnly, c.attributes.readOnly);
        EXPECT_EQ(attributes.size, c.attributes.size);
    }
}

}  // namespace
