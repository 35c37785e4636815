#pragma once

#include <string>
#include <vector>

#include "store/QsoRecord.h"
#include "toolkit/docview/UiServices.h"

class CKorvaneSet;

// What 印刷 and 印刷ﾌﾟﾚﾋﾞｭｰ print, without a window: the choice between every row of the log
// list, the rows the result pane shows and the rows selected in the log list, and the rows of
// that choice read one at a time, as a page is painted, so that a long log is not read before
// its first page shows.
class CLogPrintModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "LogPrint";
    const char* Name() const override { return kName; }

    enum Choice { allRows, shownRows, selectedRows };

    static constexpr char kTitle[] = "印刷する QSO";
    static constexpr char kAllText[] = "ﾛｸﾞ一覧の全ての QSO (%i 件)";
    static constexpr char kShownText[] = "検索結果 %s の QSO (%i 件)";
    static constexpr char kSelectedText[] = "ﾛｸﾞ一覧で選択した QSO (%i 件)";
    static constexpr char kPageText[] = "%i / %i ﾍﾟｰｼﾞ";
    static constexpr char kHeadingText[] = "%s  %s";
    static constexpr char kReadFailedText[] = "QSO を読めないため印刷できません｡\n%s";

    // log: the log recordset in the log list's order; shown: the result pane's rows (none
    // without) and their caption; selected: the log list's selection as 1-based positions of
    // log, ascending; call names the log in the heading.
    CLogPrintModel(CKorvaneSet* log, long logRows, CKorvaneSet* shown, std::string shownCaption,
                   std::vector<long> selected, std::string call, bool preview);

    long Count(Choice c) const;
    // A choice is offered when it has rows.
    bool Offers(Choice c) const { return Count(c) > 0; }
    // The choice's text in the dialog, with its count.
    std::string ChoiceText(Choice c) const;

    // The rows of the current choice, and row index (0-based) of them read into record; false
    // when the row is no longer there. Database failures are thrown as CDBException.
    long RowCount() const { return Count(choice); }
    bool ReadRow(long index, CQsoRecord& record);
    // How many rows were read so far: a page reads its own only.
    long RowsRead() const { return m_rowsRead; }

    // The heading of every page: the call sign and what is printed; the page number line.
    std::string Heading() const;
    static std::string PageText(int page, int pages);

    Choice choice = allRows;
    // 印刷ﾌﾟﾚﾋﾞｭｰ: the preview first; 印刷: the printer's dialog at once.
    bool preview = false;
    // The log list's font (face as the settings keep it, size in tenths of a point).
    std::string fontName;
    int fontSize = 0;

private:
    CKorvaneSet* m_log;
    long m_logRows;
    CKorvaneSet* m_shown;
    long m_shownRows = 0;
    std::string m_shownCaption;
    std::vector<long> m_selected;
    std::string m_call;
    long m_rowsRead = 0;
};
