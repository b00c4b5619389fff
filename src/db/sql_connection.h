#pragma once
// One attachment to a Firebird database. Opened from a parameter list of "Key=Value" lines:
//   DataBase   a local path (embedded engine) or "host:path" / "host/port:path" (server)
//   User_Name, Password
// The connection always speaks SQL dialect 3 and exchanges text in ISO 8859-1, converted to
// and from UTF-8 at this edge; transactions are read-committed and wait on locks; a commit
// ends its transaction. Other keys are kept for whoever reads them and otherwise ignored.
//
// Statements run outside an explicit transaction get one of their own: a command commits
// as soon as it has run, a cursor commits when it is closed.
//
// A connection belongs to one thread, except CancelStatements, which any thread may call.
// Not copyable.
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qv {

class TSQLQuery;
class TSQLConnection;

// An explicit transaction on a connection. Created by TSQLConnection::BeginTransaction and
// owned by the connection; callers hold the pointer until they end it.
class TDBXTransaction {
public:
    TSQLConnection* Connection() const { return connection_; }
    bool Active() const { return handle_ != 0; }
    // Firebird's handle, for the query implementation.
    unsigned int* Handle() { return &handle_; }

private:
    friend class TSQLConnection;
    explicit TDBXTransaction(TSQLConnection* c) : connection_(c) {}
    TSQLConnection* connection_;
    unsigned int handle_ = 0;
};

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();  // rolls back open transactions, detaches queries, closes
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    std::string ConnectionName;
    std::string DriverName;
    bool LoginPrompt = false;
    // "Key=Value" lines; read when the connection opens.
    std::vector<std::string> Params;
    // The value of Key in Params ("" when absent); keys compare without regard to case.
    std::string ParamValue(const std::string& key) const;

    // Raises EDatabaseError with Firebird's message (wrong path, user, password...).
    void Open();
    void Close();
    bool Connected() const { return db_ != 0; }

    // Stops the work of this connection, from any thread (a run asked to stop): the statement
    // running on the attachment fails at once with Firebird's "operation was cancelled", and
    // from then on so does every statement, fetch or commit started on it (a failed commit
    // rolls back), so that a stopped run changes nothing more. Rolling back and closing still
    // work. Safe while the owning thread opens or closes the connection; on a closed one only
    // the later statements fail.
    void CancelStatements();
    bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Raises the cancellation error once the connection has been cancelled (for the query
    // implementation, before it starts a statement or a fetch).
    void CheckNotCancelled() const;

    // Begins a read-committed, waiting transaction; queries run in the newest open one.
    TDBXTransaction* BeginTransaction();
    // End the transaction and forget it; tx is set to nullptr. A null or foreign
    // transaction raises EDatabaseError. Cursors opened in it are closed first.
    void CommitFreeAndNil(TDBXTransaction*& tx);
    void RollbackFreeAndNil(TDBXTransaction*& tx);
    // Rolls back when still active; always forgets tx. Null does nothing.
    void RollbackIncompleteFreeAndNil(TDBXTransaction*& tx);

    // The newest explicit transaction: begin, commit, roll back. Commit and Rollback with no
    // open transaction raise EDatabaseError.
    void StartTransaction();
    void Commit();
    void Rollback();
    // True while any explicit transaction is open on this connection, whoever began it.
    bool InTransaction() const;
    // Whether tx is an open transaction of this connection (tx is only compared, so a
    // pointer to a transaction already ended is safe to pass).
    bool Owns(const TDBXTransaction* tx) const;

    // Runs one statement without parameters or results; returns the rows it changed.
    long long ExecuteDirect(const std::string& sql);

    // For the query implementation.
    unsigned int* DbHandle() { return &db_; }
    TDBXTransaction* CurrentTransaction() const;
    void Attach(TSQLQuery* q) { queries_.insert(q); }
    void Detach(TSQLQuery* q) { queries_.erase(q); }

private:
    void EndTransaction(TDBXTransaction*& tx, bool commit);
    void CloseCursorsOf(const TDBXTransaction* tx);

    // Written by the owning thread under handle_mutex_, which a cancelling thread holds while
    // it uses the handle: the attachment cannot be detached under fb_cancel_operation.
    unsigned int db_ = 0;
    std::mutex handle_mutex_;
    std::atomic<bool> cancelled_{false};
    std::vector<std::unique_ptr<TDBXTransaction>> transactions_;  // oldest first
    std::set<TSQLQuery*> queries_;
};

// Ends the client library's work for the process: the embedded engine closes its databases
// and stops its own threads. For the end of a process, once every connection is closed;
// nothing is to be opened through the client afterwards.
void ShutdownDatabaseClient();

}  // namespace qv
