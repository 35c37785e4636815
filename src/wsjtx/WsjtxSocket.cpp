#include "wsjtx/WsjtxSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/OrvString.h"
#include "wsjtx/WsjtxMessage.h"

namespace {

bool ParseIpv4(const std::string& text, in_addr& address) {
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

class CUdpSocket final : public IWsjtxSocket {
public:
    CUdpSocket() {
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
    }
    ~CUdpSocket() override {
        if (m_fd >= 0) close(m_fd);
        for (const int fd : m_wake)
            if (fd >= 0) close(fd);
    }

    OpenResult Open(const CWsjtxEndpoint& endpoint, std::string& failure) override {
        in_addr address{};
        in_addr group{};
        const bool multicast = !endpoint.multicastGroup.empty();
        if (!ParseIpv4(endpoint.address, address) ||
            (multicast && !ParseIpv4(endpoint.multicastGroup, group)) || endpoint.port < 1 ||
            endpoint.port > 65535 || m_wake[0] < 0) {
            failure = "WSJT-X の受信ｱﾄﾞﾚｽまたはﾎﾟｰﾄが不正です。";
            return OpenResult::failed;
        }
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            failure = OrvFormat("WSJT-X の受信を開始できません: %s", std::strerror(errno));
            return OpenResult::failed;
        }
        const int on = 1;
        if (multicast) {
            // A group is shared: every logger of the station hears each datagram.
            setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        }
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(static_cast<std::uint16_t>(endpoint.port));
        bound.sin_addr = multicast ? group : address;
        if (bind(m_fd, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
            const int error = errno;
            close(m_fd);
            m_fd = -1;
            if (error == EADDRINUSE) return OpenResult::portInUse;
            failure = OrvFormat("WSJT-X の受信を開始できません (%s:%i): %s", endpoint.address,
                                endpoint.port, std::strerror(error));
            return OpenResult::failed;
        }
        if (multicast) {
            ip_mreq membership{};
            membership.imr_multiaddr = group;
            membership.imr_interface = address;
            if (setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) !=
                0) {
                const int error = errno;
                close(m_fd);
                m_fd = -1;
                failure = OrvFormat("ﾏﾙﾁｷｬｽﾄ ｸﾞﾙｰﾌﾟ %s に参加できません: %s",
                                    endpoint.multicastGroup, std::strerror(error));
                return OpenResult::failed;
            }
        }
        return OpenResult::opened;
    }

    ReceiveResult Receive(std::vector<std::uint8_t>& datagram, CWsjtxPeer& from,
                          bool& truncated) override {
        if (m_fd < 0) return ReceiveResult::failed;
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return ReceiveResult::failed;
            }
            if (fds[1].revents != 0) {
                char drained[16];
                while (read(m_wake[0], drained, sizeof drained) > 0) {
                }
                return ReceiveResult::woken;
            }
            if ((fds[0].revents & POLLIN) == 0) {
                if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return ReceiveResult::failed;
                continue;
            }
            datagram.resize(kWsjtxLargestDatagram + 1);
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            const ssize_t got = recvfrom(m_fd, datagram.data(), datagram.size(), MSG_TRUNC,
                                         reinterpret_cast<sockaddr*>(&sender), &length);
            if (got < 0) {
                // An ICMP error of an earlier answer, or a signal: not the socket's end.
                if (errno == EINTR || errno == ECONNREFUSED || errno == EAGAIN) continue;
                return ReceiveResult::failed;
            }
            truncated = static_cast<std::size_t>(got) > datagram.size();
            datagram.resize(std::min(static_cast<std::size_t>(got), datagram.size()));
            from.address = ntohl(sender.sin_addr.s_addr);
            from.port = ntohs(sender.sin_port);
            return ReceiveResult::datagram;
        }
    }

    void SendTo(std::span<const std::uint8_t> datagram, const CWsjtxPeer& to) override {
        if (m_fd < 0) return;
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(to.port);
        peer.sin_addr.s_addr = htonl(to.address);
        // An answer that does not go is not the listener's failure: the sender speaks schema 2.
        (void)sendto(m_fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    }

    void Wake() override {
        const char byte = 1;
        (void)write(m_wake[1], &byte, 1);
    }

private:
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
};

}  // namespace

std::unique_ptr<IWsjtxSocket> MakeWsjtxUdpSocket() { return std::make_unique<CUdpSocket>(); }

bool WsjtxIsIpv4Address(const std::string& text) {
    in_addr address{};
    return ParseIpv4(text, address);
}

bool WsjtxIsMulticastGroup(const std::string& text) {
    in_addr address{};
    return ParseIpv4(text, address) && (ntohl(address.s_addr) >> 28) == 0xe;
}
