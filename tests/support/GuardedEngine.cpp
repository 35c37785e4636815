#include "support/GuardedEngine.h"

#include <memory>

#include "support/ForwardingConnection.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"

namespace {

class CCompletingConnection final : public CForwardingConnection {
public:
    CCompletingConnection(std::unique_ptr<IDbConnection> inner, std::string completed)
        : CForwardingConnection(std::move(inner)), m_completed(std::move(completed)) {}
    std::string CompletedConnectString() const override { return m_completed; }

private:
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
