#include "document/SearchCondition.h"

#include <functional>
#include <utility>
#include <vector>

#include "form/Bands.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/docview/Messages.h"
#include "toolkit/docview/UiServices.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

// A template being expanded: the template's own text and the values put into it, kept apart
// so that a value is never searched for placeholders. A call sign such as "JA1%Mode%" stays
// exactly what the operator typed.
class CExpansion {
public:
    explicit CExpansion(std::string_view text) { m_pieces.push_back({std::string(text), true}); }

    bool Has(std::string_view placeholder) const {
        for (const Piece& piece : m_pieces)
            if (piece.fromTemplate && piece.text.find(placeholder) != std::string::npos)
                return true;
        return false;
    }

    // Every occurrence in the template's text, left to right.
    void Replace(std::string_view placeholder, std::string_view value) {
        std::vector<Piece> result;
        for (Piece& piece : m_pieces) {
            if (!piece.fromTemplate) {
                result.push_back(std::move(piece));
                continue;
            }
            std::size_t from = 0;
            for (std::size_t at = piece.text.find(placeholder); at != std::string::npos;
                 at = piece.text.find(placeholder, from)) {
                result.push_back({piece.text.substr(from, at - from), true});
                result.push_back({std::string(value), false});
                from = at + placeholder.size();
            }
            result.push_back({piece.text.substr(from), true});
        }
        m_pieces = std::move(result);
    }

    // Where a placeholder stands: in a bracketed name, in a quoted literal or in neither.
    enum class Context { plain, name, literal, quotedName };

    // Every occurrence in the template's text, each replaced by what valueIn answers for the
    // context it stands in.
    void ReplaceInContext(std::string_view placeholder,
                          const std::function<std::string(Context)>& valueIn) {
        std::vector<Piece> result;
        Context context = Context::plain;
        for (Piece& piece : m_pieces) {
            const std::string& text = piece.text;
            if (!piece.fromTemplate) {
                context = After(text, 0, text.size(), context);
                result.push_back(std::move(piece));
                continue;
            }
            std::size_t from = 0;
            for (std::size_t at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, from)) {
                context = After(text, from, at, context);
                result.push_back({text.substr(from, at - from), true});
                std::string value = valueIn(context);
                context = After(value, 0, value.size(), context);
                result.push_back({std::move(value), false});
                from = at + placeholder.size();
            }
            context = After(text, from, text.size(), context);
            result.push_back({text.substr(from), true});
        }
        m_pieces = std::move(result);
    }

    std::string Text() const {
        std::string text;
        for (const Piece& piece : m_pieces) text += piece.text;
        return text;
    }

private:
    struct Piece {
        std::string text;
        bool fromTemplate;
    };

    // The context after text[from, to) when it starts in context; a doubled closing character
    // stays inside.
    static Context After(std::string_view text, std::size_t from, std::size_t to, Context context) {
        for (std::size_t i = from; i < to; ++i) {
            const char c = text[i];
            const char close = context == Context::name      ? ']'
                               : context == Context::literal ? '\''
                                                             : '"';
            if (context == Context::plain) {
                if (c == '[') context = Context::name;
                if (c == '\'') context = Context::literal;
                if (c == '"') context = Context::quotedName;
            } else if (c == close) {
                if (i + 1 < to && text[i + 1] == close)
                    ++i;
                else
                    context = Context::plain;
            }
        }
        return context;
    }
    std::vector<Piece> m_pieces;
};

// A value that goes between two of quote: each quote in it doubled.
std::string Doubled(std::string_view value, char quote) {
    std::string doubled;
    doubled.reserve(value.size());
    for (const char c : value) {
        doubled += c;
        if (c == quote) doubled += quote;
    }
    return doubled;
}

// A value that goes between the quotes of a literal: its own quotes doubled.
std::string QuoteDoubled(std::string_view value) { return Doubled(value, '\''); }

bool IsWordCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

// Where the statement's own top-level ORDER BY starts, in any case, or npos. An "ORDER BY"
// inside a literal, a bracketed name or a sub-select is not the statement's sort.
std::size_t FindOrderBy(std::string_view sql) {
    std::size_t from = 0;
    while (from < sql.size()) {
        const std::size_t found = SqlFindKeyword(sql.substr(from), "ORDER");
        if (found == std::string_view::npos) return std::string_view::npos;
        const std::size_t order = from + found;
        std::size_t by = order + 5;
        while (by < sql.size() &&
               (sql[by] == ' ' || sql[by] == '\t' || sql[by] == '\r' || sql[by] == '\n'))
            ++by;
        if (by + 2 <= sql.size() && OrvEqualsNoCase(sql.substr(by, 2), "BY") &&
            (by + 2 == sql.size() || !IsWordCharacter(sql[by + 2])))
            return order;
        from = order + 5;
    }
    return std::string_view::npos;
}

}  // namespace

CSearchCondition::CSearchCondition() = default;

CSearchCondition::~CSearchCondition() { ReleaseResults(); }

void CSearchCondition::DefineCondition(CDatabase* database, std::string_view newCaption,
                                       std::string_view newSql, int newCapture, int newAutoSearch,
                                       std::string_view newSound) {
    ReleaseResults();
    caption = newCaption;
    sql = newSql;
    capture = newCapture;
    autoSearch = newAutoSearch;
    sound = newSound;
    if (!sql.empty()) results = std::make_unique<CKorvaneSet>(database);
}

void CSearchCondition::ReleaseResults() {
    if (results) {
        if (results->IsOpen()) results->Close();
        results.reset();
    }
    m_statement.clear();
}

std::optional<std::string> CSearchCondition::Expand(const CQsoRecord& record,
                                                    std::string_view myCall) const {
    CExpansion expansion(sql);
    // The own call sign names the table: in brackets a "]" in it must not end the name.
    expansion.ReplaceInContext("%MyCall%", [myCall](CExpansion::Context context) {
        switch (context) {
            case CExpansion::Context::name:
                return Doubled(myCall, ']');
            case CExpansion::Context::literal:
                return Doubled(myCall, '\'');
            case CExpansion::Context::quotedName:
                return Doubled(myCall, '"');
            case CExpansion::Context::plain:
                break;
        }
        return std::string(myCall);
    });

    if (expansion.Has("%Call%")) {
        if (record.CALL.empty()) return std::nullopt;
        expansion.Replace("%Call%", QuoteDoubled(record.CALL));
    }
    if (expansion.Has("%Mode%")) {
        if (record.MODE.empty()) return std::nullopt;
        expansion.Replace("%Mode%", QuoteDoubled(record.MODE));
    }
    if (expansion.Has("%Band%")) {
        if (record.FREQ.empty()) return std::nullopt;
        // A generated pattern holds no quote; a frequency without a band matches nothing.
        expansion.Replace("%Band%",
                          GetBandPattern(std::string_view(record.FREQ)).value_or(std::string()));
    }
    if (expansion.Has("%Code%")) {
        if (record.CODE.empty()) return std::nullopt;
        expansion.Replace("%Code%", QuoteDoubled(record.CODE));
    }
    return expansion.Text();
}

bool CSearchCondition::RunCondition(const CQsoRecord& record, std::string_view myCall) {
    if (!results) return false;
    m_statement.clear();
    try {
        if (results->IsOpen()) results->Close();
        const std::optional<std::string> statement = Expand(record, myCall);
        if (!statement) return false;
        // The template's own ORDER BY is the only one a run sends; a sort of the result pane
        // is put on afterwards by SortResults.
        results->m_strFilter.clear();
        results->m_strSort.clear();
        results->Open(CRecordset::dynaset, *statement, CRecordset::useBookmarks);
        m_statement = *statement;
    } catch (const CDBException& e) {
        results->Close();
        OrvMessage("%s", e.ErrorMessage());
        return false;
    }
    if (!sound.empty() && !results->IsEOF()) UiServices().PlaySound(sound);
    return true;
}

long CSearchCondition::ResultCount() {
    if (!results || !results->IsOpen()) return 0;
    try {
        return results->CountRows();
    } catch (const CDBException& e) {
        OrvMessage("%s", e.ErrorMessage());
        return 0;
    }
}

bool CSearchCondition::Capture(
    CQsoRecord& record,
    const std::function<std::optional<std::string>(std::string_view code)>& placeName) {
    if (capture != 1 || !results || !results->IsOnRow() || results->GetCurrentRecordIndex() != 0)
        return false;

    // Column indexes of the QSO table.
    enum : int { colGL = 8, colCODE = 9, colNAME = 10, colQTH = 11, colREM1 = 15, colREM2 = 16 };
    const CQsoRecord& hit = results->m_record;
    bool changed = false;
    auto take = [&](std::string& field, const std::string& value, int column) {
        if (!field.empty() || value.empty() || results->IsColumnNull(column)) return false;
        field = value;
        changed = true;
        return true;
    };

    take(record.GL, hit.GL, colGL);
    bool qthFromCode = false;
    if (take(record.CODE, hit.CODE, colCODE) && record.QTH.empty() && placeName) {
        if (std::optional<std::string> name = placeName(record.CODE); name && !name->empty()) {
            record.QTH = std::move(*name);
            qthFromCode = true;
        }
    }
    if (!qthFromCode) take(record.QTH, hit.QTH, colQTH);
    take(record.NAME, hit.NAME, colNAME);
    take(record.REM1, hit.REM1, colREM1);
    take(record.REM2, hit.REM2, colREM2);
    return changed;
}

void CSearchCondition::SortResults(std::string_view sort) {
    if (!results || !results->IsOpen() || m_statement.empty()) return;
    std::string statement = m_statement;
    if (!sort.empty()) {
        statement = results->GetRequerySQL();
        if (const std::size_t at = FindOrderBy(statement); at != std::string::npos)
            statement.erase(at);
    }
    try {
        // Opening again is the requery of the cut statement: the toolkit keeps the remembered
        // statement to itself.
        results->m_strSort = sort;
        results->Open(CRecordset::dynaset, statement, CRecordset::useBookmarks);
    } catch (const CDBException& e) {
        results->m_strSort.clear();
        results->Close();
        m_statement.clear();
        OrvMessage("%s", e.ErrorMessage());
    }
}
