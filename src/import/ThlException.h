#pragma once

#include "util/OrvException.h"

// A failure of the Turbo Hamlog reader, so that the import dialog can tell it from a database
// failure. Built from a message format with its arguments, or from another exception whose
// message (up to 1024 bytes) it takes over.
class CThlException : public COrvException {
public:
    using COrvException::COrvException;
};
