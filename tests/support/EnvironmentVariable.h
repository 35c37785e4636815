#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets a variable of the environment (an empty value: unsets it) for its lifetime and puts the
// old value back afterwards; the programs started meanwhile inherit it.
class CEnvironmentVariable {
public:
    CEnvironmentVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    ~CEnvironmentVariable() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    CEnvironmentVariable(const CEnvironmentVariable&) = delete;
    CEnvironmentVariable& operator=(const CEnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
