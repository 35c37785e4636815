#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The fields of the text files the imports read, from their CP932 bytes.

// ASCII white space: space, TAB, LF, VT, FF, CR.
constexpr bool ImportIsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Without the white space at both ends. No CP932 trail byte is ASCII white space, nor is any
// byte of a UTF-8 character beyond ASCII, so trimming the bytes never cuts a character.
std::string_view ImportTrim(std::string_view cp932);

// The trimmed field as UTF-8, at most maxBytes CP932 bytes of it (never half a character).
// NUL bytes are dropped: one would cut the statement that stores the text short, and no CP932
// character holds a 0 byte, so dropping them cuts no character.
std::string ImportFieldText(std::string_view cp932, std::size_t maxBytes);
