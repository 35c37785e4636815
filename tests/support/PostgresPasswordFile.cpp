#include "support/PostgresPasswordFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "toolkit/db/ConnectPassword.h"
#include "toolkit/db/ConnectString.h"

CPostgresPasswordFile::CPostgresPasswordFile(const CTempDir& dir, const std::string& connect)
    : m_variable("PGPASSFILE", Write(dir, connect)) {}

std::string CPostgresPasswordFile::Write(const CTempDir& dir, const std::string& connect) {
    const CConnectString server = CConnectString::Parse(connect);
    const std::string password = ConnectPassword(connect);
    if (password.empty()) return {};
    // host:port:database:user:password; libpq ignores a file that others may read.
    dir.WriteBytes("pgpass", server.Get("Server") + ":" + server.Get("Port") + ":" +
                                 server.Get("Database") + ":" + server.Get("Uid") + ":" + password +
                                 "\n");
    EXPECT_EQ(::chmod(dir.File("pgpass").c_str(), 0600), 0);
    return dir.File("pgpass");
}
