/*
 * Rewraps any CException as this library's own, keeping its text.
 */
#include "util/OrvException.h"

namespace {
constexpr std::size_t kMaxCopiedMessage = 1024;
}

// The original's concrete type is lost.
COrvException::COrvException(const CException& other) {
    other.GetErrorMessage(m_strMessage, kMaxCopiedMessage);
}
