#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "support/EngineConnects.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/DbEngine.h"

// A server that takes the connection and never answers (a machine that hangs, a network that
// drops the packets): the open gives up by itself, with the driver's words, instead of waiting
// for ever.

namespace {

TEST(OdbcConnectTimeoutTest, AnOpenOfAServerThatNeverAnswersGivesUpByItself) {
    if (const auto reason = PostgresThroughOdbc().unavailable()) GTEST_SKIP() << *reason;
    // Listening, and never accepting: the system completes the connection, and nothing answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string connect = "ODBC;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                                std::to_string(ntohs(address.sin_port)) +
                                ";Database=korvane;Uid=korvane;Pwd=x;";

    // What the operator is told: the cause in Japanese, then the driver's words.
    std::future<std::string> open = std::async(std::launch::async, [connect] {
        try {
            OpenDbConnection(connect);
            return std::string("opened");
        } catch (const CDBException& e) {
            return DbErrorWithCause(e);
        }
    });
    // Well past the open's own limit; should it still wait, closing the socket ends its wait,
    // and the test fails rather than hangs.
    const bool gaveUp = open.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
    ::close(silent);
    const std::string said = open.get();
    EXPECT_TRUE(gaveUp) << "the open was still waiting; it then said: " << said;
    EXPECT_EQ(said.rfind("データベースのサーバーに接続できません (サーバーが応答しないか、接続を"
                         "受け付けません)。\n",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("timeout"), std::string::npos) << said;
}

}  // namespace
