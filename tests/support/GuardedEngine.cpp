#include "support/GuardedEngine.h"

#include <memory>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"

namespace {

class CCompletingConnection final : public IDbConnection {
public:
    CCompletingConnection(std::unique_ptr<IDbConnection> inner, std::string completed)
        : m_inner(std::move(inner)), m_completed(std::move(completed)) {}
    std::string CompletedConnectString() const override { return m_completed; }
    bool CanTransact() const override { return m_inner->CanTransact(); }
    void BeginTrans() override { m_inner->BeginTrans(); }
    void CommitTrans() override { m_inner->CommitTrans(); }
    void Rollback() override { m_inner->Rollback(); }
    void ExecuteSQL(std::string_view sql) override { m_inner->ExecuteSQL(sql); }
    void BeginInsertBatch() override { m_inner->BeginInsertBatch(); }
    void EndInsertBatch() override { m_inner->EndInsertBatch(); }
    std::size_t InsertsNotWritten() const override { return m_inner->InsertsNotWritten(); }
    std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                          bool readOnly) override {
        return m_inner->OpenCursor(sql, kind, readOnly);
    }

private:
    std::unique_ptr<IDbConnection> m_inner;
    std::string m_completed;
};

}  // namespace

CGuardedEngine::CGuardedEngine()
    : m_install(CDbEngine{
          "Guarded", [](const CConnectString& parsed) { return parsed.Get("Driver") == "Guarded"; },
          [this](std::string_view connect) -> std::unique_ptr<IDbConnection> {
              const CConnectString parsed = CConnectString::Parse(connect);
              const std::string password = parsed.Get("PWD");
              given.push_back(password);
              if (password.empty())
                  throw CDBException(DB_ERROR_ENGINE_FAILURE,
                                     "connection failed: fe_sendauth: no password supplied",
                                     "08001");
              if (password != kGuardedPassword)
                  throw CDBException(DB_ERROR_ENGINE_FAILURE,
                                     "FATAL:  password authentication failed for user \"" +
                                         parsed.Get("UID") + "\" (" + password + ")",
                                     "08001");
              if (parsed.Get("Database").empty())
                  throw CDBException(SQL_ERROR, "no database in DRIVER=Guarded;PWD=" + password,
                                     "HY000");
              auto inner = m_install.OpenBelow(
                  "ODBC;Driver={SQLite3};Database=" + parsed.Get("Database") + ";");
              return std::make_unique<CCompletingConnection>(
                  std::move(inner), "ODBC;Driver=Guarded;Database=" + parsed.Get("Database") +
                                        ";UID=" + parsed.Get("UID") + ";PWD=" + password + ";" +
                                        completedTail);
          }}) {}
