#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/db/DbEngine.h"
#include "util/OrvDateTime.h"

class CDatabase;
class CRecordset;

// A date in the stored form "YYYY-MM-DD HH:MM:SS"; false for any other text or a date that is
// not valid.
bool ReadStoredDate(std::string_view text, COrvDateTime& out);

// Moves the columns of the current row to and from the fields of a recordset's field buffer.
// A recordset names its columns and fields once, in DoFieldExchange; the exchange is run to
// learn the names, to load a row into the fields and to collect the fields for a write.
class CFieldExchange {
public:
    enum Operation { bindColumns, load, store };

    void Int(const char* column, std::int32_t& field);
    // Text is cut to maxBytes CP932 bytes, on reading and on writing, as a varchar column would.
    // An empty text is written as NULL, so that blank and missing values look the same.
    void Text(const char* column, std::string& field, std::size_t maxBytes = 255);
    // A date whose status is not valid is written as NULL; NULL reads as status null.
    void DateTime(const char* column, COrvDateTime& field);
    void Double(const char* column, double& field);

    Operation GetOperation() const { return m_operation; }

private:
    friend class CRecordset;
    CFieldExchange(CRecordset& recordset, Operation operation)
        : m_recordset(recordset), m_operation(operation) {}

    // Steps to the next field; true when it is to be loaded, value then being its column's
    // value or nullptr for NULL.
    bool Load(const char* column, const CDbValue*& value);
    // Whether a loaded text may be taken from the row rather than copied.
    bool TakesValues() const;
    void Put(const char* column, CDbParamValue value);
    void PutOwned(const char* column, std::string text);

    CRecordset& m_recordset;
    Operation m_operation;
    std::size_t m_field = 0;
    std::vector<CDbParam> m_params;
    // Texts made for a write (a text cut to its column), kept in place; a list, which takes no
    // memory while empty, as it is for nearly every row written.
    std::list<std::string> m_scratch;
};

// A result of a statement that can be walked and, as a dynaset, changed: the toolkit's
// recordset. The current row's columns are in the field buffer that the derived class binds in
// DoFieldExchange; a recordset without bound fields still answers the raw values.
class CRecordset {
public:
    enum OpenType { useDefaultType = -1, dynaset = 0, snapshot = 1, forwardOnly = 2 };
    // fieldsTakeValues, for a read-only forward-only read of many rows: the bound text fields
    // take the row's texts rather than copies of them, and GetRowValues no longer answers those.
    enum OpenOptions : unsigned {
        none = 0x0,
        readOnly = 0x4,
        useBookmarks = 0x100,
        fieldsTakeValues = 0x200
    };

    explicit CRecordset(CDatabase* database);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // Opens over a statement ("SELECT ..." or a bare table name) with m_strFilter appended as
    // " WHERE " filter and m_strSort as " ORDER BY " sort; stands on the first row. Throws
    // CDBException.
    virtual bool Open(OpenType type = useDefaultType, std::string_view sql = {},
                      unsigned options = none);
    virtual void Close();
    bool IsOpen() const { return m_cursor != nullptr; }

    // Runs the remembered statement again with the current filter and sort; first row.
    bool Requery();
    // The statement a recordset runs for a select with that filter and sort.
    static std::string StatementOf(std::string select, std::string_view filter,
                                   std::string_view sort);

    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    // 1-based; 0 goes before the first row, a negative number counts from the last row.
    void SetAbsolutePosition(long row);

    bool IsBOF() const { return m_bBOF; }
    bool IsEOF() const { return m_bEOF; }
    bool IsDeleted() const { return m_bDeleted; }

    void AddNew();
    // Edit and Delete act on the current row as it was read: the engine changes it only while it
    // still holds those values (DB_ERROR_ROW_CHANGED otherwise, with nothing written). The row
    // as read is the one this recordset fetched, or after SetBookmark with a bookmark taken on
    // a row, the values that bookmark kept.
    void Edit();
    // Writes the added or edited row; answers true.
    bool Update();
    void CancelUpdate();
    void Delete();
    // Deletes the bookmarked rows with as few statements as the engine needs; the recordset
    // stays where it was (on a deleted row when its own row was among them). A row already gone
    // is passed over; when another row may have taken a gone row's key, nothing is deleted
    // (DB_ERROR_ROW_CHANGED).
    void DeleteBookmarks(std::span<const CDbBookmark> bookmarks);
    bool IsAddingOrEditing() const { return m_editMode != noMode; }

    // The current row's bookmark, with the row's values as read.
    CDbBookmark GetBookmark() const;
    // Stands on the bookmarked row, read again. When the bookmark kept the row's values, an Edit
    // or Delete that follows checks the row against those: it must still be the row the
    // bookmark was taken on.
    void SetBookmark(const CDbBookmark& bookmark);
    // The bookmark of the row at a 1-based position, without moving there; not valid when
    // there is no such row.
    CDbBookmark GetBookmarkAt(long row) const;
    bool CanBookmark() const;
    bool CanUpdate() const;
    bool CanScroll() const;

    // Rows seen so far, and whether that count is final.
    long GetRecordCount() const;
    bool IsRecordCountFinal() const;
    // 0-based index of the current row; -1 before the first row or past the last.
    long GetCurrentRecordIndex() const;

    // The statement that ran, with filter and sort; the statement remembered for a requery.
    const std::string& GetSQL() const { return m_strSQL; }
    const std::string& GetRequerySQL() const { return m_strRequerySQL; }

    // Null status of a bound field (0-based, in DoFieldExchange order); true for any other index.
    bool IsFieldNull(std::size_t field) const;
    std::size_t GetBoundFieldCount() const { return m_boundNames.size(); }
    // The raw columns of the current row as the statement answered them.
    const std::vector<std::string>& GetColumnNames() const;
    const std::vector<CDbValue>& GetRowValues() const { return m_row; }

    CDatabase* GetDatabase() const { return m_pDatabase; }

    std::string m_strFilter;
    std::string m_strSort;

protected:
    virtual std::string GetDefaultSQL() const { return {}; }
    virtual OpenType GetDefaultType() const { return snapshot; }
    virtual void DoFieldExchange(CFieldExchange&) {}

    // For a recordset that makes its own connection when it opens.
    void SetDatabase(CDatabase* database) { m_pDatabase = database; }

    std::string m_strRequerySQL;

private:
    friend class CFieldExchange;
    enum EditMode { noMode, edit, addNew };

    void Execute();
    void BindColumns();
    void Go(long index);
    void LoadFields(bool rowPresent);
    void RequireOpen() const;
    void RequireRow() const;
    // The current row's values as read, which an edit or delete of it checks.
    const std::vector<CDbValue>& RowAsRead() const {
        return m_bookmarkedAsRead ? *m_bookmarkedAsRead : m_row;
    }

    CDatabase* m_pDatabase;
    std::unique_ptr<IDbCursor> m_cursor;
    OpenType m_openType = snapshot;
    unsigned m_options = none;
    std::string m_strSQL;
    std::string m_executedSQL;

    long m_current = -1;
    bool m_bBOF = true;
    bool m_bEOF = true;
    bool m_bDeleted = false;
    EditMode m_editMode = noMode;

    std::vector<CDbValue> m_row;
    // The values kept by the bookmark SetBookmark stood on, until the recordset moves.
    std::shared_ptr<const std::vector<CDbValue>> m_bookmarkedAsRead;
    std::vector<CDbValue> m_editAsRead;  // the edited row as read, from Edit to Update
    std::vector<std::string> m_boundNames;
    std::vector<int> m_columnOfField;  // result column of each bound field, -1 when absent
    std::vector<bool> m_fieldNull;
};
