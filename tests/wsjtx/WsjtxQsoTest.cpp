#include <gtest/gtest.h>

#include "import/AdifQso.h"
#include "support/WsjtxWriter.h"
#include "wsjtx/WsjtxQso.h"

namespace {

CQsoRecord FromQsoLogged(const CWsjtxTestQso& test, ModeSpelling spelling) {
    const CWsjtxRead read = WsjtxReadMessage(WsjtxQsoLogged(test));
    EXPECT_TRUE(read.message) << read.refusal;
    CQsoRecord qso;
    if (!read.message) return qso;
    const CAdifImported taken = AdifToQso(
        WsjtxQsoRecord(std::get<CWsjtxQsoLogged>(read.message->body)), "WSJT-X", qso, spelling);
    EXPECT_TRUE(taken.Taken()) << taken.refusal;
    return qso;
}

CQsoRecord FromLoggedAdif(const CWsjtxTestQso& test, ModeSpelling spelling) {
    const CWsjtxRead read = WsjtxReadMessage(WsjtxLoggedAdif(test));
    CQsoRecord qso;
    CAdifRecord record;
    std::string refusal;
    EXPECT_TRUE(read.message &&
                WsjtxAdifRecord(std::get<CWsjtxLoggedAdif>(read.message->body), record, refusal))
        << refusal;
    EXPECT_TRUE(AdifToQso(record, "WSJT-X", qso, spelling).Taken());
    return qso;
}

}  // namespace

TEST(WsjtxQso, BothMessagesOfOneQsoBecomeTheSameRowButForTheJapaneseTexts) {
    CWsjtxTestQso test;
    test.name = "太郎";
    test.comments = "初 QSO";
    test.hour = 20;  // the next day in Japan
    const CQsoRecord logged = FromQsoLogged(test, ModeSpelling::designator);
    EXPECT_EQ(logged.CALL, "JA1XYZ");
    EXPECT_EQ(logged.DATE, COrvDateTime(2024, 5, 2, 5, 30, 15));
    EXPECT_EQ(logged.FREQ, "14.0755");
    EXPECT_EQ(logged.MODE, "FT8");
    EXPECT_EQ(logged.HIS, "-10");
    EXPECT_EQ(logged.MY, "-12");
    EXPECT_EQ(logged.GL, "PM95");
    EXPECT_EQ(logged.NAME, "太郎");
    EXPECT_EQ(logged.REM1, "初 QSO");

    const CQsoRecord adif = FromLoggedAdif(test, ModeSpelling::designator);
    EXPECT_EQ(adif.NAME, "??");
    EXPECT_EQ(adif.REM1, "? QSO");
    CQsoRecord same = adif;
    same.NAME = logged.NAME;
    same.REM1 = logged.REM1;
    EXPECT_TRUE(same.SameData(logged));
}

TEST(WsjtxQso, TheModeIsSpeltAsTheLogSpellsIt) {
    const struct {
        const char* mode;
        ModeSpelling spelling;
        const char* logged;
    } cases[] = {
        {"FT4", ModeSpelling::designator, "FT4"},
        {"FT8", ModeSpelling::adif, "FT8"},
        {"CW", ModeSpelling::designator, "A1"},
        {"CW", ModeSpelling::adif, "CW"},
    };
    for (const auto& c : cases) {
        CWsjtxTestQso test;
        test.mode = c.mode;
        EXPECT_EQ(FromQsoLogged(test, c.spelling).MODE, c.logged) << c.mode;
        EXPECT_EQ(FromLoggedAdif(test, c.spelling).MODE, c.logged) << c.mode;
    }
}

TEST(WsjtxQso, OneQsoIsTheSameCallBandAndModeWithinAMinute) {
    CQsoRecord a;
    a.CALL = "JA1XYZ";
    a.FREQ = "14.0755";
    a.MODE = "A1";
    a.DATE = COrvDateTime(2024, 5, 1, 19, 30, 15);
    const auto changed = [&a](auto change) {
        CQsoRecord b = a;
        change(b);
        return WsjtxSameQso(a, b);
    };
    EXPECT_TRUE(changed([](CQsoRecord&) {}));
    EXPECT_TRUE(changed([](CQsoRecord& b) { b.DATE = COrvDateTime(2024, 5, 1, 19, 31, 15); }));
    EXPECT_TRUE(changed([](CQsoRecord& b) { b.MODE = "CW"; }));
    EXPECT_TRUE(changed([](CQsoRecord& b) { b.FREQ = "14.074"; }));
    EXPECT_TRUE(changed([](CQsoRecord& b) { b.CALL = "ja1xyz"; }));
    EXPECT_FALSE(changed([](CQsoRecord& b) { b.DATE = COrvDateTime(2024, 5, 1, 19, 31, 17); }));
    EXPECT_FALSE(changed([](CQsoRecord& b) { b.FREQ = "7.074"; }));
    EXPECT_FALSE(changed([](CQsoRecord& b) { b.MODE = "FT8"; }));
    EXPECT_FALSE(changed([](CQsoRecord& b) { b.CALL = "JA1XYY"; }));
    EXPECT_FALSE(changed([](CQsoRecord& b) { b.PTBL = "1"; }));
}
