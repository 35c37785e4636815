#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WsjtxWriter.h"
#include "wsjtx/WsjtxMessage.h"

namespace {

CWsjtxRead Read(const CWsjtxBytes& bytes) { return WsjtxReadMessage(bytes); }

// A copy: the read it comes from is often a temporary.
template <class Body>
Body BodyOf(const CWsjtxRead& read) {
    EXPECT_TRUE(read.message.has_value()) << read.refusal;
    if (!read.message) return {};
    const Body* body = std::get_if<Body>(&read.message->body);
    EXPECT_NE(body, nullptr);
    return body ? *body : Body{};
}

std::string Utc(const CWsjtxDateTime& t) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!t.ToUtc(y, mo, d, h, mi, s)) return "invalid";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return text;
}

}  // namespace

TEST(WsjtxMessage, AQsoLoggedIsReadFieldByField) {
    CWsjtxTestQso qso;
    qso.name = "太郎";
    qso.comments = "初 QSO";
    const CWsjtxRead read = Read(WsjtxQsoLogged(qso, 3));
    ASSERT_TRUE(read.message) << read.refusal;
    EXPECT_EQ(read.message->schema, 3u);
    const auto& q = BodyOf<CWsjtxQsoLogged>(read);
    EXPECT_EQ(q.id, "WSJT-X");
    EXPECT_EQ(q.dxCall, "JA1XYZ");
    EXPECT_EQ(q.dxGrid, "PM95");
    EXPECT_EQ(q.txFrequency, 14075500u);
    EXPECT_EQ(q.mode, "FT8");
    EXPECT_EQ(q.reportSent, "-10");
    EXPECT_EQ(q.reportReceived, "-12");
    EXPECT_EQ(q.txPower, "50");
    EXPECT_EQ(q.name, "太郎");
    EXPECT_EQ(q.comments, "初 QSO");
    EXPECT_EQ(q.myCall, "JA1ABC");
    EXPECT_EQ(Utc(q.timeOn), "2024-05-01 10:30:15");
    EXPECT_EQ(Utc(q.timeOff), "2024-05-01 10:30:15");
}

TEST(WsjtxMessage, TheOtherMessagesALoggerReadsAreRead) {
    const auto& beat = BodyOf<CWsjtxHeartbeat>(Read(WsjtxHeartbeat(3)));
    EXPECT_EQ(beat.maximumSchema, 3u);
    EXPECT_EQ(beat.version, "2.6.1");
    const auto& status = BodyOf<CWsjtxStatus>(Read(WsjtxStatus("JH3QRP", 7074000, "FT8", "PM74")));
    EXPECT_EQ(status.dxCall, "JH3QRP");
    EXPECT_EQ(status.dialFrequency, 7074000u);
    EXPECT_EQ(status.dxGrid, "PM74");
    EXPECT_EQ(status.txDf, 1500u);
    EXPECT_EQ(BodyOf<CWsjtxClose>(Read(WsjtxClose("JTDX"))).id, "JTDX");
    CWsjtxTestQso qso;
    EXPECT_EQ(BodyOf<CWsjtxLoggedAdif>(Read(WsjtxLoggedAdif(qso))).adif, WsjtxAdifOf(qso));
}

TEST(WsjtxMessage, ATimeIsTakenInItsOwnZone) {
    struct Case {
        std::uint8_t spec;
        std::int32_t offset;
        int hour;
        const char* utc;
    } cases[] = {
        {1, 0, 10, "2024-05-01 10:00:00"},
        // Japan, nine hours east, whether said as an offset or as the local time.
        {2, 9 * 3600, 8, "2024-04-30 23:00:00"},
        {0, 0, 8, "2024-04-30 23:00:00"},
        {2, -5 * 3600, 22, "2024-05-02 03:00:00"},
    };
    for (const Case& c : cases) {
        CWsjtxWriter w(5, 2);
        w.Utf8("WSJT-X").DateTime(2024, 5, 1, c.hour, 0, 0, c.spec, c.offset);
        for (int i = 0; i < 2; ++i) w.Utf8("");
        w.U64(7074000);
        for (int i = 0; i < 6; ++i) w.Utf8("");
        EXPECT_EQ(Utc(BodyOf<CWsjtxQsoLogged>(Read(w.Bytes())).timeOff), c.utc) << int(c.spec);
    }
}

TEST(WsjtxMessage, AnOlderSendersShorterMessagesAreWhole) {
    // QSO Logged before time on was added: time on is time off.
    CWsjtxWriter w(5, 2);
    w.Utf8("WSJT-X").DateTime(2024, 5, 1, 10, 30, 0).Utf8("JA1XYZ").Utf8("PM95").U64(7074000);
    for (int i = 0; i < 6; ++i) w.Utf8("x");
    const auto& q = BodyOf<CWsjtxQsoLogged>(Read(w.Bytes()));
    EXPECT_EQ(Utc(q.timeOn), "2024-05-01 10:30:00");
    EXPECT_EQ(q.myCall, "");
}

TEST(WsjtxMessage, ANullTextIsEmpty) {
    CWsjtxWriter w(12, 2);
    w.Utf8("WSJT-X").NullUtf8();
    EXPECT_EQ(BodyOf<CWsjtxLoggedAdif>(Read(w.Bytes())).adif, "");
}

TEST(WsjtxMessage, EveryCutOfAMessageIsRefusedOrReadAsAnOlderOne) {
    const CWsjtxBytes whole = WsjtxQsoLogged(CWsjtxTestQso(), 2);
    int refused = 0;
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const CWsjtxRead read = Read(CWsjtxBytes(whole.begin(), whole.begin() + long(cut)));
        if (!read.message) {
            ++refused;
            EXPECT_FALSE(read.refusal.empty());
            continue;
        }
        // Only at the end of a field after the name, as an older WSJT-X ends it.
        EXPECT_EQ(BodyOf<CWsjtxQsoLogged>(read).dxCall, "JA1XYZ") << cut;
    }
    EXPECT_GT(refused, static_cast<int>(whole.size()) - 10);
}

TEST(WsjtxMessage, WhatIsNotTheProtocolIsRefused) {
    CWsjtxBytes foreign = WsjtxClose();
    foreign[3] ^= 1;
    CWsjtxWriter schema0(6, 0);
    schema0.Utf8("WSJT-X");
    CWsjtxWriter schema4(6, 4);
    schema4.Utf8("WSJT-X");
    CWsjtxWriter tooLong(12, 2);
    tooLong.Utf8("WSJT-X").U32(0xfffffff0u).Utf8("<call:4>JA1X<eor>");
    CWsjtxWriter zone(5, 2);
    zone.Utf8("WSJT-X").DateTime(2024, 5, 1, 10, 0, 0, 3);
    CWsjtxWriter noDate(5, 2);
    noDate.Utf8("WSJT-X").U64(0x8000000000000000ull).U32(0xffffffffu).U8(1);
    const struct {
        const char* name;
        CWsjtxBytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"a wrong magic", foreign},
        {"schema 0", schema0.Bytes()},
        {"schema 4", schema4.Bytes()},
        {"a text longer than the datagram", tooLong.Bytes()},
        {"a time in a named zone", zone.Bytes()},
        {"a datagram larger than UDP holds", CWsjtxBytes(kWsjtxLargestDatagram + 1, 0)},
    };
    for (const auto& c : cases) {
        const CWsjtxRead read = Read(c.bytes);
        EXPECT_FALSE(read.message) << c.name;
        EXPECT_FALSE(read.refusal.empty()) << c.name;
        EXPECT_FALSE(read.unknownType) << c.name;
    }
    // A null date is read, but names no instant.
    const CWsjtxRead dateless = Read(noDate.Bytes());
    EXPECT_FALSE(dateless.message &&
                 std::get<CWsjtxQsoLogged>(dateless.message->body).timeOff.valid);
}

TEST(WsjtxMessage, TypesALoggerDoesNotReadAreIgnored) {
    for (const std::uint32_t type : {2u, 3u, 4u, 7u, 10u, 11u, 13u, 99u}) {
        CWsjtxWriter w(type, 2);
        w.Utf8("WSJT-X");
        const CWsjtxRead read = Read(w.Bytes());
        EXPECT_FALSE(read.message) << type;
        EXPECT_TRUE(read.unknownType) << type;
    }
}

TEST(WsjtxMessage, TheHeartbeatAnswerSaysSchemaThree) {
    const CWsjtxRead read = Read(WsjtxHeartbeatReply("Korvane", 3, "0.911"));
    const auto& beat = BodyOf<CWsjtxHeartbeat>(read);
    ASSERT_TRUE(read.message);
    EXPECT_EQ(read.message->schema, 3u);
    EXPECT_EQ(beat.id, "Korvane");
    EXPECT_EQ(beat.maximumSchema, 3u);
    EXPECT_EQ(beat.version, "0.911");
}

TEST(WsjtxMessage, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const struct {
        const char* name;
        std::string bytes;
        std::string read;
    } cases[] = {
        {"whole UTF-8", "初 QSO", "初 QSO"},
        {"a lead byte cut off", "初\xe3\x81 QSO", "初\xef\xbf\xbd\xef\xbf\xbd QSO"},
        {"a lone continuation",
         "\x81"
         "A",
         "\xef\xbf\xbd"
         "A"},
        {"an overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"a surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"CP932", "\x93\xfa\x96\x7b", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x7b"},
    };
    for (const auto& c : cases) {
        CWsjtxTestQso qso;
        qso.comments = c.bytes;
        EXPECT_EQ(BodyOf<CWsjtxQsoLogged>(Read(WsjtxQsoLogged(qso))).comments, c.read) << c.name;
    }
}
