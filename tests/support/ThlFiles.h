#pragma once

// A small writer of Turbo Hamlog .DBS/.DBR bytes for the reader's tests: records built field
// by field, the header with its date and count, the text entries after a .DBR header of their
// own.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace thl_test {

inline void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// One 58-byte record; the text fields are written as given and filled with spaces.
struct CRecordBytes {
    std::array<unsigned char, 58> bytes{};

    CRecordBytes() {
        bytes.fill(' ');
        Freq({0x6C, 0x6A, 0x15, 0x82});  // 14.35
        Date(101, 4, 1, 12, 0);
        Report(50, 59, ' ');
        Report(52, 59, ' ');
        TextOffset(0);
    }
    CRecordBytes& Put(std::size_t offset, std::size_t width, std::string_view text) {
        for (std::size_t i = 0; i < width; ++i)
            bytes[offset + i] = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        return *this;
    }
    CRecordBytes& State(unsigned char state) {
        bytes[0] = state;
        return *this;
    }
    CRecordBytes& Call(std::string_view text) { return Put(1, 7, text); }
    CRecordBytes& Portable(std::string_view text) { return Put(8, 3, text); }
    CRecordBytes& Code(std::string_view text) { return Put(11, 6, text); }
    CRecordBytes& Locator(std::string_view text) { return Put(17, 6, text); }
    CRecordBytes& Freq(std::array<unsigned char, 4> freq) {
        std::copy(freq.begin(), freq.end(), bytes.begin() + 23);
        return *this;
    }
    CRecordBytes& Mode(std::string_view text) { return Put(27, 3, text); }
    CRecordBytes& Name(std::string_view text) { return Put(30, 12, text); }
    CRecordBytes& Qsl(std::string_view q, std::string_view s, std::string_view r) {
        Put(42, 1, q);
        Put(43, 1, s);
        return Put(44, 1, r);
    }
    // The raw date bytes: year byte, month, day, hour, minute byte.
    CRecordBytes& Date(unsigned char year, unsigned char month, unsigned char day,
                       unsigned char hour, unsigned char minute) {
        bytes[45] = year;
        bytes[46] = month;
        bytes[47] = day;
        bytes[48] = hour;
        bytes[49] = minute;
        return *this;
    }
    CRecordBytes& Report(std::size_t offset, unsigned char value, unsigned char extra) {
        bytes[offset] = value;
        bytes[offset + 1] = extra;
        return *this;
    }
    CRecordBytes& TextOffset(std::uint32_t offset) {
        for (int i = 0; i < 4; ++i)
            bytes[54 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(offset >> (8 * i));
        return *this;
    }
};

// One .DBR entry: the three lengths, then the texts.
inline std::string TextEntry(std::string_view qth, std::string_view rem1, std::string_view rem2) {
    std::string entry;
    entry += static_cast<char>(qth.size());
    entry += static_cast<char>(rem1.size());
    entry += static_cast<char>(rem2.size());
    entry.append(qth).append(rem1).append(rem2);
    return entry;
}

// A .DBS/.DBR pair. Each record added with its texts points at its own entry.
class CPair {
public:
    // The .DBR file's own header: bytes that would read as nonzero lengths of texts.
    static constexpr std::string_view kDbrHeader = "\x05\x05\x05HAMLOGDBR0123456";

    std::array<unsigned char, 3> updateDate{99, 12, 31};
    // The header's count; negative: the number of records added.
    std::int64_t headerCount = -1;

    CPair() : m_dbr(kDbrHeader) {}

    // Adds a record and its text entry at the end of the .DBR file.
    void Add(CRecordBytes record, std::string_view qth, std::string_view rem1,
             std::string_view rem2) {
        record.TextOffset(static_cast<std::uint32_t>(m_dbr.size()));
        m_dbr += TextEntry(qth, rem1, rem2);
        m_records.push_back(record);
    }
    // Adds a record as it is, its text offset included.
    void AddRaw(const CRecordBytes& record) { m_records.push_back(record); }
    std::string& Dbr() { return m_dbr; }

    std::string Dbs() const {
        std::string bytes(449, '\0');
        bytes[0] = 0x1A;
        bytes[1] = static_cast<char>(updateDate[0]);
        bytes[2] = static_cast<char>(updateDate[1]);
        bytes[3] = static_cast<char>(updateDate[2]);
        const auto count = headerCount < 0 ? static_cast<std::uint32_t>(m_records.size())
                                           : static_cast<std::uint32_t>(headerCount);
        PutLe(bytes, 4, count, 4);
        PutLe(bytes, 8, 449, 2);
        PutLe(bytes, 10, 58, 2);
        for (const CRecordBytes& r : m_records)
            bytes.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
        return bytes;
    }

private:
    std::vector<CRecordBytes> m_records;
    std::string m_dbr;
};

}  // namespace thl_test
