#include <gtest/gtest.h>

#include <cstring>

#include "util/OrvLibrary.h"

// A library is opened by its file name and its functions are found by theirs; what is not there
// is told, never a crash.
TEST(OrvLibrary, FunctionsAreFoundByNameAndWhatIsMissingIsTold) {
    COrvLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.IsOpen()) << libc.Failure();
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(libc.Bind(length, "strlen"));
    EXPECT_EQ(length("JA1ABC"), 6u);
    decltype(&std::strlen) missing = &std::strlen;
    EXPECT_FALSE(libc.Bind(missing, "korvane_no_such_function"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(libc.Failure().find("korvane_no_such_function"), std::string::npos);

    COrvLibrary absent("libkorvane-no-such-library.so.1");
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_NE(absent.Failure().find("libkorvane-no-such-library.so.1"), std::string::npos);
    EXPECT_FALSE(absent.Bind(length, "strlen"));
    EXPECT_EQ(length, nullptr);
}
