#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/DialogModels.h"
#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "form/EntryForm.h"
#include "import/ImportRun.h"
#include "import/QsoImport.h"
#include "support/ChildProcess.h"
#include "support/EngineConnects.h"
#include "support/EnvironmentVariable.h"
#include "support/FormHints.h"
#include "support/NewLog.h"
#include "support/PostgresPasswordFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/ConnectPassword.h"
#include "toolkit/db/DBException.h"

// Two programs on one log: a second Korvane on the same database, as at a contest station with
// two screens or a log on a shared folder. The saves of both at once run as two real processes
// (tests/support/SaveQsosProgram.cpp); what one program does to a row the other shows runs as
// two documents, each with its own connection, in this process.

namespace {

// Names a test of a table of cases after its case.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

constexpr char kQsoChangedElsewhere[] =
    "この QSO は他のﾌﾟﾛｸﾞﾗﾑによって変更または削除されています。";
constexpr char kSelectionChangedElsewhere[] =
    "選択した QSO は他のﾌﾟﾛｸﾞﾗﾑによって変更または削除されています。\n削除しませんでした。";

CQsoRecord MakeQso(const std::string& call, int minute) {
    CQsoRecord r;
    r.CALL = call;
    r.DATE = COrvDateTime(2024, 5, 1, 10, minute, 0);
    r.FREQ = "7.025";
    r.MODE = "A3J";
    return r;
}

// The rows of the log table, "NO CALL NAME" in [NO] order, read on a connection of their own.
std::vector<std::string> StoredRows(const std::string& connect) {
    CDatabase db;
    db.OpenEx(connect);
    CKorvaneSet log(&db);
    log.Open(CRecordset::dynaset, "SELECT * FROM [JA1ABC] ORDER BY [NO]");
    std::vector<std::string> rows;
    for (; !log.IsEOF(); log.MoveNext())
        rows.push_back(std::to_string(log.m_record.NO) + " " + log.m_record.CALL + " " +
                       log.m_record.NAME);
    return rows;
}

// Two programs started together, each saving this many QSOs as fast as it can through the
// document's StoreQso: every save is stored (a save waits for the other program's instead of
// failing with "database is locked"), and the numbers are 1 to twice as many, none given twice.
// On each engine: two operators' machines on one PostgreSQL log among them.
class TwoProgramsTest : public ::testing::TestWithParam<CEngineConnect> {};

INSTANTIATE_TEST_SUITE_P(Engines, TwoProgramsTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

TEST_P(TwoProgramsTest, SavingAtOnceLosesNoSaveAndGivesNoNumberTwice) {
    if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
    CTempDir dir;
    CWorkingDir cwd(dir.Path());
    ASSERT_TRUE(cwd.Entered());
    const std::string connect = GetParam().make(dir.File("Korvane.db"));
    {
        CScriptedUi ui;
        CKorvaneDoc doc;
        doc.SetProgramFolder(dir.Path());
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path(), "JA1ABC", connect));
        doc.DeleteContents();
    }
    // The log keeps no password: each operator's program finds the role's in PostgreSQL's
    // password file.
    const CPostgresPasswordFile passwordFile(dir, connect);
    // MariaDB's client takes it from MYSQL_PWD.
    const CEnvironmentVariable mariaPassword(
        "MYSQL_PWD", GetParam().name == MariaThroughOdbc().name ? ConnectPassword(connect) : "");
    const std::string settings = dir.File("JA1ABC.krv");
    const int count = 150;
    CChildProcess first({KORVANE_SAVE_QSOS_PROGRAM, settings, std::to_string(count), "A"},
                        dir.File("first.txt"));
    CChildProcess second({KORVANE_SAVE_QSOS_PROGRAM, settings, std::to_string(count), "B"},
                         dir.File("second.txt"));
    first.CloseInput();
    second.CloseInput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    EXPECT_EQ(first.WaitUntil(deadline), 0) << first.Output();
    EXPECT_EQ(second.WaitUntil(deadline), 0) << second.Output();
    EXPECT_EQ(first.Output(), "saved 150 failed 0\n");
    EXPECT_EQ(second.Output(), "saved 150 failed 0\n");

    CDatabase db;
    db.OpenEx(connect);
    CKorvaneSet log(&db);
    log.Open(CRecordset::dynaset, "SELECT * FROM [JA1ABC] ORDER BY [NO]");
    std::vector<int> numbers;
    std::map<std::string, int> savedBy;
    for (; !log.IsEOF(); log.MoveNext()) {
        numbers.push_back(log.m_record.NO);
        ++savedBy[log.m_record.REM1];
    }
    std::vector<int> expected;
    for (int no = 1; no <= 2 * count; ++no) expected.push_back(no);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(savedBy, (std::map<std::string, int>{{"A", count}, {"B", count}}));
}

// This program's form shows the log's last row, QSO 3 (the row whose key SQLite gives to the
// next insert once it is deleted); the other program opens the same log.
class AnotherProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&formHints);
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
        doc.SetNoBeforeCheck(1);
        for (const char* call : {"JA1AAA", "JA1BBB", "JA1CCC"}) {
            CQsoRecord r = MakeQso(call, 1);
            ASSERT_EQ(doc.StoreQso(r), 0);
        }
        ASSERT_TRUE(other.OnOpenDocument(doc.GetPathName()));
        ASSERT_EQ(other.RowCount(), 3);
        doc.MoveTo(3);
        ASSERT_EQ(form.Text(ctlCall), "JA1CCC");
        ui.asked.clear();
    }
    void TearDown() override {
        other.DeleteContents();
        doc.DeleteContents();
        doc.RemoveView(&formHints);
        cwd.Restore();
    }

    // The operator unlocks the shown row and types another call sign over it.
    void EditTheShownRow() {
        ASSERT_TRUE(form.CanModify());
        form.Modify();
        form.TextEdited(ctlCall, "JA1EDT");
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const CScriptedUi::Asked& asked : ui.asked) {
            EXPECT_EQ(asked.type, mb::OK) << asked.text;
            texts.push_back(asked.text);
        }
        return texts;
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CKorvaneDoc doc;
    CEntryFormDocument formDocument{doc};
    CUiFormOperator formOperator;
    CEntryForm form{formDocument, formOperator};
    CFormHints formHints{form};
    CKorvaneDoc other;
};

// What the other program does while this one's form holds its edit of QSO 3.
struct CDoneElsewhere {
    const char* name;
    std::function<void(CKorvaneDoc&)> act;
    bool refused;  // this program's save is refused
    std::vector<std::string> rowsAfter;
};

void PrintTo(const CDoneElsewhere& done, std::ostream* out) { *out << done.name; }

void ChangeName(CKorvaneDoc& doc, long position, const char* name) {
    doc.MoveTo(position);
    doc.Slot(0).NAME = name;
    ASSERT_EQ(doc.StoreQso(doc.Slot(0)), 0);
}

const CDoneElsewhere kDoneElsewhere[] = {
    {"DeletesItAndSavesANewQso",
     [](CKorvaneDoc& other) {
         other.DeleteRows({3});
         CQsoRecord r = MakeQso("JA9NEW", 9);
         ASSERT_EQ(other.StoreQso(r), 0);
     },
     true,
     {"1 JA1AAA ", "2 JA1BBB ", "3 JA9NEW "}},
    {"ChangesIt",
     [](CKorvaneDoc& other) { ChangeName(other, 3, "Hanako"); },
     true,
     {"1 JA1AAA ", "2 JA1BBB ", "3 JA1CCC Hanako"}},
    {"DeletesIt",
     [](CKorvaneDoc& other) { other.DeleteRows({3}); },
     true,
     {"1 JA1AAA ", "2 JA1BBB "}},
    // What the other program does to other rows leaves this one's save alone.
    {"SavesNewQsosAndChangesAnotherRow",
     [](CKorvaneDoc& other) {
         CQsoRecord r = MakeQso("JA9NEW", 9);
         ASSERT_EQ(other.StoreQso(r), 0);
         ChangeName(other, 1, "Taro");
     },
     false,
     {"1 JA1AAA Taro", "2 JA1BBB ", "3 JA1EDT ", "4 JA9NEW "}},
};

class AnotherProgramSaveTest : public AnotherProgramTest,
                               public ::testing::WithParamInterface<CDoneElsewhere> {};

INSTANTIATE_TEST_SUITE_P(OtherProgram, AnotherProgramSaveTest, ::testing::ValuesIn(kDoneElsewhere),
                         CaseName<CDoneElsewhere>);

// The save writes only while the row is still the QSO the form read. Refused, nothing is
// written, the operator is told, and the form keeps the edit to save elsewhere or discard.
TEST_P(AnotherProgramSaveTest, TheSaveOfTheShownRowWritesOnlyOverTheQsoItRead) {
    EditTheShownRow();
    GetParam().act(other);
    form.Save();
    EXPECT_EQ(StoredRows(doc.ConnectString()), GetParam().rowsAfter);
    if (GetParam().refused) {
        EXPECT_EQ(Messages(), std::vector<std::string>{kQsoChangedElsewhere});
        EXPECT_TRUE(form.IsModified());
        EXPECT_EQ(form.Text(ctlCall), "JA1EDT");
        EXPECT_EQ(doc.Slot(0).CALL, "JA1EDT");
    } else {
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_FALSE(form.IsModified());
    }
}

// The rows the operator selected in the list: one the other program has deleted is simply
// gone, but its key, given to the other program's new QSO, does not take that QSO with it.
TEST_F(AnotherProgramTest, DeletingSelectedRowsNeverTakesTheOtherProgramsNewQso) {
    other.DeleteRows({3});
    CQsoRecord r = MakeQso("JA9NEW", 9);
    ASSERT_EQ(other.StoreQso(r), 0);
    doc.GoToWorkSlot(1);
    doc.DeleteRows({2, 3});
    EXPECT_EQ(Messages(), std::vector<std::string>{kSelectionChangedElsewhere});
    EXPECT_EQ(StoredRows(doc.ConnectString()),
              (std::vector<std::string>{"1 JA1AAA ", "2 JA1BBB ", "3 JA9NEW "}));
    EXPECT_EQ(doc.RowCount(), 3);  // the list shows what there is now
}

TEST_F(AnotherProgramTest, DeletingSelectedRowsPassesOverOnesAlreadyGone) {
    other.DeleteRows({3});
    CQsoRecord r = MakeQso("JA9NEW", 9);
    doc.GoToWorkSlot(1);
    doc.DeleteRows({2, 3});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(StoredRows(doc.ConnectString()), std::vector<std::string>{"1 JA1AAA "});
    EXPECT_EQ(doc.RowCount(), 1);
    // The other program saves on; its next QSO takes the next number as ever.
    ASSERT_EQ(other.StoreQso(r), 0);
    EXPECT_EQ(StoredRows(doc.ConnectString()),
              (std::vector<std::string>{"1 JA1AAA ", "2 JA9NEW "}));
}

// An import dialog that is open holds nothing: the other program saves while the operator picks
// a file. The import holds the log from the moment it begins, so that the numbers it reads stay
// its own until it commits: the other program's writes wait for it (here, told not to wait at
// all, they are refused at once), and after an abort (中断) the dialog holds nothing again. So
// does the code import's batch of its own.
TEST_F(AnotherProgramTest, AnImportDialogHoldsTheLogOnlyWhileItImports) {
    other.GetDatabase()->ExecuteSQL("PRAGMA busy_timeout = 0");
    auto otherWriteRefused = [this] {
        try {
            other.GetDatabase()->ExecuteSQL("INSERT INTO [JA1ABC] ([NO]) VALUES (99)");
        } catch (const CDBException& e) {
            return e.m_nRetCode == DB_ERROR_ENGINE_FAILURE;
        }
        return false;
    };
    bool savedWhileOpen = false;
    bool refusedWhileImporting = false;
    bool savedAfterTheAbort = false;
    ui.onDialog = [&](CDialogModel&) {
        savedWhileOpen = !otherWriteRefused();
        {
            CImportBatch batch(*doc.GetDatabase());
            refusedWhileImporting = otherWriteRefused();
            bool rolledBack = false;
            batch.RollBackCallersWork(rolledBack);
        }
        savedAfterTheAbort = !otherWriteRefused();
        return IDCANCEL;
    };
    CImportModel model(CImportModel::text, doc);
    EXPECT_EQ(doc.RunImportFrame(model), IDCANCEL);
    EXPECT_TRUE(savedWhileOpen);
    EXPECT_TRUE(refusedWhileImporting);
    EXPECT_TRUE(savedAfterTheAbort);
    {
        CImportBatch batch(*doc.GetDatabase());
        EXPECT_TRUE(otherWriteRefused());
        batch.Commit();
    }
    EXPECT_FALSE(otherWriteRefused());
}

}  // namespace

namespace {

// Two stations on a server's log (PostgreSQL, MariaDB): one imports while the other saves.
class ImportWhileSavingTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(cwd.Entered());
        const std::string connect = GetParam().make(dir.File("Korvane.db"));
        passwords.emplace(dir, connect);
        // MariaDB's client takes it from MYSQL_PWD, for the rows read back on their own.
        mariaPassword.emplace("MYSQL_PWD", GetParam().name == MariaThroughOdbc().name
                                               ? ConnectPassword(connect)
                                               : "");
        doc.SetProgramFolder(dir.Path());
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path(), "JA1ABC", connect));
        CQsoRecord first = MakeQso("JA1AAA", 1);
        ASSERT_EQ(doc.StoreQso(first), 0);
        // The importing station's operator types the password when the server asks for one.
        ui.onDialog = [connect](CDialogModel& model) {
            auto* ask = dynamic_cast<CPasswordModel*>(&model);
            if (ask == nullptr) return IDCANCEL;
            ask->password = ConnectPassword(connect);
            return IDOK;
        };
        ASSERT_TRUE(importing.OnOpenDocument(doc.GetPathName()));
        ui.asked.clear();
    }
    void TearDown() override {
        importing.DeleteContents();
        doc.DeleteContents();
        cwd.Restore();
    }

    // The other station's import dialog: three QSOs imported, then this station saves one
    // while the dialog is still open; the dialog ends with answer.
    int ImportWhileThisStationSaves(int answer, int& saved) {
        ui.onDialog = [&](CDialogModel&) {
            std::vector<CQsoRecord> file;
            for (int i = 0; i < 3; ++i) file.push_back(MakeQso("JA2IM" + std::to_string(i), 2));
            CQsoImportItems items;
            items.count = static_cast<int>(file.size());
            items.record = [&](int item) { return &file[static_cast<std::size_t>(item)]; };
            CQsoImport(*importing.GetLogSet(), importing.Call()).Run(items, false);
            CQsoRecord mine = MakeQso("JA8SAV", 3);
            saved = doc.StoreQso(mine);
            return answer;
        };
        CImportModel model(CImportModel::text, importing);
        return importing.RunImportFrame(model);
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    std::optional<CPostgresPasswordFile> passwords;
    std::optional<CEnvironmentVariable> mariaPassword;
    CScriptedUi ui;
    CKorvaneDoc doc;
    CKorvaneDoc importing;
};

INSTANTIATE_TEST_SUITE_P(Servers, ImportWhileSavingTest,
                         ::testing::Values(PostgresThroughOdbc(), MariaThroughOdbc()),
                         EngineConnectName);

// The save does not wait for the import: it is stored at once, numbered above the numbers the
// import set aside for its records, and once the import is completed no number is there twice.
TEST_P(ImportWhileSavingTest, ASaveGoesThroughAndNumbersAboveTheImport) {
    int saved = -1;
    EXPECT_EQ(ImportWhileThisStationSaves(IDOK, saved), IDOK);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(ui.asked.empty()) << ui.asked.front().text;
    EXPECT_EQ(StoredRows(doc.ConnectString()),
              (std::vector<std::string>{"1 JA1AAA ", "2 JA2IM0 ", "3 JA2IM1 ", "4 JA2IM2 ",
                                        "5 JA8SAV "}));
    // With the import done, the next save is one above the largest again.
    CQsoRecord next = MakeQso("JA9NXT", 4);
    ASSERT_EQ(doc.StoreQso(next), 0);
    EXPECT_EQ(StoredRows(doc.ConnectString()).back(), "6 JA9NXT ");
}

// 中断/ｷｬﾝｾﾙ still takes the whole import back; the save made meanwhile stays, with the number
// it was given (the import's numbers are left unused).
TEST_P(ImportWhileSavingTest, ACancelledImportIsTakenBackAndTheSaveStays) {
    int saved = -1;
    EXPECT_EQ(ImportWhileThisStationSaves(IDCANCEL, saved), IDCANCEL);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(ui.asked.empty()) << ui.asked.front().text;
    EXPECT_EQ(StoredRows(doc.ConnectString()),
              (std::vector<std::string>{"1 JA1AAA ", "5 JA8SAV "}));
    CQsoRecord next = MakeQso("JA9NXT", 4);
    ASSERT_EQ(importing.StoreQso(next), 0);
    EXPECT_EQ(StoredRows(doc.ConnectString()).back(), "6 JA9NXT ");
}

}  // namespace
