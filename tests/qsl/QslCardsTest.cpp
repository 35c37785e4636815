#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qsl/QslCards.h"
#include "store/KorvaneSet.h"
#include "support/FaultyEngine.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "util/OrvProfile.h"

namespace {

constexpr const char* kTable = "JA1ABC";

CQsoRecord Qso(std::int32_t number, const char* call, const COrvDateTime& jst,
               const char* ptbl = "") {
    CQsoRecord r;
    r.NO = number;
    r.CALL = call;
    r.PTBL = ptbl;
    r.DATE = jst;
    r.FREQ = "7.010";
    r.MODE = "A1";
    r.HIS = "599";
    r.QSL = "J";
    return r;
}

std::vector<std::string> Described(const std::vector<CQslCard>& cards) {
    std::vector<std::string> out;
    for (const CQslCard& card : cards) {
        std::string text = card.call + (card.domestic ? "" : " (DX)") + ":";
        for (const CQsoRecord& q : card.qsos) text += " " + std::to_string(q.NO);
        out.push_back(text);
    }
    return out;
}

TEST(QslCards, oneStationsQsosGoOnOneCardInTimeOrderAndTheStationsInTheBureausOrder) {
    std::vector<CQsoRecord> qsos = {
        Qso(1, "W1AW", COrvDateTime(2024, 6, 1, 9, 0)),
        Qso(2, "JA2BBB", COrvDateTime(2024, 6, 3, 9, 0)),
        Qso(3, "JA1AAA", COrvDateTime(2024, 6, 2, 9, 0)),
        Qso(4, "JA2BBB", COrvDateTime(2024, 6, 1, 9, 0)),
        Qso(5, "JA1AAA", COrvDateTime(2024, 6, 1, 9, 0), "3"),
        Qso(6, "JA0CCC", COrvDateTime(2024, 6, 1, 9, 0)),
    };
    EXPECT_EQ(Described(QslMakeCards(qsos, CQslBureauOrder(), kQslQsosPerCard)),
              (std::vector<std::string>{"JA1AAA: 3", "JA1AAA/3: 5", "JA2BBB: 4 2", "JA0CCC: 6",
                                        "W1AW (DX): 1"}));
    // More QSOs than a card holds go on a second card of the station.
    EXPECT_EQ(Described(QslMakeCards(qsos, CQslBureauOrder(), 1)),
              (std::vector<std::string>{"JA1AAA: 3", "JA1AAA/3: 5", "JA2BBB: 4", "JA2BBB: 2",
                                        "JA0CCC: 6", "W1AW (DX): 1"}));
}

TEST(QslCards, aLineHasTheJapaneseTimeForJapanAndUtcForAForeignStation) {
    CQsoRecord qso = Qso(1, "W1AW", COrvDateTime(2024, 6, 1, 3, 30));
    qso.RCV = "*";
    const CQslLine dx = QslLineOf(qso, false);
    EXPECT_EQ(dx.date + " " + dx.time, "2024-05-31 18:30");
    EXPECT_EQ(dx.qsl, "TNX");
    const CQslLine ja = QslLineOf(Qso(1, "JA1AAA", COrvDateTime(2024, 6, 1, 3, 30)), true);
    EXPECT_EQ(
        ja.date + " " + ja.time + " " + ja.mhz + " " + ja.mode + " " + ja.report + " " + ja.qsl,
        "2024-06-01 03:30 7.010 A1 599 PSE");
}

TEST(QslCards, labelsFillASheetRowByRowWithinItsMargins) {
    CQslLabelSheet sheet;
    sheet.rows = 2;
    sheet.columns = 2;
    sheet.top = 200;
    sheet.left = 100;
    sheet.bottom = 0;
    sheet.right = 0;
    std::vector<CQsoRecord> qsos;
    for (int i = 0; i < 5; ++i)
        qsos.push_back(Qso(i + 1, ("JA1A" + std::string(1, static_cast<char>('A' + i))).c_str(),
                           COrvDateTime(2024, 6, 1, 9, i)));
    const std::vector<CQslPage> pages =
        QslLayOut(QslMakeCards(qsos, CQslBureauOrder(), 4), QslPrintKind::labels, sheet, "JA1ABC");
    ASSERT_EQ(pages.size(), 2u);
    // The call of each label at its top left, 2 mm inside: columns of 100 mm, rows of 138.5 mm.
    std::vector<std::string> calls;
    for (const CQslPage& page : pages)
        for (const CQslText& text : page.texts)
            if (text.bold)
                calls.push_back(text.text + "@" + std::to_string(static_cast<int>(text.x)) + "," +
                                std::to_string(static_cast<int>(text.y * 10)));
    EXPECT_EQ(calls, (std::vector<std::string>{"JA1AA@12,220", "JA1AB@112,220", "JA1AC@12,1605",
                                               "JA1AD@112,1605", "JA1AE@12,220"}));
}

TEST(QslCards, theLabelSheetIsKeptAndHeldToWhatA4Holds) {
    CTempDir dir;
    COrvProfile profile(dir.File("Korvane.ini"));
    CQslLabelSheet sheet;
    sheet.rows = 8;
    sheet.columns = 3;
    sheet.top = 125;
    sheet.Save(profile);
    const CQslLabelSheet read = CQslLabelSheet::Load(COrvProfile(dir.File("Korvane.ini")));
    EXPECT_EQ(read.rows, 8);
    EXPECT_EQ(read.columns, 3);
    EXPECT_EQ(read.top, 125);
    CQslLabelSheet wild;
    wild.rows = 99;
    wild.columns = -1;
    wild.top = 900;
    EXPECT_EQ(wild.Held().rows, 20);
    EXPECT_EQ(wild.Held().columns, 1);
    // At most 50 mm, and twenty rows of 14 mm leave 17 mm.
    EXPECT_EQ(wild.Held().top, 170);
    wild.rows = 2;
    EXPECT_EQ(wild.Held().top, 500);
    wild.rows = 20;
    // Six labels of 20 mm leave 90 mm of the width, twenty of 14 mm 17 mm of the height: the
    // right and bottom margins give way first.
    wild.columns = 6;
    wild.left = wild.right = wild.top = wild.bottom = 500;
    const CQslLabelSheet held = wild.Held();
    EXPECT_EQ(held.left, 500);
    EXPECT_EQ(held.right, 400);
    EXPECT_EQ(held.top, 170);
    EXPECT_EQ(held.bottom, 0);
}

class QslStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
        db.ExecuteSQL(
            "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [QSL], [SEND], [REM1], [REM2]) VALUES "
            "(1, 'JA1AAA', '2024-06-01 09:00:00', 'J', NULL, 'ﾘｸﾞ', NULL), "
            "(2, 'JA2BBB', '2024-06-02 09:00:00', 'J', '*', NULL, NULL), "
            "(3, 'JA3CCC', '2024-06-03 09:00:00', 'N', NULL, NULL, NULL), "
            "(4, 'W1AW', '2024-06-04 09:00:00', 'J', ' ', NULL, 'x'), "
            "(5, 'JA5EEE', '2024-06-05 09:00:00', 'J', '', NULL, NULL)");
    }
    std::vector<std::string> Stored() {
        CKorvaneSet all(&db);
        all.m_strSort = "[NO]";
        all.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kTable),
                 CRecordset::readOnly);
        std::vector<std::string> rows;
        for (; !all.IsEOF(); all.MoveNext())
            rows.push_back(std::to_string(all.m_record.NO) + " " + all.m_record.SEND + "|" +
                           all.m_record.REM1 + "|" + all.m_record.REM2);
        return rows;
    }
    CTempDir dir;
    CDatabase db;
};

TEST_F(QslStoreTest, theQsosToSendSayJAndHaveNoSentMark) {
    std::vector<std::int32_t> numbers;
    for (const CQsoRecord& q : QslQsosToSend(db, kTable)) numbers.push_back(q.NO);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 4, 5}));
}

TEST_F(QslStoreTest, markingSentWritesTheDateWhereChosenBehindWhatTheRemarkHolds) {
    EXPECT_EQ(QslMarkSent(db, kTable, {1, 2, 4}, QslSentDate::rem1, "2024/07/01"), 2);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1 *|ﾘｸﾞ 2024/07/01|", "2 *||", "3 ||",
                                                  "4 *|2024/07/01|x", "5 ||"}));
    EXPECT_EQ(QslMarkSent(db, kTable, {5}, QslSentDate::none, "2024/07/02"), 1);
    EXPECT_EQ(Stored().back(), "5 *||");
}

TEST(QslMarkSentFailure, aFailingStatementLeavesEveryQsoAsItWas) {
    CFaultyEngine engine;
    CTempDir dir;
    CDatabase db;
    db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
    db.ExecuteSQL(
        "INSERT INTO [JA1ABC] ([NO], [CALL], [QSL]) VALUES (1, 'JA1AAA', 'J'), "
        "(2, 'JA2BBB', 'J')");
    // The second QSO's statement fails: the first one's mark goes back with it.
    engine.Fail(DbCall::execute, 2, -1, "disk I/O error");
    EXPECT_THROW(QslMarkSent(db, kTable, {1, 2}, QslSentDate::rem2, "2024/07/01"), CDBException);
    EXPECT_EQ(QslQsosToSend(db, kTable).size(), 2u);
}

}  // namespace
