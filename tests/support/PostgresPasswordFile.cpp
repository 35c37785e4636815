#include "support/PostgresPasswordFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "toolkit/db/ConnectString.h"

CPostgresPasswordFile::CPostgresPasswordFile(const CTempDir& dir, const std::string& connect)
    : m_variable("PGPASSFILE", Write(dir, connect)) {}

std::string CPostgresPasswordFile::Write(const CTempDir& dir, const std::string& connect) {
    const CConnectString server = CConnectString::Parse(connect);
    if (!server.Has("PWD")) return {};
    // host:port:database:user:password; libpq ignores a file that others may read.
    dir.WriteBytes("pgpass", server.Get("Server") + ":" + server.Get("Port") + ":" +
                                 server.Get("Database") + ":" + server.Get("Uid") + ":" +
                                 server.Get("PWD") + "\n");
    EXPECT_EQ(::chmod(dir.File("pgpass").c_str(), 0600), 0);
    return dir.File("pgpass");
}
