#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/FaultyEngine.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "util/OrvProfile.h"

namespace {

CQsoRecord MakeQso(const std::string& call, int day, const std::string& freq = "7.025") {
    CQsoRecord r;
    r.CALL = call;
    r.PTBL = "1";
    r.DATE = COrvDateTime(2024, 1, day, 12, 34, 0);
    r.MY = "59";
    r.HIS = "57";
    r.FREQ = freq;
    r.MODE = "A3J";
    r.GL = "PM95";
    r.CODE = "100110";
    r.NAME = "太郎";
    r.QTH = "東京都千代田区";
    r.QSL = "J";
    r.SEND = "S";
    r.RCV = "R";
    r.REM1 = "rem one";
    r.REM2 = "rem two";
    return r;
}

// A log table JA1ABC and its log recordset, on each engine.
class KorvaneSetTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(GetParam().make(dir.File("Korvane.db")));
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(call));
        log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call),
                 CRecordset::useBookmarks);
    }

    // Saves as the document does: the next number, add, requery.
    std::int32_t Save(const CQsoRecord& r) {
        const std::int32_t no = CKorvaneSet::NextNumber(db, call);
        log.AddRecord(r, no);
        log.Requery();
        return no;
    }

    std::vector<int> Numbers() {
        std::vector<int> numbers;
        for (log.MoveFirst(); !log.IsEOF(); log.MoveNext()) numbers.push_back(log.m_record.NO);
        return numbers;
    }

    CTempDir dir;
    CDatabase db;
    std::string call = "JA1ABC";
    CKorvaneSet log{&db};
};

INSTANTIATE_TEST_SUITE_P(Engines, KorvaneSetTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

// The same on the built-in SQLite engine, for what only it can show.
class SqliteKorvaneSetTest : public KorvaneSetTest {};

INSTANTIATE_TEST_SUITE_P(BuiltIn, SqliteKorvaneSetTest, ::testing::Values(BuiltInSqlite()),
                         EngineConnectName);

TEST_P(KorvaneSetTest, NumbersGrowFromTheLargestAndDeletedOnesAreNotReused) {
    EXPECT_EQ(Save(MakeQso("JA1XYZ", 1)), 1);
    db.ExecuteSQL("UPDATE [JA1ABC] SET [NO] = 17");
    EXPECT_EQ(Save(MakeQso("JA1XYZ", 2)), 18);
    EXPECT_EQ(Save(MakeQso("JA1XYZ", 3)), 19);
    EXPECT_EQ(Save(MakeQso("JA1XYZ", 4)), 20);

    // 1 to 20, then 5 and 20 deleted: the next is 20 and 5 never comes back.
    db.ExecuteSQL("DELETE FROM [JA1ABC]");
    for (int i = 1; i <= 20; ++i) log.AddRecord(MakeQso("JA1XYZ", 1), i);
    db.ExecuteSQL("DELETE FROM [JA1ABC] WHERE [NO] IN (5, 20)");
    log.Requery();
    EXPECT_EQ(Save(MakeQso("JA1XYZ", 5)), 20);
    EXPECT_EQ(Save(MakeQso("JA1XYZ", 6)), 21);
    log.m_strSort = "[NO]";
    log.Requery();
    const std::vector<int> numbers = Numbers();
    EXPECT_EQ(numbers.size(), 20u);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 5), 0);
}

TEST_P(KorvaneSetTest, RecordRoundTripsThroughTheTable) {
    const CQsoRecord written = MakeQso("JA1XYZ", 9);
    Save(written);
    CQsoRecord read;
    log.GetCurrentRecord(read);
    EXPECT_TRUE(read.SameData([&] {
        CQsoRecord expected = written;
        expected.NO = 1;
        return expected;
    }()));
    EXPECT_EQ(read.position, 1);
    EXPECT_TRUE(read.bookmark.valid);
    EXPECT_EQ(read.DATE.Format("%Y-%m-%d %H:%M"), "2024-01-09 12:34");
}

// The form's state of a record written (added, or edited over its row) stays in no row read
// afterwards: a row read is never modified, whichever was written last.
TEST_P(KorvaneSetTest, ARowReadCarriesNoFormStateOfTheRecordWrittenBefore) {
    CQsoRecord typed = MakeQso("JA1AAA", 1);
    typed.modified = 1;
    typed.focusControl = 1013;
    typed.caret = 4;
    Save(typed);
    Save(MakeQso("JA1BBB", 2));
    log.SetAbsolutePosition(1);
    CQsoRecord edited;
    log.GetCurrentRecord(edited);
    edited.NAME = "山田";
    edited.modified = 1;
    edited.focusControl = 1012;
    log.Edit();
    log.m_record.CopyFrom(edited);
    log.Update();
    log.Requery();
    std::string edit;  // the edited row's name, wherever the engine now keeps the row
    for (const long position : {1L, 2L}) {
        log.SetAbsolutePosition(position);
        CQsoRecord read;
        read.modified = 1;
        log.GetCurrentRecord(read);
        EXPECT_EQ(read.modified, 0) << position;
        EXPECT_EQ(read.focusControl, 0) << position;
        EXPECT_EQ(read.caret, 0) << position;
        if (read.CALL == "JA1AAA") edit = read.NAME;
    }
    EXPECT_EQ(edit, "山田");
}

// A record read from a row keeps, with its bookmark, the row as read: written back through the
// log recordset it goes only over that row, never over the QSO another program saved on the
// row's key after deleting it (SQLite gives a deleted last row's key to the next insert, and the
// numbering its number).
TEST_P(KorvaneSetTest, ARecordIsWrittenBackOnlyOverTheRowItWasReadFrom) {
    Save(MakeQso("JA1AAA", 1));
    Save(MakeQso("JA1BBB", 2));
    log.SetAbsolutePosition(2);
    CQsoRecord edited;
    log.GetCurrentRecord(edited);
    edited.CALL = "JA1EDT";
    log.MoveFirst();

    CDatabase other;
    other.OpenEx(db.GetConnect());
    other.ExecuteSQL("DELETE FROM [JA1ABC] WHERE [NO] = 2");
    CKorvaneSet otherLog(&other);
    otherLog.OpenLog(call);
    otherLog.AddRecord(MakeQso("JA9NEW", 3), CKorvaneSet::NextNumber(other, call));
    otherLog.Requery();
    // On SQLite the new row took the gone row's key; on PostgreSQL it has a key of its own.
    if (GetParam().keysComeBack)
        ASSERT_EQ(otherLog.GetBookmarkAt(2), edited.bookmark);
    else
        ASSERT_NE(otherLog.GetBookmarkAt(2), edited.bookmark);

    log.SetBookmark(edited.bookmark);
    int failure = 0;
    try {
        log.Edit();
        log.m_record.CopyFrom(edited);
        log.Update();
    } catch (const CDBException& e) {
        failure = e.m_nRetCode;
    }
    // Where the key came back, the row under it is not the one read; where it did not, the
    // bookmark stands on a deleted row.
    EXPECT_EQ(failure, GetParam().keysComeBack ? DB_ERROR_ROW_CHANGED : DB_ERROR_NO_CURRENT_RECORD);
    otherLog.Requery();
    otherLog.SetAbsolutePosition(2);
    EXPECT_EQ(otherLog.m_record.CALL, "JA9NEW");
    EXPECT_EQ(otherLog.m_record.NO, 2);
}

TEST_P(KorvaneSetTest, NullDateAndColumnNullStatus) {
    db.ExecuteSQL("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (1, 'JA1XYZ')");
    log.Requery();
    EXPECT_EQ(log.m_record.DATE.GetStatus(), COrvDateTime::null);
    EXPECT_TRUE(log.IsColumnNull(3));
    EXPECT_FALSE(log.IsColumnNull(0));
    EXPECT_FALSE(log.IsColumnNull(1));
    EXPECT_TRUE(log.IsColumnNull(16));
    EXPECT_TRUE(log.IsColumnNull(17));
    EXPECT_TRUE(log.IsColumnNull(-1));
}

TEST_P(KorvaneSetTest, MyAndHisGoToTheirOwnColumns) {
    CQsoRecord r = MakeQso("JA1XYZ", 1);
    r.MY = "55";
    r.HIS = "33";
    Save(r);
    CKorvaneSet raw(&db);
    raw.Open(CRecordset::snapshot, "SELECT [HIS] AS [CALL], [MY] AS [PTBL] FROM [JA1ABC]");
    EXPECT_EQ(raw.m_record.CALL, "33");
    EXPECT_EQ(raw.m_record.PTBL, "55");
}

TEST_P(KorvaneSetTest, CountRowsKeepsThePositionAndCurrentPositionCountsFromOne) {
    for (int day = 1; day <= 6; ++day) Save(MakeQso("JA1XYZ", day));
    log.m_strSort = "[DATE] DESC";
    log.Requery();
    log.SetAbsolutePosition(4);
    const int no = log.m_record.NO;
    EXPECT_EQ(log.CountRows(), 6);
    EXPECT_EQ(log.m_record.NO, no);
    EXPECT_EQ(log.CurrentPosition(), 4);
    log.SetAbsolutePosition(0);
    EXPECT_EQ(log.CurrentPosition(), -1);
    EXPECT_FALSE(log.IsOnRow());

    // A forward-only set counts by walking.
    CKorvaneSet forward(&db);
    forward.Open(CRecordset::forwardOnly, "SELECT * FROM [JA1ABC]", CRecordset::readOnly);
    EXPECT_EQ(forward.CountRows(), 6);
    forward.Close();
    EXPECT_EQ(forward.CountRows(), 0);
}

TEST_P(KorvaneSetTest, TablesOfEveryCallSignCanBeMadeAndDropped) {
    for (const char* sign : {"7K1ABC", "JA1ABC/1", "JR1[X]", "A'B"}) {
        SCOPED_TRACE(sign);
        CKorvaneSet rs(&db);
        rs.CreateTable(sign);
        rs.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(sign),
                CRecordset::useBookmarks);
        rs.AddRecord(MakeQso("JA1XYZ", 1), CKorvaneSet::NextNumber(db, sign));
        rs.Requery();
        EXPECT_EQ(rs.CountRows(), 1);
        rs.Close();
        rs.DropTable(sign);
        EXPECT_THROW(rs.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(sign)),
                     CDBException);
    }
    // The document's statement works for them too.
    EXPECT_NO_THROW(db.ExecuteSQL(CKorvaneSet::CreateTableStatement("7K1ABC")));
}

TEST_P(KorvaneSetTest, CreateStatementsKeepTheirText) {
    EXPECT_EQ(CKorvaneSet::CreateTableStatement("JA1ABC"),
              "create table [JA1ABC] ( [NO] int NOT NULL, [CALL] varchar(255), [PTBL] "
              "varchar(255), [DATE] datetime, [HIS]  varchar(255), [MY]   varchar(255), [FREQ] "
              "varchar(255), [MODE] varchar(255), [GL]   varchar(255), [CODE] varchar(255), "
              "[NAME] varchar(255), [QTH]  varchar(255), [QSL]  varchar(255), [SEND] "
              "varchar(255), [RCV]  varchar(255), [REM1] varchar(255), [REM2] varchar(255)  )");
    EXPECT_EQ(log.GetTableColumns().back(), ' ');
    EXPECT_EQ(log.GetTableColumns().substr(0, 20), "[NO] int NOT NULL, [");
}

TEST_P(SqliteKorvaneSetTest, OpeningTheLogMakesItsIndexesOnce) {
    CKorvaneSet opened(&db);
    opened.OpenLog(call);
    opened.Close();
    opened.OpenLog(call);
    CKorvaneSet::EnsureIndexes(db, call);
    CRecordset names(&db);
    names.Open(CRecordset::snapshot,
               "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='JA1ABC' "
               "ORDER BY name");
    std::vector<std::string> found;
    for (; !names.IsEOF(); names.MoveNext())
        found.push_back(std::get<std::string>(names.GetRowValues()[0]));
    EXPECT_EQ(found, (std::vector<std::string>{"JA1ABC_CALL_DATE", "JA1ABC_CODE", "JA1ABC_DATE",
                                               "JA1ABC_NO"}));
    EXPECT_NO_THROW(CKorvaneSet::EnsureIndexes(db, "NOSUCH"));
    try {
        opened.OpenLog("NOSUCH");
        FAIL();
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
    }
}

// Another station imports into the log (its rows written, its transaction open) while this one
// opens it: with the indexes there, the open runs no statement that would wait for the table.
TEST_P(KorvaneSetTest, OpeningALogWhoseIndexesAreThereRunsNoTableStatement) {
    CKorvaneSet first(&db);
    first.OpenLog(call);
    first.Close();
    CDatabase importing;
    importing.OpenEx(GetParam().make(dir.File("Korvane.db")));
    CKorvaneSet imported(&importing);
    imported.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call));
    CDbTransaction import(importing);
    imported.AddRecord(MakeQso("JA2IMP", 2), 1);

    CFaultyEngine watched;
    CDatabase opening;
    opening.OpenEx(GetParam().make(dir.File("Korvane.db")));
    CKorvaneSet opened(&opening);
    opened.OpenLog(call);
    for (const std::string& statement : watched.Statements()) {
        EXPECT_EQ(statement.find("INDEX"), std::string::npos) << statement;
        EXPECT_EQ(statement.find("index"), std::string::npos) << statement;
    }
    EXPECT_FALSE(watched.Statements().empty());
    EXPECT_EQ(opened.CountRows(), 0);
}

TEST_P(SqliteKorvaneSetTest, ALogWithTheOldIndexOnTheCallAloneGetsTheOneOnCallAndDate) {
    db.ExecuteSQL("CREATE INDEX [JA1ABC_CALL] ON [JA1ABC] ([CALL])");
    CKorvaneSet::EnsureIndexes(db, call);
    CRecordset names(&db);
    names.Open(CRecordset::snapshot,
               "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='JA1ABC' "
               "AND name LIKE 'JA1ABC_CALL%' ORDER BY name");
    std::vector<std::string> found;
    for (; !names.IsEOF(); names.MoveNext())
        found.push_back(std::get<std::string>(names.GetRowValues()[0]));
    EXPECT_EQ(found, (std::vector<std::string>{"JA1ABC_CALL_DATE"}));
}

TEST_P(SqliteKorvaneSetTest, TheCallIndexHoldsTheDateAfterTheCall) {
    // A station's QSOs newest first then come from the index alone, already in order.
    CKorvaneSet::EnsureIndexes(db, call);
    CRecordset index(&db);
    index.Open(CRecordset::snapshot,
               "SELECT sql FROM sqlite_master WHERE type='index' AND name='JA1ABC_CALL_DATE'");
    ASSERT_FALSE(index.IsEOF());
    const std::string sql = std::get<std::string>(index.GetRowValues()[0]);
    EXPECT_NE(sql.find("([CALL], [DATE])"), std::string::npos) << sql;
}

// The keys of a log newest first, as a recordset opened now reads them.
std::vector<std::int64_t> FreshKeys(CDatabase& db, const std::string& call,
                                    const std::string& filter = {}) {
    CKorvaneSet fresh(&db);
    fresh.m_strSort = "[DATE] DESC";
    fresh.m_strFilter = filter;
    fresh.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call),
               CRecordset::useBookmarks);
    std::vector<std::int64_t> keys;
    for (long i = 1; i <= fresh.CountRows(); ++i) keys.push_back(fresh.GetBookmarkAt(i).value);
    return keys;
}

std::vector<std::int64_t> KeysOf(CKorvaneSet& set) {
    std::vector<std::int64_t> keys;
    for (long i = 1; i <= set.CountRows(); ++i) keys.push_back(set.GetBookmarkAt(i).value);
    return keys;
}

TEST_P(KorvaneSetTest, ARequeryAfterItsOwnSavesReadsWhatAFreshOpenReads) {
    CKorvaneSet::EnsureIndexes(db, call);
    for (const std::string& filter : {std::string(), std::string("[CALL]='JA1XYZ'")}) {
        SCOPED_TRACE(filter);
        CKorvaneSet sorted(&db);
        sorted.m_strSort = "[DATE] DESC";
        sorted.m_strFilter = filter;
        sorted.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call),
                    CRecordset::useBookmarks);
        // Newest, oldest, in between, and the same dates again: each save then a requery, and
        // several saves before one.
        for (const int day : {10, 2, 20, 10, 15, 2, 28}) {
            sorted.AddRecord(MakeQso(day % 3 ? "JA1XYZ" : "JH1QQQ", day),
                             CKorvaneSet::NextNumber(db, call));
            if (day == 20) continue;
            sorted.Requery();
            EXPECT_EQ(KeysOf(sorted), FreshKeys(db, call, filter));
        }
    }
}

TEST_P(KorvaneSetTest, ASaveRolledBackIsNotInTheKeysOfTheNextRequery) {
    log.m_strSort = "[DATE] DESC";
    log.Requery();
    log.AddRecord(MakeQso("JA1XYZ", 3), CKorvaneSet::NextNumber(db, call));
    log.Requery();
    {
        CDbTransaction transaction(db);
        log.AddRecord(MakeQso("JA1XYZ", 4), CKorvaneSet::NextNumber(db, call));
    }  // rolled back
    log.Requery();
    EXPECT_EQ(log.CountRows(), 1);
    EXPECT_EQ(KeysOf(log), FreshKeys(db, call));
    // The key it had may be given again.
    log.AddRecord(MakeQso("JA1XYZ", 5), CKorvaneSet::NextNumber(db, call));
    log.Requery();
    EXPECT_EQ(KeysOf(log), FreshKeys(db, call));
    EXPECT_EQ(log.CountRows(), 2);
}

TEST_P(KorvaneSetTest, ARequeryAfterOtherChangesReadsThemAll) {
    log.m_strSort = "[DATE] DESC";
    log.Requery();
    for (int day = 1; day <= 4; ++day) log.AddRecord(MakeQso("JA1XYZ", day), day);
    log.Requery();
    // A statement of the same connection beside a save of this recordset.
    log.AddRecord(MakeQso("JA1XYZ", 9), 9);
    db.ExecuteSQL("DELETE FROM [JA1ABC] WHERE [NO]=2");
    log.Requery();
    EXPECT_EQ(log.CountRows(), 4);
    EXPECT_EQ(KeysOf(log), FreshKeys(db, call));
    // Another connection's save.
    {
        CDatabase other;
        other.OpenEx(GetParam().make(dir.File("Korvane.db")));
        CKorvaneSet theirs(&other);
        theirs.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call),
                    CRecordset::useBookmarks);
        theirs.AddRecord(MakeQso("JR1AAA", 7), 10);
    }
    log.Requery();
    EXPECT_EQ(log.CountRows(), 5);
    EXPECT_EQ(KeysOf(log), FreshKeys(db, call));
    // A save and a requery inside a transaction that is then rolled back.
    {
        CDbTransaction transaction(db);
        log.AddRecord(MakeQso("JA1XYZ", 11), 11);
        log.Requery();
        EXPECT_EQ(log.CountRows(), 6);
    }
    log.Requery();
    EXPECT_EQ(log.CountRows(), 5);
    EXPECT_EQ(KeysOf(log), FreshKeys(db, call));
}

TEST(QsoRecord, CopyAndDefaultsTouchOnlyTheirFields) {
    CQsoRecord source = MakeQso("JA1XYZ", 3);
    source.NO = 12;
    source.modified = 1;
    source.focusControl = 5;
    source.caret = 2;
    source.position = 7;
    source.bookmark = {99, true};
    source.statusKind = 3;

    CQsoRecord target;
    target.position = 4;
    target.bookmark = {5, true};
    target.statusKind = 1;
    target.CopyFrom(source);
    EXPECT_TRUE(target.SameData(source));
    EXPECT_EQ(target.modified, 1);
    EXPECT_EQ(target.caret, 2);
    EXPECT_EQ(target.position, 4);
    EXPECT_EQ(target.bookmark, (CDbBookmark{5, true}));
    EXPECT_EQ(target.statusKind, 1);

    CQsoRecord fresh;
    fresh.TakeDefaultsFrom(source);
    EXPECT_EQ(fresh.NO, 0);
    for (const std::string* s :
         {&fresh.CALL, &fresh.PTBL, &fresh.GL, &fresh.CODE, &fresh.NAME, &fresh.QTH})
        EXPECT_TRUE(s->empty());
    EXPECT_EQ(fresh.DATE, COrvDateTime());
    EXPECT_EQ(fresh.MY, "59");
    EXPECT_EQ(fresh.HIS, "57");
    EXPECT_EQ(fresh.FREQ, "7.025");
    EXPECT_EQ(fresh.MODE, "A3J");
    EXPECT_EQ(fresh.QSL, "J");
    EXPECT_EQ(fresh.REM2, "rem two");
    EXPECT_EQ(fresh.position, -1);
    EXPECT_EQ(fresh.modified, 0);

    CQsoRecord cleared = source;
    cleared.Clear();
    EXPECT_EQ(cleared.position, 7);
    EXPECT_EQ(cleared.statusKind, 3);
    EXPECT_TRUE(cleared.CALL.empty());
    cleared.Reset();
    EXPECT_EQ(cleared.position, -1);
    EXPECT_FALSE(cleared.bookmark.valid);
}

TEST(QsoRecord, DefaultsRoundTripThroughASettingsSection) {
    CTempDir dir;
    COrvProfile profile(dir.File("log.krv"));
    CQsoRecord read;
    read.LoadDefaults(profile, "DefaultQSO");
    EXPECT_EQ(read.QSL, "J");  // the read default of a missing key
    EXPECT_TRUE(read.MY.empty());

    CQsoRecord written = MakeQso("JA1XYZ", 3);
    written.SaveDefaults(profile, "DefaultQSO");
    EXPECT_EQ(profile.GetString("DefaultQSO", "Rem1"), "rem one");
    EXPECT_EQ(profile.GetString("DefaultQSO", "CALL", "none"), "none");
    read.LoadDefaults(profile, "DefaultQSO");
    CQsoRecord expected;
    expected.TakeDefaultsFrom(written);
    EXPECT_TRUE(read.SameData(expected));
}

TEST(ExtRecordset, ConditionsStatementsAndDates) {
    std::string text;
    CExtRecordset::AddCondition(text, "[CALL]='A'", "AND");
    EXPECT_EQ(text, "[CALL]='A'");
    CExtRecordset::AddCondition(text, "[MODE]='F3'", "OR");
    EXPECT_EQ(text, "[CALL]='A' OR [MODE]='F3'");

    EXPECT_EQ(CExtRecordset::ParseDateAndTime("2024-12-31", "23:59").Format("%Y-%m-%d %H:%M"),
              "2024-12-31 23:59");
    EXPECT_EQ(CExtRecordset::ParseDateAndTime("2024-12-31", "24:00").GetStatus(),
              COrvDateTime::invalid);
    EXPECT_EQ(CExtRecordset::ParseDateTime("").GetStatus(), COrvDateTime::invalid);
}

TEST_P(KorvaneSetTest, StripOrderByCutsTheRememberedStatement) {
    class CStrippable : public CKorvaneSet {
    public:
        using CKorvaneSet::CKorvaneSet;
        using CKorvaneSet::m_strRequerySQL;
    } rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [JA1ABC] WHERE [CALL]='x' ORDER BY [DATE] DESC");
    rs.StripOrderBy();
    EXPECT_EQ(rs.GetRequerySQL(), "SELECT * FROM [JA1ABC] WHERE [CALL]='x' ");
    rs.m_strSort = "[NO]";
    EXPECT_NO_THROW(rs.Requery());
    rs.StripOrderBy();  // nothing left to cut
    EXPECT_EQ(rs.GetRequerySQL(), "SELECT * FROM [JA1ABC] WHERE [CALL]='x' ");
    rs.m_strRequerySQL = "SELECT * FROM [JA1ABC] order by [NO]";
    rs.StripOrderBy();  // exact case only
    EXPECT_EQ(rs.GetRequerySQL(), "SELECT * FROM [JA1ABC] order by [NO]");
}

TEST_P(KorvaneSetTest, RecordsetsWithoutAConnectionUseTheCurrentOne) {
    Save(MakeQso("JA1XYZ", 1));
    CExtRecordset::SetCurrentConnect(db.GetConnect());
    CKorvaneSet own(nullptr);
    own.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call));
    EXPECT_EQ(own.CountRows(), 1);
    EXPECT_EQ(own.m_record.CALL, "JA1XYZ");
    EXPECT_EQ(own.CloseReport(), "");
    CExtRecordset::SetCurrentConnect("");
}

// A close that fails answers the database's message, cause first, for the caller to show; the
// recordset opens no box of its own.
TEST(ExtRecordset, AFailingCloseAnswersItsMessageToTheCaller) {
    class CFailingClose final : public CExtRecordset {
    public:
        CFailingClose() : CExtRecordset(nullptr) {}
        void Close() override {
            CDBException e(SQL_ERROR, "disk I/O error");
            e.m_cause = DbCause::damaged;
            throw e;
        }
    };
    CScriptedUi ui;
    CFailingClose rs;
    EXPECT_EQ(rs.CloseReport(), std::string(DbCauseText(DbCause::damaged)) + "\ndisk I/O error");
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
