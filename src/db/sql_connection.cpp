/*
 * Manages one Firebird attachment and the explicit transactions on it. Open builds a parameter
 * block from the Params lines and attaches, and BeginTransaction starts transactions that are kept
 * in a vector, newest last. The queries registered through Attach are told to close their cursors
 * before a transaction ends or the connection closes. Cancellation sets an atomic flag that later
 * statements check, and it interrupts the running statement through the database handle. Every
 * access to that handle from the cancelling thread is guarded by handle_mutex_.
 */
#include "db/sql_connection.h"

#include <algorithm>

#include <ibase.h>

#include "db/fb_status.h"
#include "db/sql_query.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {

namespace {

// Each entry is written as a tag byte, a one-byte length and the bytes, so longer values cannot be
// encoded and are refused. For example, "abc" becomes tag, 3, 'a', 'b', 'c'.
void AddDpbString(std::string& dpb, char tag, const std::string& value) {
    if (value.size() > 255) throw EDatabaseError("Parâmetro de conexão longo demais");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

// Read committed, newest committed version, wait on locks, read-write.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                     isc_tpb_wait};

}  // namespace

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the attachment is dropped by the client anyway.
    }
}

// The key is the text before the first '=', so "DataBase=C:\a=b" gives "C:\a=b". Lines without '='
// are skipped, and the first matching line wins.
std::string TSQLConnection::ParamValue(const std::string& key) const {
    for (const auto& p : Params) {
        auto eq = p.find('=');
        if (eq != std::string::npos && SameText(std::string_view(p).substr(0, eq), key))
            return p.substr(eq + 1);
    }
    return {};
}

// An already open connection is left as it is. User name, password and path are converted from
// UTF-8 to Latin-1 before they are sent, and the character set is fixed to ISO8859_1.
void TSQLConnection::Open() {
    if (Connected()) return;
    std::string database = ParamValue("DataBase");
    if (database.empty()) throw EDatabaseError("Caminho do banco de dados não informado");
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    AddDpbString(dpb, isc_dpb_user_name, Utf8ToLatin1(ParamValue("User_Name")));
    AddDpbString(dpb, isc_dpb_password, Utf8ToLatin1(ParamValue("Password")));
    AddDpbString(dpb, isc_dpb_lc_ctype, "ISO8859_1");
    // The dialect entry is written by hand as tag, length 1, value 3.
    dpb += static_cast<char>(isc_dpb_sql_dialect);
    dpb += static_cast<char>(1);
    dpb += static_cast<char>(3);
    std::string path = Utf8ToLatin1(database);
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_attach_database(st, static_cast<short>(path.size()), path.c_str(), &db,
                        static_cast<short>(dpb.size()), dpb.data());
    // When the attach fails, Check throws before db_ is set, so the connection stays closed.
    fb::Check(st);
    // The handle is published only after a successful attach, under the same lock a cancelling
    // thread holds.
    std::lock_guard<std::mutex> lock(handle_mutex_);
    db_ = db;
}

void TSQLConnection::Close() {
    if (!Connected()) return;
    // The loop walks a copy of the set, so it does not depend on whether a callback changes
    // queries_. Each query frees its statement here, before the attachment goes away.
    for (TSQLQuery* q : std::vector<TSQLQuery*>(queries_.begin(), queries_.end()))
        q->ConnectionClosing();
    queries_.clear();
    ISC_STATUS_ARRAY st;
    // Open transactions are rolled back newest first. Their statuses are not checked, and st is
    // overwritten by each call.
    for (auto it = transactions_.rbegin(); it != transactions_.rend(); ++it) {
        if ((*it)->handle_ != 0) isc_rollback_transaction(st, &(*it)->handle_);
    }
    transactions_.clear();
    {
        std::lock_guard<std::mutex> lock(handle_mutex_);
        // The detach happens under the lock, so fb_cancel_operation never runs on a handle being
        // detached.
        isc_detach_database(st, &db_);
        db_ = 0;
    }
    // Only the detach status is reported, after the lock is released. db_ is already zero, so the
    // connection counts as closed even when this throws.
    fb::Check(st);
}

// The flag is set before the handle is touched, so a statement about to start is stopped even when
// db_ is still zero.
void TSQLConnection::CancelStatements() {
    cancelled_.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(handle_mutex_);
    if (db_ == 0) return;
    ISC_STATUS_ARRAY st;
    // A copy is passed, so the call cannot change db_ itself.
    isc_db_handle db = db_;
    // "Nothing to cancel" between two statements is no error: the flag stops the next one.
    fb_cancel_operation(st, &db, fb_cancel_raise);
}

void TSQLConnection::CheckNotCancelled() const {
    if (!Cancelled()) return;
    // A status vector is built by hand so that the text is Firebird's own cancellation message.
    const ISC_STATUS cancelado[] = {isc_arg_gds, isc_cancelled, isc_arg_end};
    throw EDatabaseError(fb::StatusText(cancelado));
}

// The connection opens itself when needed. The object is created with new because its constructor
// is private to this friend class, which make_unique cannot reach. If the start fails, the
// unique_ptr frees the object and nothing is recorded.
TDBXTransaction* TSQLConnection::BeginTransaction() {
    if (!Connected()) Open();
    auto tx = std::unique_ptr<TDBXTransaction>(new TDBXTransaction(this));
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = 0;
    isc_start_transaction(st, &h, 1, &db_, static_cast<unsigned short>(sizeof kTpb), kTpb);
    fb::Check(st);
    tx->handle_ = h;
    transactions_.push_back(std::move(tx));
    return transactions_.back().get();
}

void TSQLConnection::CloseCursorsOf(const TDBXTransaction* tx) {
    for (TSQLQuery* q : std::vector<TSQLQuery*>(queries_.begin(), queries_.end()))
        q->TransactionEnding(tx);
}

// tx is searched among the connection's own transactions, so a null or foreign pointer finds
// nothing and raises. Cursors running in tx are closed first, so none is left on an ended handle.
void TSQLConnection::EndTransaction(TDBXTransaction*& tx, bool commit) {
    auto it = std::find_if(transactions_.begin(), transactions_.end(),
                           [&](const auto& p) { return p.get() == tx; });
    if (tx == nullptr || it == transactions_.end())
        throw EDatabaseError("Objeto de transação inválido: nenhuma transação aberta");
    CloseCursorsOf(tx);
    ISC_STATUS_ARRAY st;
    // Asking to commit on a cancelled connection rolls back and forgets the transaction.
    // CheckNotCancelled then always throws, because Cancelled() was true, so the code below is
    // never reached with tx null.
    if (commit && Cancelled() && tx->handle_ != 0) {
        // A stopped run commits nothing: its work is rolled back.
        isc_rollback_transaction(st, &tx->handle_);
        transactions_.erase(it);
        tx = nullptr;
        CheckNotCancelled();
    }
    if (tx->handle_ != 0) {
        if (commit)
            isc_commit_transaction(st, &tx->handle_);
        else
            isc_rollback_transaction(st, &tx->handle_);
        // The status vector holds an error when its first element is 1 and its second is nonzero.
        if (st[0] == 1 && st[1] != 0) {
            // The message is taken before the rollback reuses st and overwrites it.
            std::string msg = fb::StatusText(st);
            // A failed commit leaves the transaction open in Firebird: undo it so the
            // connection is not left holding half-finished work.
            if (commit) isc_rollback_transaction(st, &tx->handle_);
            transactions_.erase(it);
            tx = nullptr;
            throw EDatabaseError(msg);
        }
    }
    transactions_.erase(it);
    tx = nullptr;
}

void TSQLConnection::CommitFreeAndNil(TDBXTransaction*& tx) { EndTransaction(tx, true); }
void TSQLConnection::RollbackFreeAndNil(TDBXTransaction*& tx) { EndTransaction(tx, false); }

// Unlike RollbackFreeAndNil, a null pointer returns quietly here instead of raising.
void TSQLConnection::RollbackIncompleteFreeAndNil(TDBXTransaction*& tx) {
    if (tx == nullptr) return;
    EndTransaction(tx, false);
}

void TSQLConnection::StartTransaction() { BeginTransaction(); }

// With no open transaction, CurrentTransaction gives null, and EndTransaction raises.
void TSQLConnection::Commit() {
    TDBXTransaction* tx = CurrentTransaction();
    EndTransaction(tx, true);
}

void TSQLConnection::Rollback() {
    TDBXTransaction* tx = CurrentTransaction();
    EndTransaction(tx, false);
}

bool TSQLConnection::InTransaction() const { return !transactions_.empty(); }

bool TSQLConnection::Owns(const TDBXTransaction* tx) const {
    return tx != nullptr && std::any_of(transactions_.begin(), transactions_.end(),
                                        [&](const auto& p) { return p.get() == tx; });
}

TDBXTransaction* TSQLConnection::CurrentTransaction() const {
    return transactions_.empty() ? nullptr : transactions_.back().get();
}

// The temporary query runs in the newest explicit transaction or, if there is none, in one of its
// own that ExecSQL commits. Its destructor detaches it from the connection.
long long TSQLConnection::ExecuteDirect(const std::string& sql) {
    TSQLQuery q(this);
    q.SQL().SetText(sql);
    return q.ExecSQL();
}

// The timeout argument is 0.
void ShutdownDatabaseClient() { fb_shutdown(0, fb_shutrsn_app_stopped); }

}  // namespace qv
