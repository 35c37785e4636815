#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/ExtRecordset.h"

// One JCC/JCG code: a row of the code table, and one line of CODE.TXT.
struct CCodeRow {
    std::string CODE;
    std::int32_t AREA = 0;  // call area 0 to 9
    std::string TYPE;       // "市", "郡", "区", "町" or "村"
    std::string KEN;
    std::string SI;
    std::string TYOU;
    std::string YOMI;
    std::string DEL;  // the date the code ceased to exist, as text
    double POSE = 0.0;
    double POSN = 0.0;

    // KEN, SI and TYOU joined without separators.
    std::string PlaceName() const { return KEN + SI + TYOU; }

    bool operator==(const CCodeRow&) const = default;
};

// The recordset over a code table. Its default statement reads the table CODE, the one the
// code search and the place-name lookup use, whatever table an import wrote.
class CCodeSet : public CExtRecordset {
public:
    static constexpr std::string_view kDefaultTable = "CODE";

    explicit CCodeSet(CDatabase* database);

    std::string GetTableColumns() const override;

    // "SELECT * FROM [table]".
    static std::string SelectAllStatement(std::string_view table);

    // Narrows the recordset to the rows of that code: requeries when open, else opens the table
    // CODE with bookmarks. A database error propagates and leaves the recordset as the error
    // left it (closed when the statement could not run).
    void FindCode(std::string_view code);

    // KEN, SI and TYOU of the current row joined.
    std::string GetPlaceName() const { return m_record.PlaceName(); }

    CCodeRow m_record;

protected:
    std::string GetDefaultSQL() const override { return "[CODE]"; }
    OpenType GetDefaultType() const override { return dynaset; }
    void DoFieldExchange(CFieldExchange& fx) override;
};
