#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "support/WsjtxWriter.h"
#include "wsjtx/WsjtxListener.h"
#include "wsjtx/WsjtxSettings.h"

namespace {

using namespace std::chrono_literals;

// The network as the test gives it: datagrams it queues, answers it keeps.
class CQueuedSocket final : public IWsjtxSocket {
public:
    struct CShared {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<CWsjtxBytes> incoming;
        std::vector<CWsjtxBytes> answers;
        bool woken = false;
        bool failNext = false;
    };
    explicit CQueuedSocket(std::shared_ptr<CShared> shared) : m_shared(std::move(shared)) {}

    OpenResult Open(const CWsjtxEndpoint&, std::string&) override { return OpenResult::opened; }
    ReceiveResult Receive(std::vector<std::uint8_t>& datagram, CWsjtxPeer& from,
                          bool& truncated) override {
        std::unique_lock lock(m_shared->lock);
        m_shared->changed.wait(lock, [this] {
            return m_shared->woken || m_shared->failNext || !m_shared->incoming.empty();
        });
        if (m_shared->woken) {
            m_shared->woken = false;
            return ReceiveResult::woken;
        }
        if (m_shared->failNext) return ReceiveResult::failed;
        datagram = std::move(m_shared->incoming.front());
        m_shared->incoming.pop_front();
        from = {0x7f000001, 50000};
        truncated = false;
        return ReceiveResult::datagram;
    }
    void SendTo(std::span<const std::uint8_t> datagram, const CWsjtxPeer&) override {
        const std::lock_guard lock(m_shared->lock);
        m_shared->answers.emplace_back(datagram.begin(), datagram.end());
    }
    void Wake() override {
        const std::lock_guard lock(m_shared->lock);
        m_shared->woken = true;
        m_shared->changed.notify_all();
    }

private:
    std::shared_ptr<CShared> m_shared;
};

// The GUI thread of the test: posts queue here and run when the test says.
struct CPosts {
    std::mutex lock;
    std::deque<std::function<void()>> work;
    std::thread::id postedFrom;

    CWsjtxListener::Post Poster() {
        return [this](std::function<void()> w) {
            const std::lock_guard guard(lock);
            postedFrom = std::this_thread::get_id();
            work.push_back(std::move(w));
        };
    }
    // Runs what is queued now.
    void RunQueued() {
        std::deque<std::function<void()>> now;
        {
            const std::lock_guard guard(lock);
            now.swap(work);
        }
        for (auto& w : now) w();
    }
    // Runs what comes until done() or the deadline passes.
    void RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::deque<std::function<void()>> now;
            {
                const std::lock_guard guard(lock);
                now.swap(work);
            }
            for (auto& w : now) w();
            if (now.empty()) std::this_thread::sleep_for(1ms);
        }
    }
};

class WsjtxListenerTest : public ::testing::Test {
protected:
    std::shared_ptr<CQueuedSocket::CShared> m_net = std::make_shared<CQueuedSocket::CShared>();
    CPosts m_posts;
    std::vector<CWsjtxMessage> m_messages;
    CWsjtxListener m_listener{std::make_unique<CQueuedSocket>(m_net), m_posts.Poster(),
                              [this](const CWsjtxMessage& m) { m_messages.push_back(m); }};

    void Send(CWsjtxBytes datagram) {
        const std::lock_guard lock(m_net->lock);
        m_net->incoming.push_back(std::move(datagram));
        m_net->changed.notify_all();
    }
    void Start() {
        std::string failure;
        ASSERT_EQ(m_listener.Start(CWsjtxEndpoint(), failure), IWsjtxSocket::OpenResult::opened);
    }
};

}  // namespace

TEST_F(WsjtxListenerTest, MessagesReachTheGuiThreadThroughItsPostsOnly) {
    Start();
    Send(WsjtxQsoLogged(CWsjtxTestQso()));
    Send(WsjtxStatus("JH3QRP"));
    // Nothing is called on the listening thread: only what the GUI thread runs calls back.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(m_messages.empty());
    m_posts.RunUntil([this] { return m_messages.size() == 2; });
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_NE(m_posts.postedFrom, std::this_thread::get_id());
    EXPECT_TRUE(std::holds_alternative<CWsjtxQsoLogged>(m_messages[0].body));
    EXPECT_TRUE(std::holds_alternative<CWsjtxStatus>(m_messages[1].body));
}

TEST_F(WsjtxListenerTest, AHeartbeatIsAnsweredInSchemaThree) {
    Start();
    Send(WsjtxHeartbeat(3, 2));
    m_posts.RunUntil([this] { return m_messages.size() == 1; });
    const std::lock_guard lock(m_net->lock);
    ASSERT_EQ(m_net->answers.size(), 1u);
    const CWsjtxRead answer = WsjtxReadMessage(m_net->answers[0]);
    ASSERT_TRUE(answer.message);
    EXPECT_EQ(answer.message->schema, 3u);
    EXPECT_EQ(std::get<CWsjtxHeartbeat>(answer.message->body).maximumSchema, 3u);
}

TEST_F(WsjtxListenerTest, GarbageIsCountedAndNeverHandedOver) {
    Start();
    Send({});
    Send({1, 2, 3});
    CWsjtxBytes cut = WsjtxQsoLogged(CWsjtxTestQso());
    cut.resize(30);
    Send(cut);
    Send(CWsjtxWriter(2, 2).Utf8("WSJT-X").Bytes());  // a Decode: not a logger's
    Send(WsjtxClose());
    m_posts.RunUntil([this] { return !m_messages.empty(); });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CWsjtxClose>(m_messages[0].body));
    EXPECT_EQ(m_listener.Refused(), 3);
    EXPECT_EQ(m_listener.Ignored(), 1);
}

TEST_F(WsjtxListenerTest, WhatWasPostedBeforeTheStopDoesNothingAfterIt) {
    Start();
    Send(WsjtxClose());
    {
        const auto until = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                const std::lock_guard guard(m_posts.lock);
                if (!m_posts.work.empty()) break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "nothing was posted";
            std::this_thread::sleep_for(1ms);
        }
    }
    m_listener.Stop();
    EXPECT_FALSE(m_listener.Listening());
    m_posts.RunQueued();
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(WsjtxListenerTest, ASocketThatFailsEndsTheThreadAndStopStillReturns) {
    Start();
    {
        const std::lock_guard lock(m_net->lock);
        m_net->failNext = true;
        m_net->changed.notify_all();
    }
    m_listener.Stop();
    EXPECT_FALSE(m_listener.Listening());
}

// The POSIX socket itself, on this machine's loopback.
TEST(WsjtxUdpSocket, DatagramsArriveAndTheHeartbeatIsAnsweredToItsSender) {
    CPosts posts;
    std::vector<CWsjtxMessage> messages;
    CWsjtxListener listener(MakeWsjtxUdpSocket(), posts.Poster(),
                            [&](const CWsjtxMessage& m) { messages.push_back(m); });
    CWsjtxEndpoint at;
    at.port = WsjtxFreePort();
    std::string failure;
    ASSERT_EQ(listener.Start(at, failure), IWsjtxSocket::OpenResult::opened) << failure;

    // WSJT-X's own socket, which hears the answer.
    const int wsjtx = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(wsjtx, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(at.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const CWsjtxBytes beat = WsjtxHeartbeat(3, 2);
    ASSERT_EQ(
        sendto(wsjtx, beat.data(), beat.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
        static_cast<ssize_t>(beat.size()));
    pollfd wait{wsjtx, POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 10000), 1) << "no answer to the Heartbeat";
    std::uint8_t answer[512];
    const ssize_t got = recv(wsjtx, answer, sizeof answer, 0);
    close(wsjtx);
    ASSERT_GT(got, 0);
    const CWsjtxRead read = WsjtxReadMessage(std::span(answer, static_cast<std::size_t>(got)));
    ASSERT_TRUE(read.message);
    EXPECT_EQ(read.message->schema, 3u);

    ASSERT_TRUE(WsjtxSendDatagram(WsjtxQsoLogged(CWsjtxTestQso()), at.port));
    posts.RunUntil([&] { return messages.size() == 2; });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<CWsjtxQsoLogged>(messages[1].body).dxCall, "JA1XYZ");
    const auto stopping = std::chrono::steady_clock::now();
    listener.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
}

TEST(WsjtxUdpSocket, APortAnotherProgramHoldsIsSaidSo) {
    CWsjtxEndpoint at;
    at.port = WsjtxFreePort();
    auto first = MakeWsjtxUdpSocket();
    std::string failure;
    ASSERT_EQ(first->Open(at, failure), IWsjtxSocket::OpenResult::opened) << failure;
    EXPECT_EQ(MakeWsjtxUdpSocket()->Open(at, failure), IWsjtxSocket::OpenResult::portInUse);
}

TEST(WsjtxUdpSocket, OnlyTheAddressGivenIsListenedOn) {
    CWsjtxEndpoint at;
    at.address = "127.0.0.2";
    at.port = WsjtxFreePort();
    auto socket = MakeWsjtxUdpSocket();
    std::string failure;
    ASSERT_EQ(socket->Open(at, failure), IWsjtxSocket::OpenResult::opened) << failure;
    // Bound to 127.0.0.2 alone, the same port of 127.0.0.1 is still free.
    CWsjtxEndpoint other = at;
    other.address = "127.0.0.1";
    EXPECT_EQ(MakeWsjtxUdpSocket()->Open(other, failure), IWsjtxSocket::OpenResult::opened)
        << failure;
}

TEST(WsjtxUdpSocket, ListenersOfAGroupShareItsPort) {
    CWsjtxEndpoint at;
    at.port = WsjtxFreePort();
    at.multicastGroup = "239.255.0.1";
    auto first = MakeWsjtxUdpSocket();
    std::string failure;
    if (first->Open(at, failure) != IWsjtxSocket::OpenResult::opened)
        GTEST_SKIP() << "no multicast on this machine's loopback: " << failure;
    EXPECT_EQ(MakeWsjtxUdpSocket()->Open(at, failure), IWsjtxSocket::OpenResult::opened) << failure;
}

TEST(WsjtxSettings, ValuesThatCannotBeListenedOnAreNamed) {
    CWsjtxSettings s;
    EXPECT_EQ(s.Problem(), "");
    s.endpoint.address = "localhost";
    EXPECT_NE(s.Problem(), "");
    s = CWsjtxSettings();
    s.endpoint.port = 70000;
    EXPECT_NE(s.Problem(), "");
    s = CWsjtxSettings();
    s.endpoint.multicastGroup = "192.168.1.1";
    EXPECT_NE(s.Problem(), "");
    s.endpoint.multicastGroup = "239.255.0.1";
    EXPECT_EQ(s.Problem(), "");
}
