#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text inside the program is UTF-8; every text file on disk is CP932 (Shift-JIS as Windows
// writes it). These convert at the file boundary and count lengths the way the fields do.

// CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD; nothing aborts.
std::string OrvCp932ToUtf8(std::string_view cp932);

// Appends the UTF-8 form of one code point.
void OrvAppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 to CP932. A character CP932 cannot hold becomes "?"; invalid UTF-8 bytes too.
std::string OrvUtf8ToCp932(std::string_view utf8);

// The number of bytes the UTF-8 text takes in CP932 (double-byte characters count two, ASCII
// and half-width katakana one, a character CP932 cannot hold one for its "?").
std::size_t OrvCp932Length(std::string_view utf8);

// The longest leading part of the UTF-8 text whose CP932 length is at most maxBytes, never
// splitting a character.
std::string OrvCutCp932(std::string_view utf8, std::size_t maxBytes);

// The largest position <= maxBytes at which the CP932 bytes can be cut without splitting a
// double-byte character (a lead byte followed by a byte of the trail range, even an undefined
// pair; a lead byte before any other byte stands alone, as the decoder takes it).
std::size_t OrvCp932CutPosition(std::string_view cp932, std::size_t maxBytes);

// True for a CP932 lead byte of a double-byte character.
constexpr bool OrvIsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The longest leading part of the UTF-8 text of at most maxBytes bytes, never splitting a
// character.
std::string OrvCutUtf8(std::string_view utf8, std::size_t maxBytes);

// True when the text is well-formed UTF-8 throughout: no overlong form, no surrogate, nothing
// above U+10FFFF, no sequence cut short.
bool OrvIsUtf8(std::string_view text);

// ASCII-only case folding and comparison (SQL names, INI keys); other bytes compare as they are.
std::string OrvAsciiUpper(std::string_view text);
std::string OrvAsciiLower(std::string_view text);
bool OrvEqualsNoCase(std::string_view a, std::string_view b);
// The decimal integer at the very start of the text (an optional sign, then digits; blanks are
// not passed over), as atoi reads it; 0 without one.
// Values beyond the 32-bit range saturate.
std::int32_t OrvLeadingInt(std::string_view text);
