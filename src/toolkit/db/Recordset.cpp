#include "toolkit/db/Recordset.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

// Read without the general parser: every visited row passes through here.
bool ReadStoredDate(std::string_view s, COrvDateTime& out) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':')
        return false;
    auto num = [&](std::size_t at, std::size_t len, int& value) {
        value = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            value = value * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, se;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, se))
        return false;
    out = COrvDateTime(y, mo, d, h, mi, se);
    return out.IsValid();
}

namespace {

std::string NumberText(const CDbValue& v) {
    char buffer[32];
    std::to_chars_result r{};
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        r = std::to_chars(buffer, buffer + sizeof buffer, *i);
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(v));
    }
    return std::string(buffer, r.ptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFieldExchange

bool CFieldExchange::Load(const char* column, const CDbValue*& value) {
    const std::size_t field = m_field++;
    value = nullptr;
    if (m_operation == bindColumns) {
        m_recordset.m_boundNames.push_back(SqlUnquoteName(column));
        return false;
    }
    const int col =
        field < m_recordset.m_columnOfField.size() ? m_recordset.m_columnOfField[field] : -1;
    if (col >= 0 && static_cast<std::size_t>(col) < m_recordset.m_row.size() &&
        !std::holds_alternative<std::monostate>(m_recordset.m_row[static_cast<std::size_t>(col)]))
        value = &m_recordset.m_row[static_cast<std::size_t>(col)];
    if (field < m_recordset.m_fieldNull.size()) m_recordset.m_fieldNull[field] = value == nullptr;
    return true;
}

bool CFieldExchange::TakesValues() const {
    return m_operation == load && (m_recordset.m_options & CRecordset::fieldsTakeValues) != 0 &&
           (m_recordset.m_options & CRecordset::readOnly) != 0 &&
           m_recordset.m_openType == CRecordset::forwardOnly;
}

void CFieldExchange::PutOwned(const char* column, std::string text) {
    m_scratch.push_back(std::move(text));
    Put(column, std::string_view(m_scratch.back()));
}

void CFieldExchange::Put(const char* column, CDbParamValue value) {
    // The names are unquoted once, when the columns are bound.
    const std::size_t field = m_field++;
    std::string_view name = field < m_recordset.m_boundNames.size()
                                ? std::string_view(m_recordset.m_boundNames[field])
                                : std::string_view(column);
    m_params.push_back({name, value});
}

void CFieldExchange::Int(const char* column, std::int32_t& field) {
    if (m_operation == store) {
        Put(column, static_cast<std::int64_t>(field));
        return;
    }
    const CDbValue* v = nullptr;
    if (!Load(column, v)) return;
    if (v == nullptr) {
        field = 0;
    } else if (const auto* i = std::get_if<std::int64_t>(v)) {
        field = static_cast<std::int32_t>(*i);
    } else if (const auto* d = std::get_if<double>(v)) {
        field = static_cast<std::int32_t>(*d);
    } else {
        field =
            static_cast<std::int32_t>(std::strtol(std::get<std::string>(*v).c_str(), nullptr, 10));
    }
}

void CFieldExchange::Text(const char* column, std::string& field, std::size_t maxBytes) {
    if (m_operation == store) {
        if (field.empty()) {
            Put(column, std::monostate{});
        } else if (field.size() <= maxBytes) {  // a CP932 text is never longer than its UTF-8
            Put(column, std::string_view(field));
        } else {
            PutOwned(column, OrvCutCp932(field, maxBytes));
        }
        return;
    }
    const CDbValue* v = nullptr;
    if (!Load(column, v)) return;
    if (v == nullptr) {
        field.clear();
    } else if (const auto* s = std::get_if<std::string>(v)) {
        if (s->size() <= maxBytes && TakesValues())
            // The field's old storage goes back to the row, where the next row's text is read.
            field.swap(*const_cast<std::string*>(s));
        else if (s->size() <= maxBytes)
            field.assign(*s);
        else
            field = OrvCutCp932(*s, maxBytes);
    } else {
        field = NumberText(*v);
    }
}

void CFieldExchange::DateTime(const char* column, COrvDateTime& field) {
    if (m_operation == store) {
        if (!field.IsValid()) {
            Put(column, std::monostate{});
        } else {
            // As parts: a text made for every row written is most of what adding a row costs.
            COrvDateTime::Parts parts{};
            field.GetParts(parts);
            Put(column, CDbDateTime{parts.year, parts.month, parts.day, parts.hour, parts.minute,
                                    parts.second});
        }
        return;
    }
    const CDbValue* v = nullptr;
    if (!Load(column, v)) return;
    if (v == nullptr) {
        field = COrvDateTime::Null();
    } else if (const auto* s = std::get_if<std::string>(v)) {
        if (!ReadStoredDate(*s, field)) field = COrvDateTime::Parse(*s);
    } else if (const auto* d = std::get_if<double>(v)) {
        field = COrvDateTime(*d);
    } else {
        field = COrvDateTime(static_cast<double>(std::get<std::int64_t>(*v)));
    }
}

void CFieldExchange::Double(const char* column, double& field) {
    if (m_operation == store) {
        Put(column, field);
        return;
    }
    const CDbValue* v = nullptr;
    if (!Load(column, v)) return;
    if (v == nullptr)
        field = 0.0;
    else if (const auto* d = std::get_if<double>(v))
        field = *d;
    else if (const auto* i = std::get_if<std::int64_t>(v))
        field = static_cast<double>(*i);
    else
        field = std::strtod(std::get<std::string>(*v).c_str(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// CRecordset

CRecordset::CRecordset(CDatabase* database) : m_pDatabase(database) {}

CRecordset::~CRecordset() = default;

bool CRecordset::Open(OpenType type, std::string_view sql, unsigned options) {
    Close();
    if (m_pDatabase == nullptr || !m_pDatabase->IsOpen())
        throw CDBException(DB_ERROR_NOT_CONNECTED, "データベースに接続されていません。");
    m_openType = type == useDefaultType ? GetDefaultType() : type;
    m_options = options;

    std::string statement(sql.empty() ? GetDefaultSQL() : std::string(sql));
    std::size_t start = statement.find_first_not_of(" \t\r\n");
    std::string_view head =
        start == std::string::npos ? std::string_view() : std::string_view(statement).substr(start);
    const bool isSelect = head.size() >= 6 && OrvEqualsNoCase(head.substr(0, 6), "SELECT");
    m_strRequerySQL = isSelect ? statement : "SELECT * FROM " + statement;
    Execute();
    return true;
}

void CRecordset::Close() {
    m_cursor.reset();
    m_executedSQL.clear();
    m_row.clear();
    m_bookmarkedAsRead.reset();
    m_editAsRead.clear();
    m_columnOfField.clear();
    m_current = -1;
    m_bBOF = m_bEOF = true;
    m_bDeleted = false;
    m_editMode = noMode;
}

bool CRecordset::Requery() {
    RequireOpen();
    Execute();
    return true;
}

std::string CRecordset::StatementOf(std::string select, std::string_view filter,
                                    std::string_view sort) {
    if (!filter.empty()) select.append(" WHERE ").append(filter);
    if (!sort.empty()) select.append(" ORDER BY ").append(sort);
    return select;
}

void CRecordset::Execute() {
    m_strSQL = StatementOf(m_strRequerySQL, m_strFilter, m_strSort);
    m_editMode = noMode;

    if (m_cursor && m_strSQL == m_executedSQL) {
        m_cursor->Requery();
    } else {
        const CursorKind kind = m_openType == dynaset    ? CursorKind::keyset
                                : m_openType == snapshot ? CursorKind::snapshot
                                                         : CursorKind::forwardOnly;
        m_cursor.reset();
        m_executedSQL.clear();
        m_cursor = m_pDatabase->Engine().OpenCursor(m_strSQL, kind, (m_options & readOnly) != 0);
        m_executedSQL = m_strSQL;
        BindColumns();
    }
    Go(0);
}

void CRecordset::BindColumns() {
    if (m_boundNames.empty()) {
        CFieldExchange fx(*this, CFieldExchange::bindColumns);
        DoFieldExchange(fx);
    }
    const auto& columns = m_cursor->ColumnNames();
    m_columnOfField.assign(m_boundNames.size(), -1);
    for (std::size_t f = 0; f < m_boundNames.size(); ++f) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (OrvEqualsNoCase(columns[c], m_boundNames[f])) {
                m_columnOfField[f] = static_cast<int>(c);
                break;
            }
        }
    }
    m_fieldNull.assign(m_boundNames.size(), true);
}

void CRecordset::Go(long index) {
    m_bDeleted = false;
    m_bookmarkedAsRead.reset();
    if (index < 0) {
        m_current = -1;
        m_bBOF = true;
        m_bEOF = m_cursor->IsCountFinal() && m_cursor->RowCount() == 0;
        LoadFields(false);
        return;
    }
    const FetchResult result = m_cursor->Fetch(index, m_row);
    if (result == FetchResult::end) {
        m_current = m_cursor->RowCount();
        m_bEOF = true;
        m_bBOF = m_cursor->RowCount() == 0;
        LoadFields(false);
        return;
    }
    m_current = index;
    m_bBOF = m_bEOF = false;
    m_bDeleted = result == FetchResult::deleted;
    LoadFields(!m_bDeleted);
}

void CRecordset::LoadFields(bool rowPresent) {
    if (!rowPresent) m_row.clear();
    CFieldExchange fx(*this, CFieldExchange::load);
    DoFieldExchange(fx);
}

void CRecordset::RequireOpen() const {
    if (!m_cursor) throw CDBException(DB_ERROR_NOT_OPEN, "レコードセットが開かれていません。");
}

void CRecordset::RequireRow() const {
    RequireOpen();
    if (m_bBOF || m_bEOF || m_bDeleted) ThrowNoCurrentRecord();
}

void CRecordset::MoveFirst() {
    RequireOpen();
    if (m_cursor->Kind() == CursorKind::forwardOnly && m_cursor->RowCount() > 0)
        m_cursor->Requery();
    Go(0);
}

void CRecordset::MoveNext() {
    RequireOpen();
    if (m_bEOF) return;
    Go(m_current + 1);
}

void CRecordset::MovePrev() {
    RequireOpen();
    if (!CanScroll())
        throw CDBException(DB_ERROR_FORWARD_ONLY,
                           "前方スクロール専用のレコードセットは戻れません。");
    Go(m_current - 1);
}

void CRecordset::MoveLast() {
    RequireOpen();
    if (!CanScroll())
        throw CDBException(DB_ERROR_FORWARD_ONLY,
                           "前方スクロール専用のレコードセットは戻れません。");
    Go(m_cursor->RowCount() - 1 < 0 ? 0 : m_cursor->RowCount() - 1);
}

void CRecordset::SetAbsolutePosition(long row) {
    RequireOpen();
    if (row > 0) {
        Go(row - 1);
    } else if (row == 0) {
        Go(-1);
    } else {
        const long index = m_cursor->RowCount() + row;
        Go(index < 0 ? -1 : index);
    }
}

void CRecordset::AddNew() {
    RequireOpen();
    if (!CanUpdate()) ThrowReadOnly();
    std::vector<CDbValue> saved;
    saved.swap(m_row);
    LoadFields(false);  // a new row starts with every field empty
    saved.swap(m_row);
    m_editMode = addNew;
}

void CRecordset::Edit() {
    RequireRow();
    if (!CanUpdate()) ThrowReadOnly();
    m_editAsRead = RowAsRead();
    m_editMode = edit;
}

bool CRecordset::Update() {
    RequireOpen();
    if (m_editMode == noMode)
        throw CDBException(DB_ERROR_ILLEGAL_MODE,
                           "AddNew または Edit の後でなければ更新できません。");
    CFieldExchange fx(*this, CFieldExchange::store);
    fx.m_params.reserve(m_boundNames.size());
    DoFieldExchange(fx);
    const EditMode mode = m_editMode;
    m_editMode = noMode;
    m_pDatabase->WillWrite();
    if (mode == addNew)
        m_cursor->Insert(fx.m_params);
    else
        m_cursor->Update(m_current, fx.m_params, m_editAsRead);
    // The field buffer shows the current row again: after an edit as it now stands; after an
    // addition, which left it alone, as it was read (so that adding many rows does not read
    // it from a server again for each).
    const bool onRow = !m_bBOF && !m_bEOF && !m_bDeleted;
    if (onRow && mode != addNew)
        Go(m_current);
    else
        LoadFields(onRow);
    return true;
}

void CRecordset::CancelUpdate() {
    if (m_editMode == noMode) return;
    m_editMode = noMode;
    if (!m_bBOF && !m_bEOF && !m_bDeleted)
        Go(m_current);
    else
        LoadFields(false);
}

void CRecordset::Delete() {
    RequireRow();
    if (!CanUpdate()) ThrowReadOnly();
    m_pDatabase->WillWrite();
    m_cursor->Delete(m_current, RowAsRead());
    m_bDeleted = true;
}

void CRecordset::DeleteBookmarks(std::span<const CDbBookmark> bookmarks) {
    RequireOpen();
    if (!CanUpdate()) ThrowReadOnly();
    m_pDatabase->WillWrite();
    m_cursor->DeleteBookmarks(bookmarks);
    if (!m_bBOF && !m_bEOF && !m_bDeleted) Go(m_current);
}

CDbBookmark CRecordset::GetBookmark() const {
    if (!CanBookmark())
        throw CDBException(DB_ERROR_NO_BOOKMARKS, "このレコードセットはブックマークを使えません。");
    RequireRow();
    CDbBookmark bookmark = m_cursor->Bookmark(m_current);
    bookmark.asRead = std::make_shared<const std::vector<CDbValue>>(m_row);
    return bookmark;
}

CDbBookmark CRecordset::GetBookmarkAt(long row) const {
    if (!CanBookmark())
        throw CDBException(DB_ERROR_NO_BOOKMARKS, "このレコードセットはブックマークを使えません。");
    return row > 0 ? m_cursor->Bookmark(row - 1) : CDbBookmark{};
}

void CRecordset::SetBookmark(const CDbBookmark& bookmark) {
    if (!CanBookmark())
        throw CDBException(DB_ERROR_NO_BOOKMARKS, "このレコードセットはブックマークを使えません。");
    const long index = m_cursor->FindBookmark(bookmark, m_current);
    if (index < 0)
        throw CDBException(DB_ERROR_BOOKMARK_NOT_FOUND, "ブックマークの行が見つかりません。");
    Go(index);
    if (!m_bBOF && !m_bEOF) m_bookmarkedAsRead = bookmark.asRead;
}

bool CRecordset::CanBookmark() const {
    return m_cursor && m_cursor->Kind() != CursorKind::forwardOnly &&
           (m_options & useBookmarks) != 0;
}

bool CRecordset::CanUpdate() const { return m_cursor && m_cursor->IsUpdatable(); }

bool CRecordset::CanScroll() const {
    return m_cursor && m_cursor->Kind() != CursorKind::forwardOnly;
}

long CRecordset::GetRecordCount() const { return m_cursor ? m_cursor->RowCount() : 0; }

bool CRecordset::IsRecordCountFinal() const { return m_cursor && m_cursor->IsCountFinal(); }

long CRecordset::GetCurrentRecordIndex() const {
    if (!m_cursor || m_bBOF || m_bEOF) return -1;
    return m_current;
}

bool CRecordset::IsFieldNull(std::size_t field) const {
    return field >= m_fieldNull.size() || m_fieldNull[field];
}

const std::vector<std::string>& CRecordset::GetColumnNames() const {
    static const std::vector<std::string> noColumns;
    return m_cursor ? m_cursor->ColumnNames() : noColumns;
}
