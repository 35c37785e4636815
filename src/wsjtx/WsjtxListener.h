#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "wsjtx/WsjtxMessage.h"
#include "wsjtx/WsjtxSocket.h"

// Listens for WSJT-X and its kin on a thread of its own. It reads each datagram, answers a
// Heartbeat as a listener does (so that the sender speaks the newest schema), and hands every
// message it read to the GUI thread through post, where onMessage runs; it never touches the
// document or a window itself. What it refused is counted, not handed over: a datagram from
// the network may be anything.
class CWsjtxListener {
public:
    // Hands work to the GUI thread from the listening thread (UiServices().PostToGui).
    using Post = std::function<void(std::function<void()>)>;
    using OnMessage = std::function<void(const CWsjtxMessage&)>;
    // The id and version the Heartbeat answer names.
    static constexpr const char* kId = "Korvane";

    CWsjtxListener(std::unique_ptr<IWsjtxSocket> socket, Post post, OnMessage onMessage);
    // Stops first.
    ~CWsjtxListener();
    CWsjtxListener(const CWsjtxListener&) = delete;
    CWsjtxListener& operator=(const CWsjtxListener&) = delete;

    // Binds the endpoint on the calling thread and starts listening; the result says whether
    // the port was free (failure: why not).
    IWsjtxSocket::OpenResult Start(const CWsjtxEndpoint& endpoint, std::string& failure);
    // Ends the thread and waits for it; work it posted and not yet run does nothing.
    void Stop();
    bool Listening() const { return m_thread.joinable(); }

    // Datagrams refused (broken, short, oversized, not of the protocol) and of types not read.
    long Refused() const { return m_refused.load(); }
    long Ignored() const { return m_ignored.load(); }

private:
    void Run();

    std::unique_ptr<IWsjtxSocket> m_socket;
    Post m_post;
    // Shared with the posted work, which runs only while it is set: a listener stopped or gone
    // leaves its posts nothing to call.
    std::shared_ptr<OnMessage> m_onMessage;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_refused{0};
    std::atomic<long> m_ignored{0};
};
