#include "support/FaultyEngine.h"

#include "support/ForwardingConnection.h"
#include "toolkit/db/ConnectString.h"

struct CFaultyEngine::State {
    std::array<int, static_cast<std::size_t>(DbCall::anyStatement)> counts{};
    int failures = 0;
    std::vector<std::string> statements;

    DbCall failCall = DbCall::anyStatement;
    int failIn = 0;  // calls of that kind still to pass before the failing one; 0: none pending
    int retCode = 0;
    std::string message;
    bool locked = false;

    static bool IsStatement(DbCall call) {
        return call == DbCall::execute || call == DbCall::openCursor || call == DbCall::insert ||
               call == DbCall::update || call == DbCall::remove;
    }

    // Throws when this call is the one to fail; counts it otherwise.
    void Enter(DbCall call) {
        const bool matches =
            failIn > 0 &&
            (failCall == call || (failCall == DbCall::anyStatement && IsStatement(call)));
        if (matches && --failIn == 0) {
            ++failures;
            CDBException e(retCode, message);
            if (locked) e.m_cause = DbCause::locked;
            throw e;
        }
        ++counts[static_cast<std::size_t>(call)];
    }
};

namespace {

using State = CFaultyEngine::State;

class CFaultyCursor final : public IDbCursor {
public:
    CFaultyCursor(std::shared_ptr<State> state, std::unique_ptr<IDbCursor> inner)
        : m_state(std::move(state)), m_inner(std::move(inner)) {}

    CursorKind Kind() const override { return m_inner->Kind(); }
    bool IsUpdatable() const override { return m_inner->IsUpdatable(); }
    const std::vector<std::string>& ColumnNames() const override { return m_inner->ColumnNames(); }
    long RowCount() const override { return m_inner->RowCount(); }
    bool IsCountFinal() const override { return m_inner->IsCountFinal(); }
    FetchResult Fetch(long index, std::vector<CDbValue>& row) override {
        return m_inner->Fetch(index, row);
    }
    CDbBookmark Bookmark(long index) const override { return m_inner->Bookmark(index); }
    long FindBookmark(const CDbBookmark& bookmark, long hint) const override {
        return m_inner->FindBookmark(bookmark, hint);
    }
    void Insert(const std::vector<CDbParam>& values) override {
        m_state->Enter(DbCall::insert);
        m_inner->Insert(values);
    }
    void Update(long index, const std::vector<CDbParam>& values,
                const std::vector<CDbValue>& asRead) override {
        m_state->Enter(DbCall::update);
        m_inner->Update(index, values, asRead);
    }
    void Delete(long index, const std::vector<CDbValue>& asRead) override {
        m_state->Enter(DbCall::remove);
        m_inner->Delete(index, asRead);
    }
    // The rows of one set-wise delete count one by one, so that a failure can be asked for at
    // any row; a failing one fails the whole statement before any of its rows is deleted.
    void DeleteBookmarks(std::span<const CDbBookmark> bookmarks) override {
        for (std::size_t i = 0; i < bookmarks.size(); ++i) m_state->Enter(DbCall::remove);
        m_inner->DeleteBookmarks(bookmarks);
    }
    void Requery() override { m_inner->Requery(); }

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<IDbCursor> m_inner;
};

class CFaultyConnection final : public CForwardingConnection {
public:
    CFaultyConnection(std::shared_ptr<State> state, std::unique_ptr<IDbConnection> inner)
        : CForwardingConnection(std::move(inner)), m_state(std::move(state)) {}

    void BeginTrans() override {
        m_state->Enter(DbCall::begin);
        Inner().BeginTrans();
    }
    // An import's transaction begins as any other, and fails where any other would.
    void BeginLongTrans() override {
        m_state->Enter(DbCall::begin);
        Inner().BeginLongTrans();
    }
    void CommitTrans() override {
        m_state->Enter(DbCall::commit);
        Inner().CommitTrans();
    }
    void Rollback() override {
        m_state->Enter(DbCall::rollback);
        Inner().Rollback();
    }
    void ExecuteSQL(std::string_view sql) override {
        m_state->Enter(DbCall::execute);
        m_state->statements.emplace_back(sql);
        Inner().ExecuteSQL(sql);
    }
    std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                          bool readOnly) override {
        m_state->Enter(DbCall::openCursor);
        m_state->statements.emplace_back(sql);
        return std::make_unique<CFaultyCursor>(m_state, Inner().OpenCursor(sql, kind, readOnly));
    }

private:
    std::shared_ptr<State> m_state;
};

}  // namespace

CFaultyEngine::CFaultyEngine() : m_state(std::make_shared<State>()) {
    // The engine opens through its own installation, which only exists once it is made.
    auto install = std::make_shared<CDbEngineInstall*>(nullptr);
    m_install = std::make_unique<CDbEngineInstall>(CDbEngine{
        "Faulty",
        [](const CConnectString&) { return true; },
        [state = m_state, install](std::string_view connectString) {
            return std::unique_ptr<IDbConnection>(
                std::make_unique<CFaultyConnection>(state, (*install)->OpenBelow(connectString)));
        },
    });
    *install = m_install.get();
}

CFaultyEngine::~CFaultyEngine() = default;

void CFaultyEngine::Fail(DbCall call, int nth, int retCode, std::string message) {
    m_state->failCall = call;
    m_state->failIn = nth;
    m_state->retCode = retCode;
    m_state->message = std::move(message);
    m_state->locked = false;
}

void CFaultyEngine::FailLocked(DbCall call, int nth, std::string message) {
    Fail(call, nth, DB_ERROR_ENGINE_FAILURE, std::move(message));
    m_state->locked = true;
}

bool CFaultyEngine::Pending() const { return m_state->failIn > 0; }

int CFaultyEngine::Count(DbCall call) const {
    return m_state->counts[static_cast<std::size_t>(call)];
}

int CFaultyEngine::Failures() const { return m_state->failures; }

const std::vector<std::string>& CFaultyEngine::Statements() const { return m_state->statements; }
