#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "util/OrvDateTime.h"

// A view over one 58-byte record of a Turbo Hamlog .DBS file. The texts come out as UTF-8, cut
// at the first NUL byte and trimmed of white space at both ends (a full-width space stays);
// bytes that are not CP932 become U+FFFD. Valid as long as the bytes it views.
class CThlRecord {
public:
    static constexpr std::size_t kLength = 58;

    // No record: every text empty, deleted, an invalid date.
    CThlRecord();
    explicit CThlRecord(std::span<const unsigned char, kLength> bytes) : m_bytes(bytes.data()) {}

    // Any state byte but a space marks a deleted record.
    bool IsDeleted() const;
    std::string GetCall() const;
    std::string GetPortable() const;
    std::string GetCode() const;
    std::string GetLocator() const;
    // Always seven characters, trailing blanks included.
    std::string GetFreq() const;
    std::string GetMode() const;
    std::string GetName() const;
    std::string GetQsl() const;
    std::string GetSend() const;
    std::string GetRcv() const;
    // The report stored into [HIS] (offset 50) and the one stored into [MY] (offset 52).
    std::string GetHis() const;
    std::string GetMy() const;
    // The QSO's date and time in Japan Standard Time, seconds 0. A time marked as UTC (bit 7
    // of the minute byte) is moved on by nine hours, into the next day when it gets there.
    // Bytes that make no real date and time give status invalid.
    COrvDateTime GetDateTime() const;
    // The offset of the record's text entry in the .DBR file; 0 for none.
    std::uint32_t GetTextOffset() const;

private:
    const unsigned char* m_bytes;
};

// A view over one text entry of a .DBR file: three lengths, then the QTH and the two remarks.
// The texts are taken as stored, up to a NUL byte, converted to UTF-8. An entry that the end of
// the file cuts short gives what lies before the end, cut before a double-byte character the
// end splits.
class CThlTexts {
public:
    // No entry: three empty texts.
    CThlTexts() = default;
    // The bytes from the entry's start to the end of the file.
    explicit CThlTexts(std::span<const unsigned char> entry) : m_entry(entry) {}

    std::string GetQth() const;
    std::string GetRem1() const;
    std::string GetRem2() const;
    // Whether the end of the file cuts the entry short, so that a text is missing or cut.
    bool IsCut() const;

private:
    std::string Text(std::size_t index) const;

    std::span<const unsigned char> m_entry;
};
