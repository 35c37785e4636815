#pragma once

#include <string>
#include <string_view>

#include "codes/CodeFile.h"

// The code import dialog without its window: the file it offers, the file chooser's settings,
// and loading a file with the messages its window shows. The import itself is CCodeImport's.
class CCodeImportForm {
public:
    static constexpr char kEmptyFileNameMessage[] = "ﾌｧｲﾙ名を指定してください";
    static constexpr char kBrowseFilters[] = "ﾃｷｽﾄﾌｧｲﾙ *.TXT|*.TXT|すべてのﾌｧｲﾙ *.*|*.*||";
    static constexpr char kDefaultSuffix[] = "TXT";

    // CODE.TXT in the program's folder.
    static std::string DefaultFileName(std::string_view programFolder);

    // Loads the file into the rows. An empty name is refused with kEmptyFileNameMessage and
    // changes nothing; a file that cannot be read gets its message and leaves the rows as they
    // were; a line with too few fields gets "%i 行目が不正です｡" and the rows of the lines before
    // it stay loaded. Answers whether the rows may have changed; the message is Message().
    bool Load(std::string_view path);
    // What the last Load has for the operator to read; empty when the file loaded whole.
    const std::string& Message() const { return m_message; }

    const CCodeFile& File() const { return m_file; }
    int RowCount() const { return m_file.GetRowCount(); }

private:
    CCodeFile m_file;
    std::string m_message;
};
