#include "wsjtx/WsjtxListener.h"

#include <algorithm>
#include <vector>

#include "OrvVersionInfo.h"

CWsjtxListener::CWsjtxListener(std::unique_ptr<IWsjtxSocket> socket, Post post, OnMessage onMessage)
    : m_socket(std::move(socket)),
      m_post(std::move(post)),
      m_onMessage(std::make_shared<OnMessage>(std::move(onMessage))) {}

CWsjtxListener::~CWsjtxListener() { Stop(); }

IWsjtxSocket::OpenResult CWsjtxListener::Start(const CWsjtxEndpoint& endpoint,
                                               std::string& failure) {
    Stop();
    const IWsjtxSocket::OpenResult result = m_socket->Open(endpoint, failure);
    if (result != IWsjtxSocket::OpenResult::opened) return result;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return result;
}

void CWsjtxListener::Stop() {
    if (m_thread.joinable()) {
        m_stop = true;
        m_socket->Wake();
        m_thread.join();
    }
    // What the thread posted and the GUI thread has not run yet finds nothing to call.
    if (m_onMessage && *m_onMessage) m_onMessage = std::make_shared<OnMessage>(*m_onMessage);
}

void CWsjtxListener::Run() {
    std::vector<std::uint8_t> datagram;
    const std::weak_ptr<OnMessage> target = m_onMessage;
    while (!m_stop) {
        CWsjtxPeer from;
        bool truncated = false;
        const IWsjtxSocket::ReceiveResult got = m_socket->Receive(datagram, from, truncated);
        if (got != IWsjtxSocket::ReceiveResult::datagram) {
            // A socket that failed has nothing more to give: the thread ends, and Stop finds it
            // ended.
            if (got == IWsjtxSocket::ReceiveResult::failed) break;
            continue;
        }
        if (truncated) {
            ++m_refused;
            continue;
        }
        CWsjtxRead read = WsjtxReadMessage(datagram);
        if (!read.message) {
            ++(read.unknownType ? m_ignored : m_refused);
            continue;
        }
        if (const auto* beat = std::get_if<CWsjtxHeartbeat>(&read.message->body)) {
            const std::uint32_t schema =
                std::min(kWsjtxListenerSchema, std::max<std::uint32_t>(beat->maximumSchema, 2));
            m_socket->SendTo(WsjtxHeartbeatReply(kId, schema, KORVANE_PRODUCT_VERSION_STRING),
                             from);
        }
        m_post([target, message = std::move(*read.message)] {
            if (const std::shared_ptr<OnMessage> call = target.lock(); call && *call)
                (*call)(message);
        });
    }
}
