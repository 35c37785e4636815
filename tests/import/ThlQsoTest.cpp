/*
 * Fills a CQsoRecord through SetFromThl from a hand-built record and its three texts, then checks
 * the columns. The number comes from the argument, fields such as call sign, date and reports from
 * CThlRecord, and QTH and the remarks from CThlTexts; position and modified are left as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ThlQso.h"
#include "support/ThlFiles.h"
#include "util/OrvDateTime.h"
#include "util/OrvText.h"

namespace {

using thl_test::CRecordBytes;

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(SetFromThl, FillsEveryColumnOfTheQso) {
    CRecordBytes r;
    r.Call("JA1ABC").Portable("2").Code("1001").Locator("PM95").Mode("A3J");
    r.Name("\x8E\x52\x93\x63").Qsl("J", "*", " ");  // 山田
    // The three low bytes make 0x0111A2 = 70050 and 0x81 puts the point at position 1, giving 7.05
    // padded to seven characters.
    r.Freq({0xA2, 0x11, 0x01, 0x81}).Date(0x81, 5, 3, 10, 20);
    r.Report(50, 59, ' ').Report(52, 57, '9');
    // The blanks around the second remark are kept, while the single blank passed to Qsl for RCV
    // is trimmed to an empty column.
    const auto entry = Bytes(thl_test::TextEntry("\x93\x8C\x8B\x9E", "rem one", " rem two "));
    CQsoRecord qso;
    qso.position = 7;
    qso.modified = 1;
    SetFromThl(qso, 121, CThlRecord(r.bytes), CThlTexts(entry));

    CQsoRecord expected;
    expected.NO = 121;
    expected.CALL = "JA1ABC";
    expected.PTBL = "2";
    expected.DATE = COrvDateTime(2001, 5, 3, 10, 20, 0);
    expected.HIS = "59";  // offset 50
    expected.MY = "579";  // offset 52
    expected.FREQ = "7.05   ";
    expected.MODE = "A3J";
    expected.GL = "PM95";
    expected.CODE = "1001";
    expected.NAME = "山田";
    expected.QTH = "東京";
    expected.QSL = "J";
    expected.SEND = "*";
    expected.RCV = "";
    expected.REM1 = "rem one";
    expected.REM2 = " rem two ";
    EXPECT_TRUE(qso.SameData(expected));
    EXPECT_EQ(qso.HIS, "59");
    EXPECT_EQ(qso.MY, "579");
    EXPECT_EQ(qso.FREQ, "7.05   ");
    EXPECT_EQ(qso.REM2, " rem two ");
    // Not a column: left alone.
    EXPECT_EQ(qso.position, 7);
    EXPECT_EQ(qso.modified, 1);
}

TEST(SetFromThl, ImpossibleDateBytesGiveAnInvalidDate) {
    CRecordBytes r;
    r.Date(0x81, 13, 1, 0, 0);
    CQsoRecord qso;
    SetFromThl(qso, 1, CThlRecord(r.bytes), CThlTexts());
    EXPECT_EQ(qso.DATE.GetStatus(), COrvDateTime::invalid);
}

TEST(SetFromThl, UtcTimeIsStoredInJapanTime) {
    CRecordBytes r;
    // 22:05 plus nine hours is 07:05 on the next day, here also in the next month.
    r.Date(0x8F, 8, 31, 22, 0x80 | 5);  // 2015-08-31 22:05 UTC
    CQsoRecord qso;
    SetFromThl(qso, 1, CThlRecord(r.bytes), CThlTexts());
    EXPECT_EQ(qso.DATE, COrvDateTime(2015, 9, 1, 7, 5, 0));
}

// A length byte can say 255 at most, and read as a signed char it would be -1. The first text has
// 127 * 2 + 1 = 255 bytes; converting back to CP932 shows that none was lost.
TEST(SetFromThl, LongestTextsArriveWhole) {
    // 255 bytes each: double-byte characters with one half-width katakana, all half-width
    // katakana (three UTF-8 bytes each), and ASCII.
    std::string qth;
    for (int i = 0; i < 127; ++i) qth += "\x93\x8C";  // 東
    qth += "\xB1";                                    // ｱ
    const std::string rem1(255, '\xB2');              // ｲ
    const std::string rem2(255, 'Z');
    const auto entry = Bytes(thl_test::TextEntry(qth, rem1, rem2));
    CQsoRecord qso;
    SetFromThl(qso, 1, CThlRecord(CRecordBytes().bytes), CThlTexts(entry));
    EXPECT_EQ(OrvUtf8ToCp932(qso.QTH), qth);
    EXPECT_EQ(OrvUtf8ToCp932(qso.REM1), rem1);
    EXPECT_EQ(qso.REM2, rem2);
}

}  // namespace
