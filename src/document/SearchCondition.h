#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/KorvaneSet.h"

class CDatabase;

// One of the five search conditions of a log: a title, an SQL template with placeholders,
// two flags, a sound, and the recordset its runs fill.
class CSearchCondition {
public:
    CSearchCondition();
    ~CSearchCondition();
    CSearchCondition(const CSearchCondition&) = delete;
    CSearchCondition& operator=(const CSearchCondition&) = delete;

    // ReleaseResults, then stores the values; a non-empty template also gets a new, closed
    // result recordset on the connection.
    void DefineCondition(CDatabase* database, std::string_view caption, std::string_view sql,
                         int capture, int autoSearch, std::string_view sound);
    // Closes and deletes the result recordset; texts and flags stay.
    void ReleaseResults();

    // The statement the template gives for a record, or nullopt when a placeholder's field is
    // empty (the run stops). Values put inside quotes have their quotes doubled.
    std::optional<std::string> Expand(const CQsoRecord& record, std::string_view myCall) const;

    // Closes the results, expands, opens the results with the statement and plays the sound
    // when rows were found. A database error is reported to the operator and leaves the results
    // closed. Answers true when the statement ran.
    bool RunCondition(const CQsoRecord& record, std::string_view myCall);

    // The number of rows the last run found (0 when the results are closed or absent).
    long ResultCount();

    // Copies the first hit's values into the empty fields of record (G.L., Code - with the place
    // name of the code into an empty QTH when placeName knows it -, QTH, Name, Rem1, Rem2).
    // Only when capture is set and the results stand on their first row. Answers whether a
    // field changed.
    bool Capture(CQsoRecord& record,
                 const std::function<std::optional<std::string>(std::string_view code)>& placeName);

    // Sorts the open results by sort (an ORDER BY list such as "[NO]") in place of the
    // statement's own order; an empty sort gives the statement's own order back. A database
    // error is reported to the operator and leaves the results closed.
    void SortResults(std::string_view sort);

    std::unique_ptr<CKorvaneSet> results;
    std::string caption;
    std::string sql;
    int capture = 0;
    int autoSearch = 0;
    std::string sound;

private:
    std::string m_statement;  // the expanded statement of the last successful run
};
