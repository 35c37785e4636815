#pragma once

#include <string>
#include <vector>

#include "toolkit/db/DbEngine.h"

// The one password the guarded engine takes.
inline constexpr const char* kGuardedPassword = "s3cret";

// "Driver=Guarded" ahead of the real engines for its lifetime: the SQLite file its "Database"
// names, behind a password. Without "PWD" or with another one it refuses as PostgreSQL's driver
// does (08001, "no password supplied", "password authentication failed"); without "Database" it
// fails otherwise and repeats the password in its message, as a careless driver may. An open
// connection reports a completed string of its own, the password among its attributes, as
// PostgreSQL's driver gives every attribute back.
class CGuardedEngine {
public:
    CGuardedEngine();

    // The password of every connection asked for, in order ("" for none).
    std::vector<std::string> given;
    // Attributes the completed string has after the given ones ("Timeout=30;" unless set).
    std::string completedTail = "Timeout=30;";

private:
    CDbEngineInstall m_install;
};
