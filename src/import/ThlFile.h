#pragma once

#include <cstdint>
#include <string>

#include "import/ThlRecord.h"
#include "util/OrvBuffer.h"
#include "util/OrvDateTime.h"

// A Turbo Hamlog log: the .DBS file of fixed-length records and the .DBR file of their texts,
// both read whole into memory, with record i reached by arithmetic. Read only.
class CThlFile {
public:
    static constexpr std::uint32_t kHeaderLength = 449;
    static constexpr std::uint32_t kRecordLength = 58;

    // Reads the pair named by the path, whose extension (from the last "." of its file name;
    // none appended) gives way to .DBS and .DBR. Each file is found in its folder whatever the
    // case of its extension. A missing or unreadable file throws the CFileException of
    // LoadFile, which names it; memory exhaustion a CThlException with its message; a .DBS file
    // that is not a Turbo Hamlog database (a newer .HDB, any other file) a CThlException
    // naming it. A failed Open leaves the pair read before in place.
    void Open(const std::string& path);

    bool IsLoaded() const { return m_loaded; }
    // The records that can be listed: the header's count, or the whole records the .DBS file
    // holds when it is shorter than that count says (see GetWarning). 0 when not loaded.
    std::int32_t GetRecordCount() const { return m_recordCount; }
    // The header's date of the last update, 00:00:00; status invalid for an impossible date.
    // When not loaded, the zero date-time (1899-12-30 00:00, valid).
    COrvDateTime GetUpdateDate() const;
    // Record index (from 0) and its text entry. Throws CThlException "ﾃﾞｰﾀが読み込まれて
    // されていません" when not loaded and "ﾚｺｰﾄﾞ番号が不正です" for an index outside the
    // records. The views are valid until the next Open or the end of the object.
    void GetRecord(std::int32_t index, CThlRecord& record, CThlTexts& texts) const;

    // What the operator should be told about the pair read by the last successful Open, for
    // example that its .DBS file ends before the header's last record; empty when nothing.
    const std::string& GetWarning() const { return m_warning; }
    // The two files read.
    const std::string& GetDbsPath() const { return m_dbsPath; }
    const std::string& GetDbrPath() const { return m_dbrPath; }

private:
    COrvBuffer m_dbs;
    COrvBuffer m_dbr;
    bool m_loaded = false;
    std::int32_t m_recordCount = 0;
    std::string m_warning;
    std::string m_dbsPath;
    std::string m_dbrPath;
};
