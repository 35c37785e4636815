/*
 * Splits the bytes of an ADI or ADX file into header fields and numbered records, with upper-case
 * field names and UTF-8 values. AdifReadFile loads the file, AdifFormatOf picks the format, and
 * AdifParse runs one CReader over a view of the bytes. A damaged record does not stop the reading:
 * it becomes a record with only its number and problem, and reading goes on after the next record
 * end if there is one. The result is moved out of the reader at the end, so each CReader serves
 * for a single read.
 */
#include "import/AdifReader.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "import/ImportText.h"
#include "util/OrvException.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Keeps a stray "<" in running text from being taken for the start of a very long name.
constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxLengthDigits = 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Bytes of the form 10xxxxxx continue a UTF-8 character, so no text may be cut just before one.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte no sequence starts with.
std::size_t SequenceLength(unsigned char c) {
    // Judges by the first byte only. 0xC0, 0xC1 and everything from 0xF5 up start no valid
    // sequence and give 0, as continuation bytes do.
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// A character reference as UTF-8: one that names no character (NUL, a surrogate, past
// U+10FFFF) gives U+FFFD.
void AppendReference(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    OrvAppendUtf8(out, static_cast<char32_t>(cp));
}

// at must not lie past the end, or the unsigned subtraction wraps round.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() &&
           OrvEqualsNoCase(text.substr(at, prefix.size()), prefix);
}

// Finds the prefix, in any case, from at on.
std::size_t FindNoCase(std::string_view text, std::string_view prefix, std::size_t at) {
    // Jumps from one "<" to the next, so the prefix itself has to begin with "<".
    for (std::size_t i = text.find('<', at); i != std::string_view::npos;
         i = text.find('<', i + 1)) {
        if (StartsWithNoCase(text, i, prefix)) return i;
    }
    return std::string_view::npos;
}

// Keeps views of the bytes and the file name, which must outlive it. The texts in m_file are its
// own copies.
class CReader {
public:
    CReader(std::string_view bytes, std::string_view fileName) : m_fileName(fileName) {
        if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
        m_text = bytes;
        // Decided once for the whole file: UTF-8 if all of it is valid, otherwise CP932. The
        // choice also controls how DataEnd treats field lengths.
        m_file.cp932 = !OrvIsUtf8(bytes);
    }

    CAdifFile ReadAdi();
    CAdifFile ReadAdx();

private:
    struct CTag {
        std::string_view name;
        bool hasLength = false;
        std::size_t length = 0;
        std::size_t end = 0;  // just after '>'
    };

    std::string Text(std::string_view bytes) const {
        return m_file.cp932 ? OrvCp932ToUtf8(bytes) : std::string(bytes);
    }
    // Upper case here is what lets CAdifRecord::Find compare names exactly.
    std::string Name(std::string_view bytes) const { return OrvAsciiUpper(Text(bytes)); }
    // Counts from 1 and includes records with a problem, so a number points to the same place in
    // the file whatever went wrong before it.
    int NextNumber() const { return static_cast<int>(m_file.records.size()) + 1; }
    void AddProblem(std::string problem) {
        CAdifRecord record;
        record.number = NextNumber();
        record.problem = std::move(problem);
        m_file.records.push_back(std::move(record));
    }
    void AddCutOff() {
        // The number is taken before AddProblem adds the record, so the message and the record
        // agree.
        AddProblem(OrvFormat("%s の %i 件目のﾚｺｰﾄﾞはﾌｧｲﾙの終わりで途切れています｡",
                             std::string(m_fileName), NextNumber()));
    }

    bool ParseTag(std::size_t at, CTag& tag) const;
    bool IsEndTag(const CTag& tag) const {
        return !tag.hasLength &&
               (OrvEqualsNoCase(tag.name, "EOR") || OrvEqualsNoCase(tag.name, "EOH"));
    }
    bool IsGoodEnd(std::size_t pos) const;
    std::size_t CharacterEnd(std::size_t start, std::size_t characters) const;
    std::size_t DataEnd(std::size_t start, std::size_t length) const;

    std::size_t NextRecordEnd(std::size_t from) const;
    std::string XmlText(std::string_view bytes) const;

    std::string_view m_text;
    std::string_view m_fileName;
    CAdifFile m_file;
    // The last record end found and where the search for it began: the fields are read front
    // to back, so each part of the file is searched once, even in a file without record ends.
    mutable std::size_t m_eorFrom = std::string_view::npos;
    mutable std::size_t m_eorAt = std::string_view::npos;
};

std::size_t CReader::NextRecordEnd(std::size_t from) const {
    // An earlier answer still holds if its search began at or before from and its hit is not
    // behind from. After a search from 10 that found 500, a question from 200 gets 500 at once,
    // while one from 505 searches again. A search that found nothing also answers for every later
    // position.
    const bool known = m_eorFrom != std::string_view::npos && m_eorFrom <= from &&
                       (m_eorAt == std::string_view::npos || m_eorAt >= from);
    if (!known) {
        m_eorFrom = from;
        m_eorAt = FindNoCase(m_text, "<eor>", from);
    }
    return m_eorAt;
}

// <NAME:LENGTH> or <NAME:LENGTH:TYPE>, or <NAME> (the record and header ends).
bool CReader::ParseTag(std::size_t at, CTag& tag) const {
    const std::string_view s = m_text;
    std::size_t i = at + 1;
    const std::size_t nameStart = i;
    // Runs one character past the limit, so that a name that is too long can be told from one of
    // exactly the longest length.
    while (i < s.size() && i - nameStart <= kMaxNameLength && s[i] != ':' && s[i] != '<' &&
           s[i] != '>' && s[i] != '{' && s[i] != '}' && s[i] != ',' &&
           static_cast<unsigned char>(s[i]) >= 0x20)
        ++i;
    if (i >= s.size() || i == nameStart || i - nameStart > kMaxNameLength) return false;
    tag.name = s.substr(nameStart, i - nameStart);
    // Rejects text such as "< 5 >" in a remark, which would otherwise look like a tag.
    if (tag.name.front() == ' ' || tag.name.back() == ' ') return false;
    if (s[i] == '>') {
        tag.hasLength = false;
        tag.end = i + 1;
        return true;
    }
    if (s[i] != ':') return false;
    ++i;
    const std::size_t digitsStart = i;
    std::size_t length = 0;
    // One digit more than allowed is read so that too many can be noticed below.
    while (i < s.size() && IsDigit(s[i]) && i - digitsStart <= kMaxLengthDigits) {
        // Any length beyond the file runs past it; saturating keeps the sum from wrapping.
        if (length <= s.size()) length = length * 10 + static_cast<std::size_t>(s[i] - '0');
        ++i;
    }
    if (i == digitsStart || i >= s.size() || i - digitsStart > kMaxLengthDigits) return false;
    if (s[i] == ':') {
        ++i;
        // The type is checked for its form and then dropped; the value is kept as text whatever
        // its type.
        const std::size_t typeStart = i;
        while (i < s.size() && i - typeStart < 16 && IsAlnum(s[i])) ++i;
        if (i >= s.size()) return false;
    }
    if (s[i] != '>') return false;
    tag.hasLength = true;
    tag.length = length;
    tag.end = i + 1;
    return true;
}

// Where data can end: the end of the file, white space or the start of a tag.
bool CReader::IsGoodEnd(std::size_t pos) const {
    // Exactly at the end of the text is a good end, anything beyond it is not.
    if (pos >= m_text.size()) return pos == m_text.size();
    if (ImportIsBlank(m_text[pos])) return true;
    CTag tag;
    // A tag without a length counts only if it is EOR or EOH, so "<b>" inside a remark does not
    // pass for the end of the data.
    return m_text[pos] == '<' && ParseTag(pos, tag) && (tag.hasLength || IsEndTag(tag));
}

// The end of so many UTF-8 characters from start; npos when the file ends first.
std::size_t CReader::CharacterEnd(std::size_t start, std::size_t characters) const {
    std::size_t pos = start;
    for (std::size_t k = 0; k < characters; ++k) {
        if (pos >= m_text.size()) return std::string_view::npos;
        // A byte that starts no sequence counts as one character, so the loop moves on over
        // damaged text. A sequence cut off by the end of the file takes pos past it and gives
        // npos.
        const std::size_t length = SequenceLength(static_cast<unsigned char>(m_text[pos]));
        pos += length == 0 ? 1 : length;
    }
    return pos <= m_text.size() ? pos : std::string_view::npos;
}

// The end of the data of a field whose length is inside the file (see AdifParse). Only the
// byte count may take in text such as "<eor>" (a remark can hold it); a count that does not fit
// is a wrong one, and the data it gives never takes a record end in.
std::size_t CReader::DataEnd(std::size_t start, std::size_t length) const {
    // Cannot overflow, because ReadAdi has already checked that the length fits in what is left of
    // the file.
    const std::size_t byteEnd = start + length;
    const std::size_t eor = NextRecordEnd(start);
    const auto holdsRecordEnd = [&](std::size_t end) {
        return eor != std::string_view::npos && eor < end;
    };
    const auto wholeCharacter = [&](std::size_t end) {
        return m_file.cp932 || end >= m_text.size() || !IsContinuation(m_text[end]);
    };
    // The byte count is tried first. Some files count characters instead: two kanji take six UTF-8
    // bytes, and a length of 2 then ends inside the first one. The byte end fails here, and the
    // character count below gives the right end, six bytes on.
    if (wholeCharacter(byteEnd) && IsGoodEnd(byteEnd)) return byteEnd;
    if (!m_file.cp932) {
        const std::size_t charEnd = CharacterEnd(start, length);
        if (charEnd != std::string_view::npos && charEnd != byteEnd && IsGoodEnd(charEnd) &&
            !holdsRecordEnd(charEnd))
            return charEnd;
    }
    // Neither count fits. The byte count is used but stops at the next record end, so the
    // following record is not swallowed, and steps back to the start of a character in UTF-8.
    std::size_t end = byteEnd;
    if (eor != std::string_view::npos && eor < end) end = eor;
    while (end > start && !wholeCharacter(end)) --end;
    return end;
}

CAdifFile CReader::ReadAdi() {
    const std::string_view s = m_text;
    // Collects the fields since the last EOH or EOR; which of the two comes next decides whether
    // they are the header or a record.
    std::vector<CAdifField> fields;
    bool headerDone = false;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t at = s.find('<', pos);
        if (at == std::string_view::npos) break;
        CTag tag;
        if (!ParseTag(at, tag)) {
            // Goes on just behind this "<", since a real tag may follow within the same text.
            pos = at + 1;  // text between fields
            continue;
        }
        if (!tag.hasLength) {
            if (OrvEqualsNoCase(tag.name, "EOH")) {
                // Only the first EOH before any record gives the header. The fields in front of a
                // later one are dropped.
                if (!headerDone && m_file.records.empty()) m_file.header = std::move(fields);
                fields.clear();
                headerDone = true;
            } else if (OrvEqualsNoCase(tag.name, "EOR")) {
                // An EOR without fields still makes a record and takes a number; AdifToQso then
                // refuses it for its missing call sign.
                CAdifRecord record;
                record.number = NextNumber();
                const std::size_t count = fields.size();
                record.fields = std::move(fields);
                fields.clear();
                fields.reserve(count);  // the next record is likely as long
                m_file.records.push_back(std::move(record));
            }
            pos = tag.end;
            continue;
        }
        const std::size_t start = tag.end;
        // Compared with what is left instead of adding to start, which a huge length could
        // overflow.
        if (tag.length > s.size() - start) {
            // Whatever follows is inside the field; the next record end, if any, is where
            // the records can go on.
            const std::size_t eor = NextRecordEnd(start);
            if (eor == std::string_view::npos) {
                // With no record end left there is nowhere to go on. The records read so far are
                // still returned.
                AddCutOff();
                return std::move(m_file);
            }
            AddProblem(OrvFormat("%s の %i 件目のﾚｺｰﾄﾞの %s の長さがﾌｧｲﾙの終わりを越えています｡",
                                 std::string(m_fileName), NextNumber(), Name(tag.name)));
            fields.clear();
            // The length of "<eor>", so reading continues right behind it.
            pos = eor + 5;
            continue;
        }
        const std::size_t end = DataEnd(start, tag.length);
        fields.push_back({Name(tag.name), Text(s.substr(start, end - start))});
        pos = end;
    }
    // Fields without a closing EOR are reported as a cut-off record and not taken as a whole one.
    if (!fields.empty()) AddCutOff();
    return std::move(m_file);
}

// The text of an XML element: character data, entities and CDATA sections.
std::string CReader::XmlText(std::string_view bytes) const {
    // Converted before the scan, because the second byte of a CP932 character can equal an ASCII
    // character such as "]". In UTF-8 no byte of a longer character can.
    const std::string text = Text(bytes);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            // The content is copied as it stands, so "&amp;" inside CDATA stays five characters. A
            // section that is not closed runs to the end of the text.
            const std::size_t close = text.find("]]>", i + 9);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            out.append(text, i + 9, end - i - 9);
            i = close == std::string::npos ? text.size() : close + 3;
            continue;
        }
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        // No semicolon within 12 bytes means a bare ampersand, as in "A & B", which is kept as
        // text.
        if (semi == std::string::npos || semi - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view entity(text.data() + i + 1, semi - i - 1);
        if (entity == "amp") {
            out += '&';
        } else if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() >= 2 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            std::uint32_t cp = 0;
            // At least one digit is needed: "&#x;" is not a reference and stays in the text as
            // written. "&#x41;" and "&#65;" both give "A".
            bool valid = entity.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; k < entity.size() && valid; ++k) {
                const char c = entity[k];
                int digit = -1;
                if (IsDigit(c)) digit = c - '0';
                if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                valid = digit >= 0;
                // Stops growing once past the last code point, so long digit strings cannot
                // overflow 32 bits. The value is then out of range and becomes U+FFFD.
                if (valid && cp <= 0x10FFFF)
                    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
            if (!valid) {
                out += text[i++];
                continue;
            }
            AppendReference(out, cp);
        } else {
            out += text[i++];
            continue;
        }
        i = semi + 1;
    }
    return out;
}

// The name and the attributes are views into the file's bytes and are not yet converted to UTF-8.
struct CXmlTag {
    std::string_view name;
    bool closing = false;
    bool empty = false;  // <NAME/>
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    std::size_t end = 0;
};

bool IsXmlNameChar(char c) {
    // Bytes from 0x80 up are accepted whatever character they belong to, so names that are not
    // ASCII pass too.
    return IsAlnum(c) || c == '_' || c == '-' || c == '.' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Expects a new CXmlTag: the flags and attributes are only set or added to, not reset. After false
// the tag may be half filled and must not be used.
bool ParseXmlTag(std::string_view s, std::size_t at, CXmlTag& tag) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    while (i < s.size() && IsXmlNameChar(s[i])) ++i;
    if (i == nameStart) return false;
    tag.name = s.substr(nameStart, i - nameStart);
    for (;;) {
        while (i < s.size() && ImportIsBlank(s[i])) ++i;
        if (i >= s.size()) return false;
        if (s[i] == '>') {
            tag.end = i + 1;
            return true;
        }
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>' && !tag.closing) {
            tag.empty = true;
            tag.end = i + 2;
            return true;
        }
        // Only blanks may follow the name in an end tag.
        if (tag.closing) return false;
        const std::size_t attrStart = i;
        while (i < s.size() && IsXmlNameChar(s[i])) ++i;
        if (i == attrStart) return false;
        const std::string_view attr = s.substr(attrStart, i - attrStart);
        while (i < s.size() && ImportIsBlank(s[i])) ++i;
        if (i >= s.size() || s[i] != '=') return false;
        ++i;
        while (i < s.size() && ImportIsBlank(s[i])) ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
        const char quote = s[i++];
        // Searching for the same quote lets a value hold ">" or the other kind of quote without
        // ending the tag.
        const std::size_t close = s.find(quote, i);
        if (close == std::string_view::npos) return false;
        tag.attributes.emplace_back(attr, s.substr(i, close - i));
        i = close + 1;
    }
}

std::string_view Attribute(const CXmlTag& tag, std::string_view name) {
    // A missing attribute and an empty one give the same empty view, and the first of several with
    // the same name wins.
    for (const auto& [key, value] : tag.attributes)
        if (OrvEqualsNoCase(key, name)) return value;
    return {};
}

CAdifFile CReader::ReadAdx() {
    const std::string_view s = m_text;
    enum { outside, header, record } state = outside;
    CAdifRecord current;
    std::size_t pos = 0;
    // Gives up the record being read: its problem, and reading on after its end.
    const auto refuseRecord = [&](std::size_t from) -> bool {
        // False means that no record end is left and the caller has to return the file. After
        // true, pos is behind the refused record and the caller simply goes on with the loop.
        const std::size_t close = FindNoCase(s, "</RECORD", from);
        if (close == std::string_view::npos) {
            AddCutOff();
            return false;
        }
        AddProblem(
            OrvFormat("%s の %i 件目のﾚｺｰﾄﾞが不正です｡", std::string(m_fileName), NextNumber()));
        const std::size_t gt = s.find('>', close);
        pos = gt == std::string_view::npos ? s.size() : gt + 1;
        state = outside;
        return true;
    };
    while (pos < s.size()) {
        const std::size_t at = s.find('<', pos);
        if (at == std::string_view::npos) break;
        if (s.compare(at, 4, "<!--") == 0 || s.compare(at, 2, "<?") == 0 ||
            s.compare(at, 2, "<!") == 0) {
            // "<!--" has to be tested before "<!", because a comment may hold ">" and ends only at
            // "-->".
            const std::string_view closer = s.compare(at, 4, "<!--") == 0 ? "-->"
                                            : s.compare(at, 2, "<?") == 0 ? "?>"
                                                                          : ">";
            const std::size_t close = s.find(closer, at + 2);
            if (close == std::string_view::npos) break;
            pos = close + closer.size();
            continue;
        }
        CXmlTag tag;
        if (!ParseXmlTag(s, at, tag)) {
            // Inside a record a broken tag spoils the record, as its fields can no longer be told
            // apart. Elsewhere it is passed over like text.
            if (state == record) {
                if (!refuseRecord(at)) return std::move(m_file);
                continue;
            }
            pos = at + 1;
            continue;
        }
        pos = tag.end;
        if (OrvEqualsNoCase(tag.name, "RECORD")) {
            if (tag.closing) {
                if (state == record) {
                    current.number = NextNumber();
                    m_file.records.push_back(std::move(current));
                    current = {};
                }
                state = outside;
            } else if (tag.empty) {
                current.number = NextNumber();
                m_file.records.push_back(std::move(current));
                current = {};
            } else {
                if (state == record && !refuseRecord(at)) return std::move(m_file);
                current = {};
                state = record;
            }
            continue;
        }
        if (OrvEqualsNoCase(tag.name, "HEADER")) {
            state = tag.closing || tag.empty ? outside : header;
            continue;
        }
        if (state == outside || tag.closing) continue;  // <ADX>, <RECORDS> and their ends

        std::string value;
        if (!tag.empty) {
            // A field holds text only: its end is the next tag that is not CDATA.
            std::size_t scan = tag.end;
            std::size_t close = std::string_view::npos;
            // A CDATA section may itself contain "<", so each one is skipped whole, up to its
            // "]]>", before looking for the end tag.
            while ((close = s.find('<', scan)) != std::string_view::npos &&
                   s.compare(close, 9, "<![CDATA[") == 0) {
                const std::size_t cdataEnd = s.find("]]>", close + 9);
                if (cdataEnd == std::string_view::npos) {
                    close = std::string_view::npos;
                    break;
                }
                scan = cdataEnd + 3;
            }
            CXmlTag end;
            // The next tag must be the field's own end tag, in any case of letters. An element or
            // comment nested in the value therefore refuses the whole record, while in the header
            // only that field is skipped.
            if (close == std::string_view::npos || !ParseXmlTag(s, close, end) || !end.closing ||
                !OrvEqualsNoCase(end.name, tag.name)) {
                if (state == record) {
                    if (!refuseRecord(at)) return std::move(m_file);
                    continue;
                }
                pos = close == std::string_view::npos ? s.size() : close;
                continue;
            }
            value = XmlText(s.substr(tag.end, close - tag.end));
            pos = end.end;
        }
        std::string name;
        if (OrvEqualsNoCase(tag.name, "APP")) {
            // PROGRAMID "KORVANE" with FIELDNAME "CODE" gives APP_KORVANE_CODE, the same name the
            // field has in an ADI file, so AdifToQso needs to know only one form.
            name = "APP_" + Name(Attribute(tag, "PROGRAMID")) + "_" +
                   Name(Attribute(tag, "FIELDNAME"));
        } else if (OrvEqualsNoCase(tag.name, "USERDEF")) {
            // A user field without its name keeps the element's, so that no field is nameless.
            const std::string_view named = Attribute(tag, "FIELDNAME");
            // The header defines user fields by number, so FIELDID "1" gives USERDEF1 there. In a
            // record the field goes by its own name.
            name = state == header || named.empty() ? "USERDEF" + Name(Attribute(tag, "FIELDID"))
                                                    : Name(named);
        } else {
            name = Name(tag.name);
        }
        if (state == header) {
            m_file.header.push_back({std::move(name), std::move(value)});
        } else {
            current.fields.push_back({std::move(name), std::move(value)});
        }
    }
    // The file ended inside a record; the fields read for it are dropped and the loss is reported.
    if (state == record) AddCutOff();
    return std::move(m_file);
}

}  // namespace

const std::string* CAdifRecord::Find(std::string_view name) const {
    // The first of several fields with the same name wins. The name must be given in upper case,
    // and the pointer is valid only while the record's fields stay unchanged.
    for (const CAdifField& field : fields)
        if (field.name == name) return &field.value;
    return nullptr;
}

AdifFormat AdifFormatOf(std::string_view path, std::string_view bytes) {
    // The ending decides first, then the content: behind a byte order mark and blanks, "<?xml" or
    // "<ADX" means ADX. Any other file is read as ADI, whatever its ending.
    if (path.size() >= 4 && OrvEqualsNoCase(path.substr(path.size() - 4), ".adx"))
        return AdifFormat::adx;
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    bytes = ImportTrim(bytes);
    if (StartsWithNoCase(bytes, 0, "<?xml") || StartsWithNoCase(bytes, 0, "<ADX"))
        return AdifFormat::adx;
    return AdifFormat::adi;
}

CAdifFile AdifParse(std::string_view bytes, std::string_view fileName, AdifFormat format) {
    CReader reader(bytes, fileName);
    return format == AdifFormat::adx ? reader.ReadAdx() : reader.ReadAdi();
}

CAdifFile AdifReadFile(const std::string& path, std::string_view fileName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw COrvException("%s を開けません｡", path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw COrvException("%s を読めません｡", path);
    // An empty fileName makes the messages use the full path. The format is judged by the path,
    // not by the name shown.
    return AdifParse(bytes, fileName.empty() ? std::string_view(path) : fileName,
                     AdifFormatOf(path, bytes));
}
