// WSJT-X as the tests of the live logging meet it, run as a process of its own: sends the
// datagrams a real WSJT-X sends for logged QSOs to 127.0.0.1:port, and exits 0 once every
// datagram went.
//
//   korvane_wsjtx_send <port> pair            QSO Logged, then Logged ADIF of the same QSO
//   korvane_wsjtx_send <port> burst <count>   count QSOs, each both ways, as fast as it can
//   korvane_wsjtx_send <port> garbage         broken, cut and foreign datagrams, then one QSO
//
// The QSO of pair and garbage is JA1XYZ's; those of a burst are JA<n>B<i>, a minute apart.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/WsjtxWriter.h"

namespace {

CWsjtxTestQso PairQso() {
    CWsjtxTestQso qso;
    qso.name = "太郎";
    qso.comments = "初めての FT8";
    return qso;
}

bool Send(const CWsjtxBytes& datagram, int port) {
    if (WsjtxSendDatagram(datagram, port)) return true;
    std::fprintf(stderr, "sending failed\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvane_wsjtx_send <port> pair|burst <count>|garbage\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string what = argv[2];
    bool ok = Send(WsjtxHeartbeat(), port);
    if (what == "pair") {
        ok = ok && Send(WsjtxQsoLogged(PairQso()), port) && Send(WsjtxLoggedAdif(PairQso()), port);
    } else if (what == "burst" && argc > 3) {
        const int count = std::atoi(argv[3]);
        for (int i = 0; ok && i < count; ++i) {
            CWsjtxTestQso qso;
            qso.call = "JA" + std::to_string(1 + i % 9) + "B" + std::to_string(i);
            qso.hour = 10 + i / 60 % 12;
            qso.minute = i % 60;
            ok = Send(WsjtxQsoLogged(qso, 3), port) && Send(WsjtxLoggedAdif(qso, 3), port);
        }
    } else if (what == "garbage") {
        std::mt19937 random(2237);
        const CWsjtxBytes whole = WsjtxQsoLogged(PairQso());
        // Every cut of a QSO Logged inside its required fields, noise of every length up to a
        // few hundred bytes, a wrong magic, a string longer than the datagram, an empty one.
        for (std::size_t cut = 0; ok && cut + 1 < 60; ++cut)
            ok = Send(CWsjtxBytes(whole.begin(), whole.begin() + static_cast<long>(cut)), port);
        for (int n = 1; ok && n < 300; n += 7) {
            CWsjtxBytes noise(static_cast<std::size_t>(n));
            for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
            ok = Send(noise, port);
        }
        CWsjtxBytes foreign = whole;
        foreign[0] ^= 0xff;
        CWsjtxWriter tooLong(5, 2);
        tooLong.U32(0x7fffffff).Utf8("x");
        ok = ok && Send(foreign, port) && Send(tooLong.Bytes(), port) && Send({}, port) &&
             Send(CWsjtxWriter(99, 2).Utf8("WSJT-X").Bytes(), port) && Send(whole, port);
    } else {
        std::fprintf(stderr, "unknown: %s\n", what.c_str());
        return 2;
    }
    return ok ? 0 : 1;
}
