#pragma once

#include <string>
#include <vector>

#include "toolkit/db/DBException.h"
#include "toolkit/db/DbEngine.h"

// What the engines' read-only cursors share.

// Refuses every change.
class CReadOnlyCursor : public IDbCursor {
public:
    bool IsUpdatable() const override { return false; }
    void Insert(const std::vector<CDbParam>&) override { ThrowReadOnly(); }
    void Update(long, const std::vector<CDbParam>&, const std::vector<CDbValue>&) override {
        ThrowReadOnly();
    }
    void Delete(long, const std::vector<CDbValue>&) override { ThrowReadOnly(); }
};

// A read-only copy of a whole result held in memory, for results that cannot be read by keys
// (joins, groups, aggregates, views). A bookmark is a row's index. The engine's Requery fills
// the columns and the rows.
class CRowsSnapshotCursor : public CReadOnlyCursor {
public:
    CursorKind Kind() const override { return CursorKind::snapshot; }
    const std::vector<std::string>& ColumnNames() const override { return m_columns; }
    long RowCount() const override { return static_cast<long>(m_rows.size()); }
    bool IsCountFinal() const override { return true; }

    FetchResult Fetch(long index, std::vector<CDbValue>& row) override {
        if (index < 0 || index >= RowCount()) return FetchResult::end;
        row = m_rows[static_cast<std::size_t>(index)];
        return FetchResult::row;
    }
    CDbBookmark Bookmark(long index) const override {
        if (index < 0 || index >= RowCount()) return {};
        return {index, true};
    }
    long FindBookmark(const CDbBookmark& bookmark, long) const override {
        if (!bookmark.valid || bookmark.value < 0 || bookmark.value >= RowCount()) return -1;
        return static_cast<long>(bookmark.value);
    }

protected:
    std::vector<std::string> m_columns;
    std::vector<std::vector<CDbValue>> m_rows;
};
