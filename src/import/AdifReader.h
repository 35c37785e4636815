#pragma once

#include <string>
#include <string_view>
#include <vector>

// ADIF files as other logging programs write them: the tag format (.adi) and the XML format
// (.adx), read into records of named fields. Nothing here knows what a field means.

struct CAdifField {
    std::string name;   // upper case; an application field as APP_<PROGRAM>_<NAME>
    std::string value;  // UTF-8, as the file holds it (no blanks trimmed)

    bool operator==(const CAdifField& other) const = default;
};

struct CAdifRecord {
    int number = 0;  // 1-based place in the file, as the messages count records
    std::vector<CAdifField> fields;
    // Why the record cannot be taken, in the words the operator sees; empty for a whole record.
    // A record with a problem has no fields: nothing of it is half taken.
    std::string problem;

    // The value of the first field of that (upper-case) name; nullptr when there is none.
    const std::string* Find(std::string_view name) const;
};

struct CAdifFile {
    std::vector<CAdifField> header;
    std::vector<CAdifRecord> records;
    // The bytes were not UTF-8 and were read as CP932, as older Japanese programs write.
    bool cp932 = false;
};

enum class AdifFormat { adi, adx };

// .adx by the file name, or XML by the first bytes ("<?xml", "<ADX"); else the tag format.
AdifFormat AdifFormatOf(std::string_view path, std::string_view bytes);

// Reads the bytes of a file named fileName (the name goes into the problems).
//
// Encoding: bytes that are valid UTF-8 throughout (a leading byte order mark is skipped) are
// UTF-8; any other file is CP932.
//
// Field lengths in the tag format count bytes, but many programs count UTF-8 characters. The
// byte count is taken when it ends the data where the file can go on (the end of the file,
// white space, or a tag); otherwise the character count when that does; otherwise the byte
// count, cut back to a whole character and never past a record end. A length running past the end
// of the file cuts the record off, and that record is answered with its problem, not with what
// there was of it.
CAdifFile AdifParse(std::string_view bytes, std::string_view fileName, AdifFormat format);

// The file at path, read whole; the problems name it fileName (empty: the path). Throws
// COrvException when it cannot be read.
CAdifFile AdifReadFile(const std::string& path, std::string_view fileName = {});
