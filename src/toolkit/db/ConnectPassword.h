#pragma once

#include <string>
#include <string_view>

class CDBException;

// A password is part of a connection string only on its way to the driver: what the program
// stores (the log's settings) or shows (messages, dialogs) never holds one. The operator types
// it when the driver asks, or the driver finds it in its own store (a DSN, PostgreSQL's
// password file).

// The connection string without any password pair, as it may be stored or shown; the text
// unchanged when it holds none.
std::string ConnectWithoutPassword(std::string_view connect);

// The password the string gives (braces removed); empty when it gives none.
std::string ConnectPassword(std::string_view connect);

// The string with password as its only password: for connecting, never for storing.
std::string ConnectWithPassword(std::string_view connect, std::string_view password);

// Whether a failed connection wants a password (none given, or a wrong one): the
// authorization states (28xxx), or a connection refused (08001, 08004) with a message about a
// password, as PostgreSQL's driver reports both.
bool NeedsPassword(const CDBException& e);

// The text with every occurrence of password made "****", for a driver's message that may
// repeat what it was given.
std::string HidePassword(std::string_view text, std::string_view password);
