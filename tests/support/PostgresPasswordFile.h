#pragma once

#include <string>

#include "support/EnvironmentVariable.h"
#include "support/TempDir.h"

// PostgreSQL's password file for the role a connection string names, in dir, for its lifetime
// (PGPASSFILE, which the programs started meanwhile inherit): how a program that opens a log
// from its settings file, which keep no password, reaches the test server. A string without a
// password gets no file, and PGPASSFILE is unset.
class CPostgresPasswordFile {
public:
    CPostgresPasswordFile(const CTempDir& dir, const std::string& connect);

private:
    static std::string Write(const CTempDir& dir, const std::string& connect);
    CEnvironmentVariable m_variable;
};
