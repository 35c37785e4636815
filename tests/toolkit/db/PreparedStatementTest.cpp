#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/EngineConnects.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"

namespace {

// Rows written as the program writes them: through a recordset's field exchange.
class CCallSet : public CRecordset {
public:
    explicit CCallSet(CDatabase* database) : CRecordset(database) {}
    std::int32_t id = 0;
    std::string call;
    COrvDateTime when;

protected:
    std::string GetDefaultSQL() const override { return "[q]"; }
    OpenType GetDefaultType() const override { return dynaset; }
    void DoFieldExchange(CFieldExchange& fx) override {
        fx.Int("[ID]", id);
        fx.Text("[CALL]", call);
        fx.DateTime("[WHEN]", when);
    }
};

// How a statement is prepared: by the engine itself, or as an engine that prepares nothing
// (the values put into the text as literals).
enum class Preparer { engine, literals };

class PreparedStatementTest
    : public ::testing::TestWithParam<std::tuple<CEngineConnect, Preparer>> {
protected:
    void SetUp() override {
        const CEngineConnect& engine = std::get<0>(GetParam());
        if (const auto reason = engine.unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(engine.make(dir.File("log.db")));
        db.ExecuteSQL("CREATE TABLE [q] ([ID] int, [CALL] varchar(255), [WHEN] datetime)");
        CCallSet set(&db);
        set.Open();
        const struct {
            int id;
            const char* call;
            COrvDateTime when;
        } rows[] = {
            {1, "JA1ABC", COrvDateTime(2024, 5, 1, 10, 0, 0)},
            {2, "JA1ABC", COrvDateTime(2024, 5, 1, 10, 10, 0)},
            {3, "JA1ABC", COrvDateTime(2024, 5, 1, 10, 10, 1)},
            {4, "JA1'X", COrvDateTime(2024, 5, 1, 10, 5, 30)},
            {5, "７Ｋ１ＡＢＣ", COrvDateTime(1999, 12, 31, 23, 59, 59)},
        };
        for (const auto& row : rows) {
            set.AddNew();
            set.id = row.id;
            set.call = row.call;
            set.when = row.when;
            set.Update();
        }
    }

    std::unique_ptr<IDbStatement> Prepare(const std::string& sql) {
        IDbConnection& connection = db.Engine();
        return std::get<1>(GetParam()) == Preparer::engine ? connection.Prepare(sql)
                                                           : connection.IDbConnection::Prepare(sql);
    }

    static std::vector<std::int64_t> Ids(IDbStatement& statement) {
        std::vector<std::int64_t> ids;
        std::vector<CDbValue> row;
        while (statement.Next(row)) {
            if (const auto* id = std::get_if<std::int64_t>(&row.at(0)))
                ids.push_back(*id);
            else if (const auto* real = std::get_if<double>(&row.at(0)))
                ids.push_back(static_cast<std::int64_t>(*real));
            else if (const auto* text = std::get_if<std::string>(&row.at(0)))
                ids.push_back(std::stoll(*text));
        }
        return ids;
    }

    CTempDir dir;
    CDatabase db;
};

std::string PreparedName(
    const ::testing::TestParamInfo<std::tuple<CEngineConnect, Preparer>>& info) {
    return std::get<0>(info.param).name +
           (std::get<1>(info.param) == Preparer::engine ? "_Engine" : "_Literals");
}

INSTANTIATE_TEST_SUITE_P(Engines, PreparedStatementTest,
                         ::testing::Combine(::testing::ValuesIn(EngineConnects()),
                                            ::testing::Values(Preparer::engine,
                                                              Preparer::literals)),
                         PreparedName);

// A look-up of the duplicate check, run again and again with other values: the call sign as
// text (quotes and full-width letters as they are), both ends of a date window included, as the
// dates were written.
TEST_P(PreparedStatementTest, EachRunFindsTheRowsOfItsValues) {
    const auto statement =
        Prepare("SELECT [ID] FROM [q] WHERE CALL=? AND [WHEN]>=? AND [WHEN]<=? ORDER BY [ID]");
    const struct {
        const char* call;
        CDbDateTime from;
        CDbDateTime to;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"JA1ABC", {2024, 5, 1, 10, 0, 0}, {2024, 5, 1, 10, 10, 0}, {1, 2}},
        {"JA1ABC", {2024, 5, 1, 10, 0, 1}, {2024, 5, 1, 10, 10, 1}, {2, 3}},
        {"JA1ABC", {2024, 5, 1, 9, 0, 0}, {2024, 5, 1, 9, 59, 59}, {}},
        {"JA1'X", {2024, 5, 1, 10, 5, 30}, {2024, 5, 1, 10, 5, 30}, {4}},
        {"７Ｋ１ＡＢＣ", {1999, 12, 31, 0, 0, 0}, {2000, 1, 1, 0, 0, 0}, {5}},
        {"JA1AB", {2024, 1, 1, 0, 0, 0}, {2025, 1, 1, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const CDbParamValue values[] = {std::string_view(c.call), c.from, c.to};
        statement->Execute(values);
        EXPECT_EQ(Ids(*statement), c.ids);
    }
}

// A run stopped after its first row leaves nothing half read: the next run and a write in the
// same transaction go on.
TEST_P(PreparedStatementTest, ARunClosedEarlyKeepsTheConnectionWorking) {
    const auto statement = Prepare("SELECT [ID] FROM [q] WHERE [ID]>=? ORDER BY [ID]");
    db.BeginTrans();
    const CDbParamValue one[] = {std::int64_t{1}};
    statement->Execute(one);
    std::vector<CDbValue> row;
    ASSERT_TRUE(statement->Next(row));
    statement->Close();
    EXPECT_FALSE(statement->Next(row));
    db.ExecuteSQL("INSERT INTO [q] ([ID], [CALL]) VALUES (6, 'JA2XYZ')");
    const CDbParamValue five[] = {std::int64_t{5}};
    statement->Execute(five);
    EXPECT_EQ(Ids(*statement), (std::vector<std::int64_t>{5, 6}));
    db.CommitTrans();
}

TEST_P(PreparedStatementTest, TheWrongNumberOfValuesIsRefused) {
    const auto statement = Prepare("SELECT [ID] FROM [q] WHERE CALL=? AND [ID]=?");
    const CDbParamValue values[] = {std::string_view("JA1ABC")};
    EXPECT_THROW(statement->Execute(values), CDBException);
}

}  // namespace
