#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Where the listener listens: an IPv4 address of this machine and a port, and a multicast group
// to join on that address's interface (empty: none).
struct CWsjtxEndpoint {
    std::string address = "127.0.0.1";
    int port = 2237;
    std::string multicastGroup;
};

// Who sent a datagram, to answer it.
struct CWsjtxPeer {
    std::uint32_t address = 0;  // host order
    std::uint16_t port = 0;
};

// The UDP socket behind the listener, which tests replace.
class IWsjtxSocket {
public:
    enum class OpenResult { opened, portInUse, failed };
    enum class ReceiveResult { datagram, woken, failed };

    virtual ~IWsjtxSocket() = default;
    // Binds the endpoint; on failure, why in the operator's words.
    virtual OpenResult Open(const CWsjtxEndpoint& endpoint, std::string& failure) = 0;
    // Waits for the next datagram or for Wake. A datagram larger than the buffer comes back cut
    // to it with truncated set.
    virtual ReceiveResult Receive(std::vector<std::uint8_t>& datagram, CWsjtxPeer& from,
                                  bool& truncated) = 0;
    virtual void SendTo(std::span<const std::uint8_t> datagram, const CWsjtxPeer& to) = 0;
    // Ends a Receive waiting on another thread; callable from any thread.
    virtual void Wake() = 0;
};

// The POSIX socket: bound to the address alone (never every interface), or with a group to the
// group's address and port, shared with other listeners of the group, and a member of it on the
// interface of the address.
std::unique_ptr<IWsjtxSocket> MakeWsjtxUdpSocket();

// Whether the text is an IPv4 address in dotted form ("127.0.0.1"), and one of a multicast group
// (224.0.0.0 to 239.255.255.255).
bool WsjtxIsIpv4Address(const std::string& text);
bool WsjtxIsMulticastGroup(const std::string& text);
