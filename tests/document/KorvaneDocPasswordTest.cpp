// The log's password: typed into a connection string or asked for when the driver refuses
// without one, kept in memory while the program runs, never written to the settings file or
// shown in a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "document/KorvaneDoc.h"
#include "store/ExtRecordset.h"
#include "support/EngineConnects.h"
#include "support/EnvironmentVariable.h"
#include "support/GuardedEngine.h"
#include "support/NewLog.h"
#include "support/PostgresPasswordFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/DbEngine.h"
#include "util/OrvProfile.h"

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers the password questions with these, in order (nullopt: cancel), and keeps each question.
class CPasswordAnswers {
public:
    CPasswordAnswers(CScriptedUi& ui, std::vector<std::optional<std::string>> answers)
        : m_ui(ui), m_answers(std::move(answers)) {
        ui.onDialog = [this](CDialogModel& model) {
            auto* ask = dynamic_cast<CPasswordModel*>(&model);
            if (ask == nullptr || m_next >= m_answers.size()) return IDCANCEL;
            asked.push_back(*ask);
            const auto& answer = m_answers[m_next++];
            if (!answer) return IDCANCEL;
            ask->password = *answer;
            return IDOK;
        };
    }
    ~CPasswordAnswers() { m_ui.onDialog = nullptr; }
    CPasswordAnswers(const CPasswordAnswers&) = delete;
    CPasswordAnswers& operator=(const CPasswordAnswers&) = delete;

    std::vector<CPasswordModel> asked;

private:
    CScriptedUi& m_ui;
    std::vector<std::optional<std::string>> m_answers;
    std::size_t m_next = 0;
};

class KorvaneDocPasswordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cwd.Entered()); }
    void TearDown() override {
        doc.reset();
        cwd.Restore();
    }

    std::string Guarded(bool withPassword) const {
        return "ODBC;Driver=Guarded;Database=" + dir.File("club.db") + ";UID=ja1abc;" +
               (withPassword ? std::string("PWD=") + kGuardedPassword + ";" : std::string());
    }
    // How many times the password was asked for.
    long PasswordQuestions() const {
        return std::count(ui.dialogs.begin(), ui.dialogs.end(), CPasswordModel::kName);
    }
    // The program started again: a document that knows no password yet.
    CKorvaneDoc& Restart() {
        doc = std::make_unique<CKorvaneDoc>();
        doc->SetProgramFolder(dir.Path());
        return *doc;
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CGuardedEngine engine;
    std::unique_ptr<CKorvaneDoc> doc = std::make_unique<CKorvaneDoc>();
};

TEST_F(KorvaneDocPasswordTest, ATypedPasswordConnectsAndIsAskedForAgainOnlyAfterARestart) {
    ASSERT_TRUE(MakeNewLog(*doc, ui, dir.Path(), "JA1ABC", Guarded(true)));
    const std::string settings = dir.File("JA1ABC.krv");
    EXPECT_EQ(COrvProfile(settings).GetString("Main", "Database"), Guarded(false));
    EXPECT_EQ(FileText(settings).find(kGuardedPassword), std::string::npos);
    EXPECT_EQ(doc->ConnectString(), Guarded(false));
    // Recordsets that open a connection of their own get the password from memory.
    EXPECT_EQ(CConnectString::Parse(CExtRecordset::GetCurrentConnect()).Get("PWD"),
              kGuardedPassword);

    // The same program opens the log again without asking.
    ASSERT_TRUE(doc->OnOpenDocument(settings));
    EXPECT_EQ(PasswordQuestions(), 0);
    ASSERT_TRUE(doc->OnSaveDocument(settings));

    // After a restart the driver refuses the stored string, and the operator is asked.
    Restart();
    CPasswordAnswers answers(ui, {kGuardedPassword});
    ASSERT_TRUE(doc->OnOpenDocument(settings));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].dataSource, Guarded(false));
    EXPECT_EQ(answers.asked[0].user, "ja1abc");
    EXPECT_NE(answers.asked[0].failure.find("no password supplied"), std::string::npos);
    EXPECT_EQ(engine.given.back(), kGuardedPassword);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(ui.unexpected, 0);
    ASSERT_TRUE(doc->OnSaveDocument(settings));
    EXPECT_EQ(FileText(settings).find(kGuardedPassword), std::string::npos);
    EXPECT_EQ(doc->GetLogSet()->CountRows(), 0);
}

TEST_F(KorvaneDocPasswordTest, AWrongPasswordIsAskedForAgainWithoutShowingItAndCancelFails) {
    ASSERT_TRUE(MakeNewLog(*doc, ui, dir.Path(), "JA1ABC", Guarded(true)));
    Restart();
    CPasswordAnswers answers(ui, {"wrong1", "", std::nullopt});
    EXPECT_FALSE(doc->OnOpenDocument(dir.File("JA1ABC.krv")));
    ASSERT_EQ(answers.asked.size(), 3u);
    EXPECT_NE(answers.asked[1].failure.find("password authentication failed"), std::string::npos);
    EXPECT_EQ(answers.asked[1].failure.find("wrong1"), std::string::npos);
    EXPECT_NE(answers.asked[1].failure.find("(****)"), std::string::npos);
    // An empty answer is the driver's to refuse, and the question comes again.
    EXPECT_NE(answers.asked[2].failure.find("no password supplied"), std::string::npos);
    // Cancelling the question is the operator's own answer: no message follows.
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(doc->GetDatabase(), nullptr);
    EXPECT_EQ(engine.given, (std::vector<std::string>{kGuardedPassword, "", "wrong1", ""}));
}

TEST_F(KorvaneDocPasswordTest, AFailureOtherThanThePasswordIsReportedWithThePasswordHidden) {
    dir.WriteBytes("log.krv",
                   "[Main]\r\nCall=JA1ABC\r\nDatabase=ODBC;Driver=Guarded;PWD=s3cret;\r\n");
    EXPECT_FALSE(doc->OnOpenDocument(dir.File("log.krv")));
    EXPECT_EQ(PasswordQuestions(), 0);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "no database in DRIVER=Guarded;PWD=****");
}

TEST_F(KorvaneDocPasswordTest, AnOlderSettingsFileWithAPasswordOpensAndLosesItOnTheNextSave) {
    dir.WriteBytes("log.krv", "[Main]\r\nCall=JA1ABC\r\nDatabase=" + Guarded(true) + "\r\n");
    ui.Answer(IDYES);  // the table is made
    ASSERT_TRUE(doc->OnOpenDocument(dir.File("log.krv")));
    EXPECT_EQ(PasswordQuestions(), 0);
    ASSERT_TRUE(doc->SaveBeforeClosing());
    EXPECT_EQ(COrvProfile(dir.File("log.krv")).GetString("Main", "Database"), Guarded(false));
    EXPECT_EQ(FileText(dir.File("log.krv")).find(kGuardedPassword), std::string::npos);
}

// What the operator chose is kept, not what the driver completed of it (here ";Timeout=30;"),
// which would pin the driver's settings of the day into the log.
TEST_F(KorvaneDocPasswordTest, AChosenDataSourceKeepsTheChosenStringWithoutItsPassword) {
    ui.AnswerDataSource(Guarded(true));
    ui.Answer(IDYES);
    ASSERT_TRUE(doc->OnOpenDocument(dir.File("missing.krv")));
    EXPECT_EQ(doc->ConnectString(), Guarded(false));
    ASSERT_TRUE(doc->OnSaveDocument(dir.File("missing.krv")));
    EXPECT_EQ(COrvProfile(dir.File("missing.krv")).GetString("Main", "Database"), Guarded(false));
    EXPECT_EQ(FileText(dir.File("missing.krv")).find(kGuardedPassword), std::string::npos);

    // The password typed into the chooser serves the string while the program runs.
    ASSERT_TRUE(doc->OnOpenDocument(dir.File("missing.krv")));
    EXPECT_EQ(PasswordQuestions(), 0);
    EXPECT_EQ(ui.unexpected, 0);
}

TEST_F(KorvaneDocPasswordTest, NoSaveWritesAPasswordWhereverTheStringCameFrom) {
    for (const char* connect :
         {"ODBC;DSN=club;UID=ja1abc;PWD=s3cret;", "ODBC;DSN=club;password={s3;cret};UID=ja1abc;"}) {
        SCOPED_TRACE(connect);
        doc->SetConnectString(connect);
        doc->WriteSettings(dir.File("log.krv"));
        EXPECT_EQ(COrvProfile(dir.File("log.krv")).GetString("Main", "Database"),
                  "ODBC;DSN=club;UID=ja1abc;");
        EXPECT_EQ(FileText(dir.File("log.krv")).find("s3"), std::string::npos);
    }
}

// The same on a real server: its string carries the role's password, which the log must not
// keep; a restarted program asks for it, or finds it in PostgreSQL's password file.
TEST_F(KorvaneDocPasswordTest, APostgresLogKeepsNoPasswordAndAsksOrReadsThePasswordFile) {
    if (auto why = PostgresThroughOdbc().unavailable()) GTEST_SKIP() << *why;
    const std::string connect = PostgresThroughOdbc().make(dir.File("pg"));
    const std::string password = CConnectString::Parse(connect).Get("PWD");
    ASSERT_FALSE(password.empty());
    ASSERT_TRUE(MakeNewLog(*doc, ui, dir.Path(), "JA1PWD", connect));
    const std::string settings = dir.File("JA1PWD.krv");
    EXPECT_EQ(FileText(settings).find(password), std::string::npos);
    EXPECT_EQ(CConnectString::Parse(COrvProfile(settings).GetString("Main", "Database")).Has("PWD"),
              false);

    Restart();
    {
        CPasswordAnswers answers(ui, {password});
        ASSERT_TRUE(doc->OnOpenDocument(settings));
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].user, "korvane");
        EXPECT_NE(answers.asked[0].failure.find("password"), std::string::npos);
    }

    const CPostgresPasswordFile passwordFile(dir, connect);
    Restart();
    EXPECT_TRUE(doc->OnOpenDocument(settings));
    EXPECT_EQ(PasswordQuestions(), 1);  // the one answered above
    EXPECT_EQ(ui.unexpected, 0);
}

// A data source that names its user in the driver manager's files: the password question
// shows that user in its ﾕｰｻﾞｰ名 box, as the server will take it.
TEST_F(KorvaneDocPasswordTest, ThePasswordQuestionShowsTheUserOfTheDataSource) {
    if (auto why = MariaThroughOdbc().unavailable()) GTEST_SKIP() << *why;
    const CConnectString server = CConnectString::Parse(MariaThroughOdbc().make(dir.File("m")));
    const CEnvironmentVariable noPassword("MYSQL_PWD", "");
    const CEnvironmentVariable userFile("ODBCINI", dir.File("odbc.ini"));
    dir.WriteBytes("odbc.ini",
                   "[club]\nDriver=" + server.Get("Driver") + "\nServer=" + server.Get("Server") +
                       "\nPort=" + server.Get("Port") + "\nDatabase=" + server.Get("Database") +
                       "\nUID=" + server.Get("Uid") + "\n");
    dir.WriteBytes("club.krv", "[Main]\r\nCall=JA1ABC\r\nDatabase=ODBC;DSN=club;\r\n");
    CPasswordAnswers answers(ui, {std::nullopt});
    EXPECT_FALSE(doc->OnOpenDocument(dir.File("club.krv")));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].user, server.Get("Uid"));
    EXPECT_EQ(answers.asked[0].dataSource, "ODBC;DSN=club;");
}

// A new log whose server refuses, or whose password question is cancelled, goes back to the
// welcome dialog with the call sign and the string as typed; cancelling that ends it.
TEST_F(KorvaneDocPasswordTest, ANewLogThatCannotConnectGoesBackToTheDialogWithWhatWasTyped) {
    const std::string refused = "ODBC;Driver=NoSuchDriverHere;Server=club;";
    const std::vector<std::string> typed = {refused, Guarded(false)};
    std::vector<std::pair<std::string, std::string>> shown;  // call sign, data source
    std::size_t welcomes = 0;
    ui.onDialog = [&](CDialogModel& model) {
        if (dynamic_cast<CPasswordModel*>(&model) != nullptr) return IDCANCEL;
        auto& welcome = dynamic_cast<CWelcomeModel&>(model);
        shown.emplace_back(welcome.callSign, welcome.dataSource);
        if (welcomes == typed.size()) return IDCANCEL;
        welcome.SetCallSign("JA1ABC");
        welcome.dataSource = typed[welcomes++];
        return IDOK;
    };
    EXPECT_FALSE(doc->OnNewDocument());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], (std::pair<std::string, std::string>{"JA1ABC", refused}));
    EXPECT_EQ(shown[2], (std::pair<std::string, std::string>{"JA1ABC", Guarded(false)}));
    EXPECT_EQ(PasswordQuestions(), 1);
    // The refusal was told; the cancelled question needs no word.
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].type, mb::OK);
    EXPECT_FALSE(doc->IsLogOpen());
}

}  // namespace
