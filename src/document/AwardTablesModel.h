#pragma once

#include <functional>
#include <string>

#include "awards/AwardTables.h"
#include "toolkit/docview/UiServices.h"

// The award tables' window: the tables read from the log, and listing a cell's QSOs in the
// result pane. The window stays open beside the main window; listing goes to the document.
class CAwardTablesModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "AwardTables";
    const char* Name() const override { return kName; }

    static constexpr char kTitle[] = "ｱﾜｰﾄﾞ集計表 - %s";
    static constexpr char kFailedText[] = "ｱﾜｰﾄﾞの集計ができません｡\n%s";
    static constexpr char kNoCodeTableText[] =
        "JCC, JCG のｺｰﾄﾞ表 (CODE ﾃｰﾌﾞﾙ) がありません｡ﾒﾝﾃﾅﾝｽ(M) の JCC, JCG ﾃﾞｰﾀの読み込み で"
        "読み込んでください｡";

    CAwardReport report;
    std::string call;
    // Lists the QSOs of a condition (AwardCellCondition) in the result pane.
    std::function<void(const std::string& condition)> listQsos;
};
