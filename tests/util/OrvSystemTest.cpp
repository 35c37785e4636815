/*
 * Checks process-wide setup and version lookup: time zone and locale, the fixed version block, and
 * the reporting of a write past the file-size limit. Locale and environment belong to the whole
 * process, so the fixture resets the locale around each of its tests and CScopedEnv restores
 * variables; a variable must be set before OrvInitLocale runs to have an effect on it. The
 * file-size test changes signal handling and limits, so it works in a forked child whose exit code
 * carries the verdict to the parent.
 */
#include <gtest/gtest.h>
#include <langinfo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "support/TempDir.h"
#include "util/Exception.h"
#include "util/OrvProfile.h"
#include "util/OrvSystem.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class CScopedEnv {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the environment.
    CScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    // Runs at the end of the scope even when a failed ASSERT leaves the test early.
    ~CScopedEnv() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    // Holds no value if the variable did not exist, which differs from existing with empty text:
    // the first is restored by unsetenv, the second by setenv.
    std::optional<std::string> m_old;
};

std::string CurrentLocale(int category) {
    // A null locale makes this a pure query. The name is returned as a string copy because a later
    // setlocale call may overwrite the library's buffer.
    const char* name = std::setlocale(category, nullptr);
    return name != nullptr ? name : "";
}

// Every test starts from the C library's own start-up state.
class OrvInitLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
    // Also runs after a test that ended early, so a locale set by OrvInitLocale does not leak into
    // later tests.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(OrvInitLocaleTest, LocalTimeIsJapanStandardTimeAllYear) {
    // London has another offset and summer time, so if this zone stayed in force the July case
    // would give hour 1 instead of 9.
    CScopedEnv tz("TZ", "Europe/London");
    ::tzset();
    OrvInitLocale();
    // POSIX counts offsets west of Greenwich as positive, so "JST-9" lies nine hours ahead of UTC.
    EXPECT_STREQ(std::getenv("TZ"), "JST-9");

    struct Case {
        const char* name;
        std::time_t utc;
        int hour;
        int day;
    };
    // Nine hours are added throughout: 15:00 UTC on 31 December becomes hour 0 of day 1. January
    // and July must agree, as no summer time applies.
    const Case cases[] = {
        {"January, 2024-01-15 00:00 UTC", 1705276800, 9, 15},
        {"July, 2024-07-15 00:00 UTC", 1721001600, 9, 15},
        {"New Year's Eve, 2023-12-31 15:00 UTC", 1704034800, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::tm local{};
        ASSERT_NE(::localtime_r(&c.utc, &local), nullptr);
        EXPECT_EQ(local.tm_hour, c.hour);
        EXPECT_EQ(local.tm_mday, c.day);
        EXPECT_EQ(local.tm_gmtoff, 9 * 3600);
        EXPECT_EQ(local.tm_isdst, 0);
    }
}

TEST_F(OrvInitLocaleTest, TextIsUtf8AndNumbersUseAPoint) {
    // LC_ALL outranks LANG and the single LC_ variables, so this value decides whatever the
    // machine has set.
    CScopedEnv all("LC_ALL", "C.UTF-8");
    OrvInitLocale();
    EXPECT_STREQ(::nl_langinfo(CODESET), "UTF-8");
    EXPECT_EQ(CurrentLocale(LC_NUMERIC), "C");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    // The user's locale reaches the other categories.
    EXPECT_EQ(CurrentLocale(LC_MESSAGES), "C.UTF-8");
}

TEST_F(OrvInitLocaleTest, MissingLocaleFallsBackToUtf8) {
    // setlocale fails for a name that is not installed and changes nothing, so the checks pass
    // only if another locale is then chosen.
    CScopedEnv all("LC_ALL", "xx_XX.UTF-8");
    OrvInitLocale();
    EXPECT_EQ(CurrentLocale(LC_MESSAGES), "C.UTF-8");
    EXPECT_STREQ(::nl_langinfo(CODESET), "UTF-8");
    EXPECT_EQ(CurrentLocale(LC_NUMERIC), "C");
}

// Only where a locale with a decimal comma is installed.
TEST_F(OrvInitLocaleTest, DecimalCommaLocaleStillFormatsWithAPoint) {
    const char* const commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "nl_NL.UTF-8",
                                        "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"};
    const char* found = nullptr;
    // A successful probe leaves the comma locale active for LC_NUMERIC. OrvInitLocale therefore
    // has to bring the point back itself and cannot just leave that category alone.
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";

    CScopedEnv all("LC_ALL", found);
    OrvInitLocale();
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 14.2);
    EXPECT_STREQ(text, "14.2");
}

TEST(OrvReadVersion, ProgramBlock) {
    OrvFixedFileInfo info{};
    ASSERT_EQ(OrvReadVersion(kOrvVersionResource, info), 0);
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwStrucVersion, 0x00010000u);
    // Each 32-bit word holds two numbers, high half first: 0x00000009 is 0 and 9, 0x00010001 is 1
    // and 1, together 0.9.1.1.
    EXPECT_EQ(info.dwFileVersionMS, 0x00000009u);     // 0.9
    EXPECT_EQ(info.dwFileVersionLS, 0x00010001u);     // .1.1
    EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(info.dwProductVersionLS, 0x00000000u);  // .0.0
    EXPECT_EQ(info.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.dwFileFlags, 0u);
    EXPECT_EQ(info.dwFileOS, 0x00040004u);
    EXPECT_EQ(info.dwFileType, 1u);
    EXPECT_EQ(info.dwFileSubtype, 0u);
    EXPECT_EQ(info.dwFileDateMS, 0u);
    EXPECT_EQ(info.dwFileDateLS, 0u);
}

TEST(OrvReadVersion, OtherNumbersHaveNoBlock) {
    for (const int resource : {0, 2, -1, 16}) {
        SCOPED_TRACE(resource);
        OrvFixedFileInfo info;
        // A non-zero pattern in every byte, compared with memcmp afterwards, shows that a failed
        // lookup leaves the output unwritten.
        std::memset(&info, 0xA5, sizeof info);
        OrvFixedFileInfo before;
        std::memcpy(&before, &info, sizeof info);
        EXPECT_EQ(OrvReadVersion(resource, info), 1);
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    }
}

// What a child process ended with: its exit code, or the signal that ended it (the child is
// killed when it is not done in time).
struct ChildEnd {
    bool timedOut = false;
    // Exit statuses run from 0 to 255, so -1 marks a child that did not exit by itself.
    int code = -1;
    int signal = 0;
};

// Polls with WNOHANG instead of blocking, so a hung child cannot hang the test run. The steady
// clock keeps the deadline independent of changes to the system time.
ChildEnd WaitForChild(pid_t child, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        // An interrupted call is simply retried. Other errors give the default result, whose code
        // of -1 fails the caller's check.
        if (done < 0 && errno != EINTR) return {};
        // SIGKILL cannot be caught, so the blocking waitpid that follows returns soon and leaves
        // no zombie behind.
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return {true, -1, 0};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) return {false, WEXITSTATUS(status), 0};
    if (WIFSIGNALED(status)) return {false, -1, WTERMSIG(status)};
    return {};
}

// Under a file-size limit a save must fail and be reported, not end the program.
TEST(OrvInitProcess, WriteBeyondTheFileSizeLimitIsReported) {
    CTempDir dir;
    const std::string path = dir.File("Korvane.ini");
    // Empties the stdio buffers so that the child does not inherit a copy of pending output.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Every path in the child ends in _exit, so it never returns into the test runner and never
    // runs the destructor of dir, which the parent still owns.
    if (child == 0) {
        // The signal's state as a freshly started program finds it.
        std::signal(SIGXFSZ, SIG_DFL);
        // Has to come before the write: under the default action SIGXFSZ ends the process, and no
        // EFBIG error would reach the profile code.
        OrvInitProcess();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Lowering the soft limit needs no privilege. The 300 characters written below cannot fit
        // into 64 bytes, so the save must fail.
        limit.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            COrvProfile profile(path);
            profile.WriteString("Settings", "Recent", std::string(300, 'x'));
        } catch (const CFileException& e) {
            ::_exit(e.m_lOsError == EFBIG ? 0 : 3);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    const ChildEnd end = WaitForChild(child, std::chrono::seconds(30));
    ASSERT_FALSE(end.timedOut) << "the child did not finish in time";
    EXPECT_EQ(end.signal, 0) << "the child was ended by a signal";
    EXPECT_EQ(end.code, 0) << "1: no failure reported; 2: another exception; 3: another error";
}

}  // namespace
