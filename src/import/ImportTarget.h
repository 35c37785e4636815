#pragma once

#include <optional>
#include <string>
#include <string_view>

class CDatabase;

// What an import that makes a table of its own (the Turbo Hamlog text import, the code import)
// must settle before it touches the table the operator named. In the default set-up every log
// of a folder keeps its QSO table in one database, so the name may be that of this log's table
// or another log's: those are refused, whether the import would make the table anew or add to
// it. Any other table that holds rows is made anew only when the operator says so.
struct CImportTarget {
    static constexpr char kLogTableMessage[] = "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません";

    // The message that refuses the table; nothing when it may be used.
    std::optional<std::string> refusal;
    // The question to ask before the table and its rows are dropped; nothing when it is missing
    // or empty, or when it is not replaced.
    std::optional<std::string> question;

    // Looks at the table through the engine. logTable is the log's own QSO table, refused by its
    // name even before it exists; replaces tells whether the import drops the table. A database
    // failure other than a missing table propagates.
    static CImportTarget Examine(CDatabase& database, std::string_view table,
                                 std::string_view logTable, bool replaces);

    // "テーブル NAME には N 件のデータがあります。\n置き換えてもよろしいですか？"
    static std::string ReplaceQuestion(std::string_view table, long rows);
};
