#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codes/CodeSet.h"
#include "toolkit/docview/DialogModel.h"

class CDatabase;

// The data of the code search dialog: what the entry form hands it (the connection, the call
// area of the call sign, the log's code list font) and, after IDOK, the code taken and its
// place name.
class CCodeSearchModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "CodeSearch";
    const char* Name() const override { return kName; }

    CDatabase* database = nullptr;
    int callArea = -1;     // 0 to 9; negative when the call sign tells no area
    std::string fontFace;  // the log's code list font; empty for the list default
    int fontSize = 0;      // tenths of a point

    std::string code;
    std::string placeName;
};

// The code search without its window: the area, type and reading choices, the query over the
// code table CODE that they make, the rows found with their cell texts, and which row OK takes.
class CCodeSearch {
public:
    static constexpr int kAreaAll = 0;
    static constexpr int kAreaZero = 10;  // the choice of area 0
    static constexpr int kTypeAll = 0;
    static constexpr int kTypeCount = 6;  // all, 市, 郡, 区, 町, 村
    static constexpr int kColumnCount = 5;
    static constexpr char kSeveralCandidatesMessage[] =
        "候補が複数あります。\n\n候補を１つに絞り込むか QTH を選択してから [OK] を押してください。";
    // A log without a code table: what is missing and the menu item that makes it.
    static constexpr char kNoCodeTableMessage[] =
        "このログには JCC/JCG のコード表 (CODE テーブル) がまだありません。\n\n"
        "ﾒﾝﾃﾅﾝｽ(M) の「JCC, JCG ﾃﾞｰﾀの読み込み」で CODE.TXT を読み込むと、"
        "コードを検索できます。";

    explicit CCodeSearch(CDatabase* database);

    // The area choice of a call area: negative gives all areas, 0 gives 10, 1 to 9 themselves.
    static int AreaChoiceOf(int callArea);
    // The kind of place of a type choice 1 to 5 ("市" ... "村"); empty for all kinds.
    static std::string_view TypeText(int typeChoice);
    // The filter of the choices, parts in the order type, area, reading, joined by " AND ": the
    // type as "TYPE='市'", the area as "AREA=%i" with the choice modulo 10, the reading as a
    // prefix "YOMI like 'reading%'". The reading is a quoted literal in which a "'" is doubled
    // and "%", "_" and "[" match only themselves, so that what is typed only ever narrows.
    static std::string Filter(int areaChoice, int typeChoice, std::string_view reading);

    // The list's columns: titles and widths in characters.
    static const char* ColumnTitle(int column);
    static int ColumnWidth(int column);

    // Runs the query of the choices: the filter, then a requery (or the first open of the table
    // CODE), then the count. The chosen row is forgotten. A failure answers false, with no rows,
    // and leaves its text in Message(); a missing code table is told once (kNoCodeTableMessage),
    // not again with every letter of the reading.
    bool Query(int areaChoice, int typeChoice, std::string_view reading);
    long RowCount() const { return m_rowCount; }
    const std::string& LastFilter() const { return m_codes.m_strFilter; }

    // The text of a cell of row (from 0): CODE, the place name, AREA as "%i", YOMI, DEL; empty
    // outside the rows.
    std::string CellText(long row, int column);

    // The row (from 0) that last received the list's focus mark; -1 for none.
    void SetChosenRow(long row) { m_chosenRow = row; }
    long ChosenRow() const { return m_chosenRow; }

    // OK: the only row, else the chosen row; with several rows and none chosen, or no rows, the
    // message kSeveralCandidatesMessage is left in Message() and nothing is taken.
    std::optional<CCodeRow> Take();

    // What the last Query or Take has for the operator to read (a failure, or why nothing was
    // taken); empty when it has nothing to say. The dialog shows it.
    const std::string& Message() const { return m_message; }

private:
    bool MoveToRow(long row);

    CDatabase* m_database;
    CCodeSet m_codes;
    bool m_toldNoTable = false;
    std::string m_message;
    long m_rowCount = 0;
    long m_cachedRow = -1;  // 1-based row the recordset stands on for display
    long m_chosenRow = -1;
};
