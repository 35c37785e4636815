#include <gtest/gtest.h>

#include "toolkit/db/ConnectPassword.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"

namespace {

struct CStripCase {
    const char* name;
    const char* given;
    const char* stored;    // ConnectWithoutPassword
    const char* password;  // ConnectPassword
};

class ConnectWithoutPasswordTest : public ::testing::TestWithParam<CStripCase> {};

TEST_P(ConnectWithoutPasswordTest, KeepsEveryOtherPairAndFindsThePassword) {
    const CStripCase& c = GetParam();
    EXPECT_EQ(ConnectWithoutPassword(c.given), c.stored);
    EXPECT_EQ(ConnectPassword(c.given), c.password);
    // What is stored holds no password whatever the string gave.
    EXPECT_EQ(ConnectPassword(ConnectWithoutPassword(c.given)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectWithoutPasswordTest,
    ::testing::Values(
        CStripCase{"NoPasswordIsLeftAsWritten", "ODBC;Driver={SQLite3};Database=a b.db",
                   "ODBC;Driver={SQLite3};Database=a b.db", ""},
        CStripCase{"PwdInTheMiddle", "ODBC;DSN=club;UID=ja1abc;PWD=secret;Port=5432;",
                   "ODBC;DSN=club;UID=ja1abc;Port=5432;", "secret"},
        CStripCase{"PasswordInAnyCaseWithoutPrefix", "DSN=club;pAsSwOrD=s3;", "ODBC;DSN=club;",
                   "s3"},
        CStripCase{"BracedPasswordWithSemicolonAndBrace", "ODBC;DSN=x;Pwd={a;b}}c};UID=u;",
                   "ODBC;DSN=x;UID=u;", "a;b}c"},
        CStripCase{"EveryPasswordKeyGoes", "ODBC;PWD=one;DSN=x;Password=two;", "ODBC;DSN=x;",
                   "one"},
        CStripCase{"AnEmptyPassword", "ODBC;DSN=x;PWD=;", "ODBC;DSN=x;", ""},
        CStripCase{"AKeyThatOnlyStartsLikeOne", "ODBC;DSN=x;PWDX=1;Passwords=2;",
                   "ODBC;DSN=x;PWDX=1;Passwords=2;", ""},
        CStripCase{"ACompletedPostgresString",
                   "ODBC;DRIVER={PostgreSQL Unicode};DATABASE=korvane;SERVER=127.0.0.1;"
                   "PORT=5432;UID=korvane;PWD=p%2541%3b%7dx;SSLmode=disable;",
                   "ODBC;DRIVER={PostgreSQL Unicode};DATABASE=korvane;SERVER=127.0.0.1;"
                   "PORT=5432;UID=korvane;SSLmode=disable;",
                   "p%2541%3b%7dx"}),
    [](const ::testing::TestParamInfo<CStripCase>& param) {
        return std::string(param.param.name);
    });

TEST(ConnectWithPassword, PutsTheTypedPasswordBackInBracesInPlaceOfAnyOther) {
    struct Case {
        const char* connect;
        const char* password;
        const char* connecting;
    } cases[] = {
        {"ODBC;DSN=club;UID=u;", "secret", "ODBC;DSN=club;UID=u;PWD={secret};"},
        {"ODBC;DSN=club", "a%41", "ODBC;DSN=club;PWD={a%41};"},
        {"ODBC;DSN=club;Password=old;UID=u;", "n;e}w", "ODBC;DSN=club;UID=u;PWD={n;e}}w};"},
        {"", "x", "ODBC;PWD={x};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        const std::string connecting = ConnectWithPassword(c.connect, c.password);
        EXPECT_EQ(connecting, c.connecting);
        // The driver reads back exactly what was typed.
        EXPECT_EQ(ConnectPassword(connecting), c.password);
        EXPECT_EQ(CConnectString::Parse(connecting).Get("PWD"), c.password);
    }
}

TEST(NeedsPassword, TellsAMissingOrWrongPasswordFromOtherFailures) {
    struct Case {
        const char* state;
        const char* message;
        bool needs;
    } cases[] = {
        {"08001",
         "connection to server at \"127.0.0.1\", port 5432 failed: fe_sendauth: no "
         "password supplied\n",
         true},
        {"08001",
         "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password "
         "authentication failed for user \"korvane\"\n",
         true},
        {"28000", "[Microsoft][ODBC Driver 18 for SQL Server]Login failed for user 'sa'.", true},
        {"28P01", "FATAL: invalid password", true},
        {"08001", "connection to server at \"127.0.0.1\", port 5432 failed: Connection refused",
         false},
        {"IM002", "[unixODBC][Driver Manager]Data source name not found, password", false},
        {"HY000", "database is locked", false},
        {"", "password authentication failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(NeedsPassword(CDBException(DB_ERROR_ENGINE_FAILURE, c.message, c.state)),
                  c.needs);
    }
}

TEST(HidePassword, MasksEveryOccurrenceAndNothingElse) {
    EXPECT_EQ(HidePassword("login PWD=abc;x abc", "abc"), "login PWD=****;x ****");
    EXPECT_EQ(HidePassword("aaaa", "aa"), "********");
    EXPECT_EQ(HidePassword("no secret here", "zz"), "no secret here");
    EXPECT_EQ(HidePassword("text", ""), "text");
}

}  // namespace
