#pragma once

#include <string>

#include "util/Exception.h"
#include "util/OrvString.h"

// The utility library's own failure: one message text.
class COrvException : public CException {
public:
    // The formatted text, for example COrvException("%i 行目が不正です｡", line).
    template <typename... Args>
    explicit COrvException(const char* format, const Args&... args)
        : m_strMessage(OrvFormat(format, args...)) {}

    // The other exception's error message, up to 1024 bytes.
    explicit COrvException(const CException& other);

    std::string ErrorMessage() const override { return m_strMessage; }

protected:
    std::string m_strMessage;
};
