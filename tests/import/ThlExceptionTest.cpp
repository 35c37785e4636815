/*
 * Checks how CThlException gets its message, by formatting or from another exception, and that it
 * derives from COrvException yet can be caught on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/ThlException.h"
#include "util/Exception.h"

namespace {

TEST(ThlException, FormatsItsMessage) {
    const CThlException e("%s のﾚｺｰﾄﾞ数 %i が不正です｡", std::string("a.DBS"), -1);
    EXPECT_EQ(e.ErrorMessage(), "a.DBS のﾚｺｰﾄﾞ数 -1 が不正です｡");
}

TEST(ThlException, TakesOverAnotherExceptionsMessage) {
    // Braces are needed: with parentheses around CMemoryException() this line would declare a
    // function instead of an object.
    const CThlException memory{CMemoryException()};
    EXPECT_EQ(memory.ErrorMessage(), CMemoryException().ErrorMessage());
    const CThlException file{CFileException(CFileException::fileNotFound, "x.DBR")};
    EXPECT_EQ(file.ErrorMessage(), "x.DBR\nファイルが見つかりません｡");
}

TEST(ThlException, CanBeCaughtApartFromOtherLibraryFailures) {
    bool caughtAsThl = false;
    try {
        throw CThlException("%s", "ﾚｺｰﾄﾞ番号が不正です");
    } catch (const CThlException&) {
        caughtAsThl = true;
    } catch (const COrvException&) {
    }
    EXPECT_TRUE(caughtAsThl);
    EXPECT_THROW(throw CThlException("%s", "x"), COrvException);
}

}  // namespace
