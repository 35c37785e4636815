#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/AdifReader.h"
#include "import/ImportRun.h"
#include "store/QsoRecord.h"

// ADI files for other programs and the QSL services: UTF-8, every length counted in bytes.

inline constexpr std::string_view kAdifVersion = "3.1.4";

// <NAME:length>value, the length in bytes.
std::string AdifTag(std::string_view name, std::string_view value);

// The header: a line naming the program, ADIF_VER, PROGRAMID "Korvane", PROGRAMVERSION and
// CREATED_TIMESTAMP (UTC, "YYYYMMDD HHMMSS"), then <EOH>.
std::string AdifHeader(std::string_view createdTimestamp);

// The fields, one tag each, then <EOR> and a line break.
std::string AdifRecordText(const std::vector<CAdifField>& fields);
// The same appended to text.
void AdifAppendRecordText(std::string& text, const std::vector<CAdifField>& fields);

// The clock in UTC as CREATED_TIMESTAMP writes it.
std::string AdifTimestampNow();

// Writes an ADI file through a temporary file beside it, so that the file at the path is
// either the one it was or the whole new one: the new one takes its place in Finish, and a
// writer destroyed before that removes what it wrote. The temporary file is a new one of its
// own in the path's folder: one without a name (O_TMPFILE), which a killed export leaves
// nowhere, named only at the end; where the file system has none, one of a unique name made
// with O_EXCL. Neither ever opens what a link placed beside the path points to. It is flushed
// to the disk before it is renamed over the path. A path that is a link keeps it: the file it
// points to is replaced, as the settings files are.
class CAdifWriter {
public:
    CAdifWriter(std::string path, std::string_view createdTimestamp);
    ~CAdifWriter();
    CAdifWriter(const CAdifWriter&) = delete;
    CAdifWriter& operator=(const CAdifWriter&) = delete;

    void Write(const CQsoRecord& qso);
    // Throws COrvException when the file cannot be written whole.
    void Finish();

private:
    void Put(std::string_view text);
    // Closes and removes what was written.
    void Discard();
    // Gives the file without a name a new name beside the target; false when it cannot.
    bool NameUnnamedFile();

    std::string m_path;
    std::string m_target;     // the path, or the file a link at the path points to
    std::string m_temporary;  // the temporary file's name; empty while it has none
    std::FILE* m_file = nullptr;
    // The records written since the last Put, up to about a megabyte.
    std::string m_text;
    std::size_t m_unstarted = 0;  // bytes written since the disk last began writing
};

// The call that flushes the new file, and its folder, to the disk before and after the rename
// (fsync unless replaced); answers the one it replaces.
using AdifExportSync = int (*)(int fd);
AdifExportSync AdifSetExportSync(AdifExportSync sync);
// Whether the export tries a temporary file without a name first (on unless switched off, as a
// file system without them would); answers the setting it replaces.
bool AdifSetExportUnnamedFiles(bool tried);

// Exports the QSOs that next hands over, one by one, until it answers false. run's progress is
// reported before every QSO; when the operator stops the export, no file is written and the one
// at the path stays as it was. Answers the number of QSOs written.
int AdifExport(const std::string& path, const std::function<bool(CQsoRecord&)>& next,
               CImportRun& run, std::string_view createdTimestamp);
// The same with the QSOs lent by next, each until it is called again, nullptr at the end: an
// export of a log writes each row from where it was read, without a copy of it.
int AdifExportLent(const std::string& path, const std::function<const CQsoRecord*()>& next,
                   CImportRun& run, std::string_view createdTimestamp);
