#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/db/DbEngine.h"

// A connection that hands every call to the real one it wraps: the test engines override only
// the calls they watch or change.
class CForwardingConnection : public IDbConnection {
public:
    explicit CForwardingConnection(std::unique_ptr<IDbConnection> inner)
        : m_inner(std::move(inner)) {}

    std::string CompletedConnectString() const override {
        return m_inner->CompletedConnectString();
    }
    bool CanTransact() const override { return m_inner->CanTransact(); }
    void BeginTrans() override { m_inner->BeginTrans(); }
    void BeginLongTrans() override { m_inner->BeginLongTrans(); }
    std::optional<std::int64_t> ReserveNumbers(std::string_view table,
                                               std::int64_t count) override {
        return m_inner->ReserveNumbers(table, count);
    }
    std::int64_t NumbersSetAside(std::string_view table) override {
        return m_inner->NumbersSetAside(table);
    }
    void CommitTrans() override { m_inner->CommitTrans(); }
    void Rollback() override { m_inner->Rollback(); }
    bool IsTransactionOpen() const override { return m_inner->IsTransactionOpen(); }
    bool HasTable(std::string_view name) override { return m_inner->HasTable(name); }
    bool HasIndex(std::string_view name) override { return m_inner->HasIndex(name); }
    bool ChangedElsewhere() override { return m_inner->ChangedElsewhere(); }
    void ExecuteSQL(std::string_view sql) override { m_inner->ExecuteSQL(sql); }
    long long LastRowsChanged() const override { return m_inner->LastRowsChanged(); }
    void BeginInsertBatch() override { m_inner->BeginInsertBatch(); }
    void EndInsertBatch() override { m_inner->EndInsertBatch(); }
    std::size_t InsertsNotWritten() const override { return m_inner->InsertsNotWritten(); }
    std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                          bool readOnly) override {
        return m_inner->OpenCursor(sql, kind, readOnly);
    }

protected:
    IDbConnection& Inner() const { return *m_inner; }

private:
    std::unique_ptr<IDbConnection> m_inner;
};
