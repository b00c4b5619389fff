/*
 * Runs SQL on a Firebird attachment through the DSQL calls and exposes the results as fields.
 * Changing the SQL text makes the query close and re-parse, and Parse turns :NAME markers into '?'
 * and builds the parameter list. Prepare allocates and describes the statement and lays out one
 * output buffer, which the columns and the fields read from. Execute binds the parameter values
 * into buffers that stay alive while the statement runs. The statement runs in the connection's
 * newest explicit transaction or in an implicit one of its own. Open and Next fetch rows forward
 * only, reading each row's blobs whole. Close commits the implicit transaction.
 */
#include "db/sql_query.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "db/fb_status.h"
#include "db/sql_connection.h"
#include "db/value_text.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {

namespace {

// Compared with the low byte of a text variable's sqlsubtype. A match marks the column as bytes
// (ftBytes or ftVarBytes), which are returned without Latin-1 conversion. kCharsetLatin1 is given
// to text parameters bound to a variable not described as text.
constexpr short kCharsetOctets = 1;
constexpr short kCharsetLatin1 = 21;

bool IsNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as name characters, so a UTF-8 name such as :preço stays one
    // parameter.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

struct XsqldaDeleter {
    void operator()(XSQLDA* p) const { std::free(p); }
};
using XsqldaPtr = std::unique_ptr<XSQLDA, XsqldaDeleter>;

// calloc zeroes every variable. sqln is the capacity, and a request below 1 still gets room for
// one variable. The library reports in sqld how many variables the statement needs.
XsqldaPtr NewXsqlda(int n) {
    if (n < 1) n = 1;
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (p == nullptr) throw std::bad_alloc();
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<ISC_SHORT>(n);
    return XsqldaPtr(p);
}

}  // namespace

namespace detail {

// data and ind point into the owning query's out_buf and out_ind, set by Prepare. blob holds the
// current row's blob bytes, read by FetchRow.
struct Column {
    std::string name;
    TFieldType type = ftUnknown;
    int size = 0;
    int precision = 0;
    bool required = false;
    short sqltype = 0;  // without the nullable bit
    short scale = 0;    // Firebird's: negative places
    short subtype = 0;
    const char* data = nullptr;
    const short* ind = nullptr;
    std::string blob;  // the current row's blob, read whole
};

}  // namespace detail

// ---- TSQLText ---------------------------------------------------------------------------

void TSQLText::Add(const std::string& line) {
    // Every change to the text tells the owning query, which closes, drops its prepared statement
    // and re-parses.
    lines_.push_back(line);
    if (owner_) owner_->SqlChanged();
}

void TSQLText::Clear() {
    lines_.clear();
    if (owner_) owner_->SqlChanged();
}

std::string TSQLText::Text() const {
    // Each line is followed by '\n', so ["a","b"] gives "a\nb\n", and no lines give "".
    std::string t;
    for (const auto& l : lines_) {
        t += l;
        t += '\n';
    }
    return t;
}

// Lines are split at CR, LF or CRLF. "a\r\nb" gives ["a","b"], "a\n\nb" gives ["a","","b"], and
// "a\n" gives just ["a"], with no empty last line.
void TSQLText::SetText(std::string_view text) {
    lines_.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines_.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // This keeps the last piece when the text does not end with a line break.
    if (start < text.size()) lines_.emplace_back(text.substr(start));
    if (owner_) owner_->SqlChanged();
}

// ---- TParam / TParams -------------------------------------------------------------------

void TParam::SetNull(TFieldType type) {
    // Passing ftUnknown keeps the type already set and only clears the value.
    if (type != ftUnknown) type_ = type;
    value_ = std::monostate{};
}

std::string TParam::AsString() const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // A double holds a TDateTime when the parameter's type is a date or time, so it
                // prints as date text instead of a number.
                if (type_ == ftDate || type_ == ftTime || type_ == ftDateTime)
                    return text::DateTimeText(v, type_);
                return text::FloatText(v);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                // Currency prints as a number (2,675); exact decimals with all their places.
                if (type_ == ftCurrency) return text::FloatText(v.ToDouble());
                return text::DecimalText(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else {
                return v;
            }
        },
        value_);
}

std::int64_t TParam::AsLargeInt() const {
    if (auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. An unset value gives
    // 0.
    if (auto* d = std::get_if<double>(&value_)) return std::llround(*d);
    if (auto* c = std::get_if<Decimal>(&value_)) return c->Rescale(0).Unscaled();
    if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&value_)) return text::ParseInt64(*s);
    return 0;
}

double TParam::AsFloat() const {
    if (auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value_)) return *d;
    if (auto* c = std::get_if<Decimal>(&value_)) return c->ToDouble();
    if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&value_)) return text::ParseFloat(*s);
    return 0;
}

// Names compare without regard to case, and the first match wins.
TParam* TParams::FindParam(std::string_view name) {
    for (auto& p : items_)
        if (SameText(p->Name(), name)) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) {
    if (TParam* p = FindParam(name)) return *p;
    throw EDatabaseError("Parâmetro '" + std::string(name) + "' não encontrado");
}

// ---- statement state --------------------------------------------------------------------

struct TSQLQuery::Impl {
    isc_stmt_handle stmt = 0;
    bool prepared = false;
    int stmt_type = 0;
    XsqldaPtr in, out;
    // Where the library writes each fetched row: the output variables of `out` and the
    // columns point into these, so they are sized once by Prepare and never resized before
    // the next Prepare repoints them.
    std::vector<char> out_buf;
    std::vector<short> out_ind;
    std::vector<detail::Column> cols;
    // The transaction the open cursor runs in: an explicit one of the connection, or the
    // query's own (implicit), committed when the cursor closes.
    TDBXTransaction* explicit_tx = nullptr;
    isc_tr_handle implicit_tx = 0;
    bool cursor_open = false;  // a Firebird cursor to close
    bool active = false;       // Open succeeded and Close not called
    bool singleton = false;    // EXECUTE PROCEDURE: its one row is in the buffer

    // The handle in use is the explicit transaction's when one is recorded, otherwise the query's
    // own implicit handle.
    isc_tr_handle* Tx() { return explicit_tx ? explicit_tx->Handle() : &implicit_tx; }

    // Debug check before the library writes a row: every output variable still points into
    // this query's buffers, where its column reads.
    bool OutputInPlace() const {
        if (!out || cols.size() != static_cast<size_t>(out->sqld)) return false;
        for (size_t i = 0; i < cols.size(); ++i) {
            const XSQLVAR& v = out->sqlvar[i];
            if (v.sqldata != cols[i].data || v.sqlind != &out_ind[i] ||
                v.sqldata < out_buf.data() || v.sqldata >= out_buf.data() + out_buf.size())
                return false;
        }
        return true;
    }
};

}  // namespace qv

namespace qv {

// ---- TSQLQuery: lifetime, SQL and parameters --------------------------------------------

TSQLQuery::TSQLQuery(TSQLConnection* connection) : impl_(std::make_unique<Impl>()) {
    // The owner is set first, so later changes to the text reach this query.
    sql_.owner_ = this;
    SetSQLConnection(connection);
}

// A failing Close, for example a failed commit of the implicit transaction, is swallowed here. The
// statement is still freed and the query detached.
TSQLQuery::~TSQLQuery() {
    try {
        Close();
    } catch (...) {}
    FreeStatement();
    if (connection_) connection_->Detach(this);
}

// The open result and the statement are released on the old connection before switching, because
// the statement handle was allocated on the old attachment.
void TSQLQuery::SetSQLConnection(TSQLConnection* c) {
    if (c == connection_) return;
    Close();
    FreeStatement();
    if (connection_) connection_->Detach(this);
    connection_ = c;
    if (connection_) connection_->Attach(this);
}

void TSQLQuery::SqlChanged() {
    Close();
    impl_->prepared = false;
    Parse();
}

// Finds the :NAME markers outside quotes and comments; each becomes '?', and each distinct
// name (without regard to case) one parameter in order of first use. Values of parameters
// that keep their name survive the change.
void TSQLQuery::Parse() {
    std::string sql = sql_.Text();
    std::string out;
    out.reserve(sql.size());
    std::vector<std::unique_ptr<TParam>> params;
    std::vector<int> positions;
    // Quoted text and comments are copied unchanged, so a colon inside them is not a marker. For
    // example, "a = :x OR b = :X AND c = ':y'" becomes "a = ? OR b = ? AND c = ':y'", with one
    // parameter x and positions [0, 0].
    for (size_t i = 0; i < sql.size();) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    // A doubled quote inside a quoted run is an escaped quote and does not end it.
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end of the text.
            j = std::min(j + 1, sql.size());
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The line break is not consumed here; the next pass copies it as an ordinary
            // character.
            size_t j = sql.find('\n', i);
            j = j == std::string::npos ? sql.size() : j;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            // An unterminated block comment runs to the end of the text.
            j = j == std::string::npos ? sql.size() : j + 2;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
            size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j])) ++j;
            std::string name = sql.substr(i + 1, j - i - 1);
            int index = -1;
            // A name already used maps to the index of its existing parameter, compared without
            // regard to case.
            for (size_t k = 0; k < params.size(); ++k)
                if (SameText(params[k]->Name(), name)) index = static_cast<int>(k);
            if (index < 0) {
                auto p = std::make_unique<TParam>(name);
                // A parameter that keeps its name takes its old type and value, so changing the
                // SQL does not lose values already set.
                if (TParam* old = params_.FindParam(name)) {
                    p->type_ = old->type_;
                    p->value_ = old->value_;
                }
                params.push_back(std::move(p));
                index = static_cast<int>(params.size()) - 1;
            }
            positions.push_back(index);
            out += '?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // params_ is replaced only after the whole text is scanned.
    params_.items_ = std::move(params);
    prepared_sql_ = std::move(out);
    positions_ = std::move(positions);
    parsed_ = true;
}

// Parsing happens on first use when the text was never set through TSQLText.
const std::string& TSQLQuery::PreparedSQL() {
    if (!parsed_) Parse();
    return prepared_sql_;
}

const std::vector<int>& TSQLQuery::ParamPositions() {
    if (!parsed_) Parse();
    return positions_;
}

// ---- TSQLQuery: execution ---------------------------------------------------------------

namespace {

TFieldType TypeOf(const XSQLVAR& v) {
    // The low bit of sqltype only marks the column as nullable, so it is cleared before the
    // switch. A negative scale marks an exact decimal stored as an integer, which becomes ftFMTBcd
    // whatever its storage width.
    short t = static_cast<short>(v.sqltype & ~1);
    switch (t) {
        case SQL_VARYING: return (v.sqlsubtype & 0xff) == kCharsetOctets ? ftVarBytes : ftString;
        case SQL_TEXT: return (v.sqlsubtype & 0xff) == kCharsetOctets ? ftBytes : ftFixedChar;
        case SQL_SHORT: return v.sqlscale < 0 ? ftFMTBcd : ftSmallint;
        case SQL_LONG: return v.sqlscale < 0 ? ftFMTBcd : ftInteger;
        case SQL_INT64: return v.sqlscale < 0 ? ftFMTBcd : ftLargeint;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return ftFloat;
        case SQL_TYPE_DATE: return ftDate;
        case SQL_TYPE_TIME: return ftTime;
        case SQL_TIMESTAMP: return ftDateTime;
        // Blob subtype 1 is text and becomes ftMemo; any other subtype is ftBlob.
        case SQL_BLOB: return v.sqlsubtype == 1 ? ftMemo : ftBlob;
        case SQL_BOOLEAN: return ftBoolean;
        default: return ftUnknown;
    }
}

// Rounds up to a multiple of 8, so 13 gives 16, 16 stays 16 and 0 stays 0.
size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

}  // namespace

// DSQL_drop releases the handle itself; its status is ignored.
void TSQLQuery::FreeStatement() {
    if (impl_->stmt != 0) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &impl_->stmt, DSQL_drop);
        impl_->stmt = 0;
    }
    impl_->prepared = false;
}

void TSQLQuery::Prepare() {
    Impl& m = *impl_;
    ISC_STATUS_ARRAY st;
    // The statement handle is allocated once and reused by later prepares.
    if (m.stmt == 0) {
        isc_dsql_allocate_statement(st, connection_->DbHandle(), &m.stmt);
        fb::Check(st);
    }
    std::string sql = Utf8ToLatin1(PreparedSQL());
    // The first prepare describes up to 16 columns. A statement with more is described again into
    // a descriptor of the size it reported.
    m.out = NewXsqlda(16);
    isc_dsql_prepare(st, m.Tx(), &m.stmt, 0, sql.c_str(), 3, m.out.get());
    fb::Check(st);
    if (m.out->sqld > m.out->sqln) {
        m.out = NewXsqlda(m.out->sqld);
        isc_dsql_describe(st, &m.stmt, 1, m.out.get());
        fb::Check(st);
    }
    // The input descriptor starts with one slot per marker and is enlarged the same way if the
    // statement reports more.
    m.in = NewXsqlda(std::max<int>(1, static_cast<int>(positions_.size())));
    isc_dsql_describe_bind(st, &m.stmt, 1, m.in.get());
    fb::Check(st);
    if (m.in->sqld > m.in->sqln) {
        m.in = NewXsqlda(m.in->sqld);
        isc_dsql_describe_bind(st, &m.stmt, 1, m.in.get());
        fb::Check(st);
    }

    char info_req[] = {isc_info_sql_stmt_type};
    char info[16];
    isc_dsql_sql_info(st, &m.stmt, sizeof info_req, info_req, sizeof info, info);
    fb::Check(st);
    m.stmt_type = 0;
    // The reply is an item byte, a two-byte length and the value, read with isc_vax_integer. If
    // the item is missing, stmt_type stays 0.
    if (info[0] == isc_info_sql_stmt_type) {
        short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        m.stmt_type = static_cast<int>(isc_vax_integer(info + 3, len));
    }

    // Output buffers: one block, each value aligned, and the null indicators.
    int n = m.out->sqld;
    size_t total = 0;
    std::vector<size_t> offsets(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = m.out->sqlvar[i];
        // VARCHAR data carries a two-byte length before its characters, hence the extra 2. For
        // example, INTEGER (4), VARCHAR(10) (10+2) and DOUBLE (8) get offsets 0, 8 and 24, with a
        // total of 32.
        size_t len = static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        offsets[static_cast<size_t>(i)] = total;
        total = Align8(total + len);
    }
    m.out_buf.assign(total + 8, 0);
    m.out_ind.assign(static_cast<size_t>(n), 0);
    m.cols.assign(static_cast<size_t>(n), {});
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = m.out->sqlvar[i];
        // Both the descriptor and the column point at the same slot of out_buf. This is why
        // out_buf must not be reallocated before the next Prepare.
        v.sqldata = m.out_buf.data() + offsets[static_cast<size_t>(i)];
        v.sqlind = &m.out_ind[static_cast<size_t>(i)];
        detail::Column& c = m.cols[static_cast<size_t>(i)];
        std::string name =
            Latin1ToUtf8(std::string_view(v.aliasname, static_cast<size_t>(v.aliasname_length)));
        // Repeated names get a suffix so every column stays reachable by name.
        std::string unique = name;
        // Repeated names get suffixes, compared without regard to case. ID, ID and ID become ID,
        // ID_1 and ID_2; ID, ID_1 and ID become ID, ID_1 and ID_2.
        for (int k = 1; std::any_of(names.begin(), names.end(),
                                    [&](const std::string& x) { return SameText(x, unique); });
             ++k)
            unique = name + "_" + std::to_string(k);
        names.push_back(unique);
        c.name = unique;
        c.type = TypeOf(v);
        c.sqltype = static_cast<short>(v.sqltype & ~1);
        c.scale = v.sqlscale;
        c.subtype = v.sqlsubtype;
        // A column is required when the nullable bit is clear.
        c.required = (v.sqltype & 1) == 0;
        c.data = v.sqldata;
        c.ind = v.sqlind;
        if (c.type == ftString || c.type == ftFixedChar || c.type == ftBytes ||
            c.type == ftVarBytes)
            c.size = v.sqllen;
        else if (c.type == ftFMTBcd) {
            c.size = -v.sqlscale;
            // The number of places is the negated scale. Precision follows the storage width: 18
            // for INT64, 9 for LONG, 4 for SHORT.
            c.precision = c.sqltype == SQL_INT64 ? 18 : c.sqltype == SQL_LONG ? 9 : 4;
        }
    }
    // The field list is rebuilt from scratch, so pointers or references to the old fields no
    // longer refer to this list.
    fields_.clear();
    for (int i = 0; i < n; ++i) fields_.push_back(TField(this, i));
    m.prepared = true;
}

namespace {

// Values to send, kept alive until the statement has run. The input variables point into
// these buffers (sqldata, sqlind) from binding until the execute returns, so no buffer may
// move meanwhile: each holds room for one element per parameter before the first is bound,
// and a parameter adds at most one element to each (Keep checks it in debug builds).
struct InputValues {
    // Reserving one element per parameter is what lets Keep append without reallocation. inds is
    // sized up front, so each parameter's indicator has a fixed address.
    explicit InputValues(size_t params) {
        text.reserve(params);
        ints.reserve(params);
        doubles.reserve(params);
        stamps.reserve(params);
        blobs.reserve(params);
        bools.reserve(params);
        inds.assign(params, 0);
    }
    std::vector<std::string> text;
    std::vector<std::int64_t> ints;
    std::vector<double> doubles;
    std::vector<ISC_TIMESTAMP> stamps;
    std::vector<ISC_QUAD> blobs;
    std::vector<short> inds;
    std::vector<FB_BOOLEAN> bools;
};

// Appends a value the client library will be pointed at. A std::string moves its characters
// too when the vector reallocates (short strings live inside the object).
template <typename T, typename... Args>
T& Keep(std::vector<T>& buffer, Args&&... args) {
    // The check fires in debug builds when a second value for one parameter, or more values than
    // parameters, would make the vector reallocate.
    assert(buffer.size() < buffer.capacity() && "an input buffer would move under the library");
    return buffer.emplace_back(std::forward<Args>(args)...);
}

ISC_QUAD WriteBlob(isc_db_handle* db, isc_tr_handle* tx, const std::string& bytes) {
    ISC_STATUS_ARRAY st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(st, db, tx, &blob, &id, 0, nullptr);
    fb::Check(st);
    // The bytes are written in segments of at most 32768. For example, 70000 bytes go as 32768,
    // 32768 and 4464. An empty string creates and closes an empty blob.
    for (size_t pos = 0; pos < bytes.size(); pos += 32768) {
        size_t len = std::min<size_t>(32768, bytes.size() - pos);
        isc_put_segment(st, &blob, static_cast<unsigned short>(len), bytes.data() + pos);
        if (st[0] == 1 && st[1] != 0) {
            // The message is saved first because isc_cancel_blob reuses st. Cancelling discards
            // the unfinished blob.
            std::string msg = fb::StatusText(st);
            isc_cancel_blob(st, &blob);
            throw EDatabaseError(msg);
        }
    }
    isc_close_blob(st, &blob);
    fb::Check(st);
    return id;
}

// Points one input variable at the parameter's value in the form the statement takes it:
// text as ISO 8859-1 (or a blob written first), numbers as 64-bit integers or doubles,
// dates as Firebird dates, times or timestamps, a null with the null indicator.
void BindParam(XSQLVAR& v, const TParam& p, short& ind, InputValues& vals, isc_db_handle* db,
               isc_tr_handle* tx) {
    // The described type is kept without the nullable bit, because the branches below overwrite
    // sqltype.
    short described = static_cast<short>(v.sqltype & ~1);
    v.sqlind = &ind;
    if (p.IsNull()) {
        ind = -1;
        // A null keeps the described type with the nullable bit set and indicator -1. It still
        // gets a zeroed buffer of at least 8 bytes plus 2 to point at.
        v.sqltype = static_cast<short>(described | 1);
        v.sqldata =
            Keep(vals.text, static_cast<size_t>(std::max<short>(v.sqllen, 8)) + 2, '\0').data();
        return;
    }
    v.sqltype = 0;
    const TParam::Value& val = p.RawValue();
    auto text_param = [&](std::string bytes) {
        // For a blob target, the blob is written first in the statement's transaction, and only
        // its id is bound.
        if (described == SQL_BLOB) {
            Keep(vals.blobs, WriteBlob(db, tx, bytes));
            v.sqltype = SQL_BLOB + 1;
            v.sqllen = sizeof(ISC_QUAD);
            v.sqldata = reinterpret_cast<char*>(&vals.blobs.back());
            return;
        }
        // A string longer than 32765 bytes is refused before it is bound.
        if (bytes.size() > 32765)
            throw EDatabaseError("Texto longo demais para o parâmetro '" + p.Name() + "'");
        Keep(vals.text, std::move(bytes));
        v.sqltype = SQL_TEXT + 1;
        if (described != SQL_TEXT && described != SQL_VARYING) v.sqlsubtype = kCharsetLatin1;
        v.sqllen = static_cast<short>(vals.text.back().size());
        v.sqldata = vals.text.back().data();
    };
    try {
        if (auto* s = std::get_if<std::string>(&val)) {
            // ftBlob parameters are sent as raw bytes. Other strings are converted from UTF-8 to
            // Latin-1, which may raise EEncodingError; that error is caught below and given the
            // parameter name.
            text_param(p.DataType() == ftBlob ? *s : Utf8ToLatin1(*s));
        } else if (auto* iv = std::get_if<std::int64_t>(&val)) {
            Keep(vals.ints, *iv);
            v.sqltype = SQL_INT64 + 1;
            v.sqlscale = 0;
            v.sqllen = 8;
            v.sqldata = reinterpret_cast<char*>(&vals.ints.back());
        } else if (auto* d = std::get_if<Decimal>(&val)) {
            // The unscaled integer is sent with the negated scale. For example, unscaled 1234 with
            // scale 2 is sent as 1234 with sqlscale -2.
            Keep(vals.ints, d->Unscaled());
            v.sqltype = SQL_INT64 + 1;
            v.sqlscale = static_cast<short>(-d->Scale());
            v.sqllen = 8;
            v.sqldata = reinterpret_cast<char*>(&vals.ints.back());
        } else if (auto* b = std::get_if<bool>(&val)) {
            // A boolean goes as FB_TRUE or FB_FALSE only to a column described as boolean. Any
            // other column gets the integer 1 or 0.
            if (described == SQL_BOOLEAN) {
                Keep(vals.bools, *b ? FB_TRUE : FB_FALSE);
                v.sqltype = SQL_BOOLEAN + 1;
                v.sqllen = 1;
                v.sqldata = reinterpret_cast<char*>(&vals.bools.back());
            } else {
                Keep(vals.ints, *b ? 1 : 0);
                v.sqltype = SQL_INT64 + 1;
                v.sqlscale = 0;
                v.sqllen = 8;
                v.sqldata = reinterpret_cast<char*>(&vals.ints.back());
            }
        } else if (auto* f = std::get_if<double>(&val)) {
            TFieldType t = p.DataType();
            // A text or blob column gets the double's text from AsString, so a date-typed value
            // arrives formatted as a date.
            if (described == SQL_BLOB || described == SQL_TEXT || described == SQL_VARYING) {
                text_param(Utf8ToLatin1(p.AsString()));
            } else if (t == ftDate || t == ftTime || t == ftDateTime) {
                // One timestamp is kept, and the variable points at its date part, time part or
                // the whole, as the parameter type asks.
                Keep(vals.stamps, fb::ToIscTimestamp(*f));
                ISC_TIMESTAMP& ts = vals.stamps.back();
                if (t == ftDate) {
                    v.sqltype = SQL_TYPE_DATE + 1;
                    v.sqllen = sizeof(ISC_DATE);
                    v.sqldata = reinterpret_cast<char*>(&ts.timestamp_date);
                } else if (t == ftTime) {
                    v.sqltype = SQL_TYPE_TIME + 1;
                    v.sqllen = sizeof(ISC_TIME);
                    v.sqldata = reinterpret_cast<char*>(&ts.timestamp_time);
                } else {
                    v.sqltype = SQL_TIMESTAMP + 1;
                    v.sqllen = sizeof(ISC_TIMESTAMP);
                    v.sqldata = reinterpret_cast<char*>(&ts);
                }
            } else {
                Keep(vals.doubles, *f);
                v.sqltype = SQL_DOUBLE + 1;
                v.sqlscale = 0;
                v.sqllen = 8;
                v.sqldata = reinterpret_cast<char*>(&vals.doubles.back());
            }
        }
    } catch (const EEncodingError& e) {
        throw EEncodingError("Parâmetro '" + p.Name() + "': " + e.Message());
    }
}

}  // namespace

void TSQLQuery::Execute() {
    Impl& m = *impl_;
    if (connection_ == nullptr) throw EDatabaseError("Conexão não definida para a consulta");
    if (!connection_->Connected()) connection_->Open();
    // A cancelled connection raises before any transaction is started.
    connection_->CheckNotCancelled();
    ISC_STATUS_ARRAY st;
    m.explicit_tx = connection_->CurrentTransaction();
    // With no explicit transaction, the query starts its own using the same options as the
    // connection's transactions.
    if (m.explicit_tx == nullptr) {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_wait};
        isc_start_transaction(st, &m.implicit_tx, 1, connection_->DbHandle(),
                              static_cast<unsigned short>(sizeof tpb), tpb);
        fb::Check(st);
    }
    try {
        // Prepare runs inside the try, so a failed prepare also rolls back the implicit
        // transaction.
        if (!m.prepared) Prepare();
        for (size_t i = 0; i < positions_.size(); ++i) {
            const TParam& p = params_[positions_[i]];
            if (!p.Bound())
                throw EDatabaseError("Nenhum valor para o parâmetro '" + p.Name() + "'");
        }
        // A '?' written literally in the SQL adds a marker that has no parameter. For example,
        // "SELECT ? FROM t" has no :names, so 0 positions against sqld 1 raises here.
        if (static_cast<size_t>(m.in->sqld) != positions_.size())
            throw EDatabaseError("Número de parâmetros da instrução não confere com a consulta");

        size_t n = positions_.size();
        // vals lives until the end of this block, after the execute has read the bound values.
        InputValues vals(n);
        for (size_t i = 0; i < n; ++i)
            BindParam(m.in->sqlvar[i], params_[positions_[i]], vals.inds[i], vals,
                      connection_->DbHandle(), m.Tx());

        rows_affected_ = 0;
        bool returns_rows = m.stmt_type == isc_info_sql_stmt_select ||
                            m.stmt_type == isc_info_sql_stmt_select_for_upd;
        // A statement with no markers is executed with no input descriptor.
        XSQLDA* in = n > 0 ? m.in.get() : nullptr;
        // A statement that is not a select but has output columns (EXECUTE PROCEDURE) returns its
        // single row through execute2, straight into the row buffer.
        if (!returns_rows && m.out->sqld > 0) {
            assert(m.OutputInPlace());
            isc_dsql_execute2(st, m.Tx(), &m.stmt, 3, in, m.out.get());
            fb::Check(st);
            m.singleton = true;
        } else {
            isc_dsql_execute(st, m.Tx(), &m.stmt, 3, in);
            fb::Check(st);
            m.cursor_open = returns_rows;
            m.singleton = false;
        }
        if (!returns_rows) {
            char req[] = {isc_info_sql_records};
            char info[64];
            isc_dsql_sql_info(st, &m.stmt, sizeof req, req, sizeof info, info);
            // The counts are read only when the info call succeeds. Otherwise rows_affected_ stays
            // 0.
            if (!(st[0] == 1 && st[1] != 0) && info[0] == isc_info_sql_records) {
                // The reply starts with the records item and its two-byte length. After that come
                // items, each an item byte, a two-byte length and a value, until isc_info_end.
                // Update, delete and insert counts are summed; other items are skipped.
                const char* p = info + 3;
                while (*p != isc_info_end) {
                    char item = *p++;
                    short len = static_cast<short>(isc_vax_integer(p, 2));
                    p += 2;
                    long count = isc_vax_integer(p, len);
                    p += len;
                    if (item == isc_info_req_update_count || item == isc_info_req_delete_count ||
                        item == isc_info_req_insert_count)
                        rows_affected_ += count;
                }
            }
        }
    } catch (...) {
        // Only the implicit transaction is rolled back. An explicit one is left to its owner.
        EndImplicit(false);
        throw;
    }
}

// Without an implicit transaction nothing happens. When the commit fails, the message is kept
// before the rollback reuses st, and the handle is cleared before the throw.
void TSQLQuery::EndImplicit(bool commit) {
    Impl& m = *impl_;
    if (m.implicit_tx == 0) return;
    ISC_STATUS_ARRAY st;
    if (commit) {
        isc_commit_transaction(st, &m.implicit_tx);
        if (st[0] == 1 && st[1] != 0) {
            std::string msg = fb::StatusText(st);
            isc_rollback_transaction(st, &m.implicit_tx);
            m.implicit_tx = 0;
            throw EDatabaseError(msg);
        }
    } else {
        isc_rollback_transaction(st, &m.implicit_tx);
    }
    m.implicit_tx = 0;
}

void TSQLQuery::Open() {
    if (Active()) return;
    Execute();
    Impl& m = *impl_;
    // A statement that returns no rows raises. Its work in an implicit transaction has been
    // committed by then.
    if (!m.cursor_open && !m.singleton) {
        EndImplicit(true);
        throw EDatabaseError("A instrução SQL não retornou um conjunto de registros");
    }
    m.active = true;
    eof_ = false;
    bof_ = true;
    row_kept_ = false;
    if (m.singleton) {
        try {
            // A singleton's row is already in the buffer, so only its blobs are read.
            FetchRow();
        } catch (...) {
            Close();
            throw;
        }
        return;
    }
    try {
        Next();
    } catch (...) {
        Close();
        throw;
    }
    // Next clears bof_ when it finds a row, so it is set again: the query starts on its first row.
    bof_ = true;  // on the first row, or none
}

// Segments are read until the status is neither success nor isc_segment, which marks a partial
// segment with more to come. Reaching isc_segstr_eof is the normal end, and any other error raises
// after the blob is closed.
void TSQLQuery::FetchRow() {
    // Blobs come whole with their row, read in the transaction of the cursor.
    Impl& m = *impl_;
    for (auto& c : m.cols) {
        if (c.sqltype != SQL_BLOB) continue;
        c.blob.clear();
        if (*c.ind < 0) continue;
        ISC_STATUS_ARRAY st;
        isc_blob_handle blob = 0;
        ISC_QUAD id;
        std::memcpy(&id, c.data, sizeof id);
        isc_open_blob2(st, connection_->DbHandle(), m.Tx(), &blob, &id, 0, nullptr);
        fb::Check(st);
        char buf[32768];
        unsigned short got = 0;
        for (;;) {
            ISC_STATUS r = isc_get_segment(st, &blob, &got, sizeof buf, buf);
            if (r != 0 && r != isc_segment) break;
            c.blob.append(buf, got);
        }
        bool failed = st[1] != isc_segstr_eof && st[0] == 1 && st[1] != 0;
        std::string msg = failed ? fb::StatusText(st) : std::string();
        isc_close_blob(st, &blob);
        if (failed) throw EDatabaseError(msg);
    }
}

void TSQLQuery::Next() {
    Impl& m = *impl_;
    if (!m.active || eof_) return;
    // A singleton has one row, which Open already read, so the first Next reaches the end.
    if (m.singleton) {
        eof_ = true;
        return;
    }
    if (connection_) connection_->CheckNotCancelled();
    ISC_STATUS_ARRAY st;
    assert(m.OutputInPlace());
    ISC_STATUS r = isc_dsql_fetch(st, &m.stmt, 3, m.out.get());
    // 100 is the fetch result for no more rows.
    if (r == 100) {
        // the row buffer keeps the last row, which stays current
        eof_ = true;
        return;
    }
    fb::Check(st);
    FetchRow();
    bof_ = false;
}

namespace {
void CheckOpen(const TSQLQuery& q) {
    if (!q.Active())
        throw EDatabaseError("Não é possível executar esta operação em um dataset fechado");
}
}  // namespace

// The cursor only moves forward, so going back to the first row closes and re-runs the statement.
// Already on the first row, nothing happens.
void TSQLQuery::First() {
    CheckOpen(*this);
    if (bof_) return;
    Close();
    Open();
}

void TSQLQuery::Last() {
    CheckOpen(*this);
    // a result without rows stays at its start and its end
    const bool empty = eof_ && bof_;
    Impl& m = *impl_;
    if (!eof_) {
        // The last row stays readable at the end: each row is kept before the next fetch,
        // and the one kept when the fetch finds no more is put back.
        std::vector<char> buf;
        std::vector<short> ind;
        std::vector<std::string> blobs(m.cols.size());
        // Each row is copied before the next fetch. With rows A, B and C, the last copy is C,
        // which is written back when the fetch finds no more, and row_kept_ lets the fields read
        // it at the end. Already at the end, nothing is fetched.
        for (;;) {
            buf = m.out_buf;
            ind = m.out_ind;
            for (size_t i = 0; i < m.cols.size(); ++i) blobs[i] = m.cols[i].blob;
            Next();
            if (eof_) break;
        }
        // copied into place: the descriptors point into these buffers
        std::copy(buf.begin(), buf.end(), m.out_buf.begin());
        std::copy(ind.begin(), ind.end(), m.out_ind.begin());
        for (size_t i = 0; i < m.cols.size(); ++i) m.cols[i].blob = std::move(blobs[i]);
        row_kept_ = true;
    }
    eof_ = true;
    // bof_ stays true only for a result with no rows.
    bof_ = empty;
}

void TSQLQuery::Prior() {
    CheckOpen(*this);
    // Any open query raises here; a closed one raises from CheckOpen.
    throw EDatabaseError("Operação não permitida em um dataset unidirecional");
}

int TSQLQuery::RecordCount() {
    CheckOpen(*this);
    if (impl_->singleton) return 1;
    // The statement as a derived table: the database counts without sending rows or blobs.
    // The closing parenthesis goes on a line of its own so that a trailing line comment
    // cannot swallow it.
    std::string sql = sql_.Text();
    // Trailing blanks and semicolons are removed so the statement fits inside the parentheses. For
    // example, "SELECT * FROM t;\n" becomes "SELECT COUNT(*) FROM (\nSELECT * FROM t\n)".
    while (!sql.empty() &&
           (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';'))
        sql.pop_back();
    TSQLQuery counter(connection_);
    counter.SQL().SetText("SELECT COUNT(*) FROM (\n" + sql + "\n)");
    // The counting query parses the same :names, so values are copied by name together with their
    // types.
    auto copyParams = [this](TSQLQuery& to) {
        for (const auto& p : params_.items_)
            if (TParam* q = to.params_.FindParam(p->Name())) q->Set(p->type_, p->value_);
    };
    copyParams(counter);
    try {
        counter.Open();
    } catch (const EDatabaseError&) {
        // A statement the database does not take as a derived table (a CTE on an old
        // server): its rows are counted one by one instead.
        TSQLQuery rows(connection_);
        rows.SQL().SetText(sql_.Text());
        copyParams(rows);
        int n = 0;
        for (rows.Open(); !rows.Eof(); rows.Next()) ++n;
        return n;
    }
    return counter.Fields(0).AsInteger();
}

bool TSQLQuery::Active() const { return impl_->active; }

void TSQLQuery::Close() {
    Impl& m = *impl_;
    // DSQL_close ends the cursor but keeps the statement prepared for the next Execute.
    if (m.cursor_open) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &m.stmt, DSQL_close);
        m.cursor_open = false;
    }
    m.active = false;
    m.singleton = false;
    eof_ = true;
    bof_ = true;
    row_kept_ = false;
    m.explicit_tx = nullptr;
    // The state is reset before the commit, so even a failed commit leaves the query closed.
    EndImplicit(true);
}

// Any open result is closed first. A select's cursor is closed without fetching, and its count
// stays 0 because Execute counts rows only for statements that return none.
long long TSQLQuery::ExecSQL() {
    Close();
    Execute();
    Impl& m = *impl_;
    if (m.cursor_open) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &m.stmt, DSQL_close);
        m.cursor_open = false;
    }
    m.singleton = false;
    m.explicit_tx = nullptr;
    EndImplicit(true);
    return rows_affected_;
}

void TSQLQuery::TransactionEnding(const TDBXTransaction* tx) {
    // Only a cursor running in tx is closed. Queries in their own implicit transaction are not
    // touched.
    if (impl_->explicit_tx == tx) Close();
}

void TSQLQuery::ConnectionClosing() {
    try {
        Close();
    } catch (...) {}
    FreeStatement();
    // The query does not call Detach here, because the connection clears its set itself after
    // these calls.
    connection_ = nullptr;
}

// ---- fields ----------------------------------------------------------------------------

int TSQLQuery::FieldCount() const { return static_cast<int>(fields_.size()); }

TField& TSQLQuery::Fields(int i) {
    // A bad index raises EDatabaseError.
    if (i < 0 || i >= FieldCount())
        throw EDatabaseError("Índice de campo fora do intervalo: " + std::to_string(i));
    return fields_[static_cast<size_t>(i)];
}

int TQueryFields::Count() const { return query_->FieldCount(); }
TField& TQueryFields::Fields(int i) const { return query_->Fields(i); }
TField* TQueryFields::FindField(std::string_view name) const { return query_->FindField(name); }
TField& TQueryFields::FieldByName(std::string_view name) const { return query_->FieldByName(name); }

TField* TSQLQuery::FindField(std::string_view name) {
    // Names compare without regard to case, and the first match wins. Names are unique, because
    // Prepare suffixed any repeats.
    for (auto& f : fields_)
        if (SameText(f.FieldName(), name)) return &f;
    return nullptr;
}

TField& TSQLQuery::FieldByName(std::string_view name) {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError("Campo '" + std::string(name) + "' não encontrado");
}

const detail::Column& TField::Col() const {
    // Fields are rebuilt with the columns by every Prepare; one kept from before is stale.
    assert(index_ >= 0 && static_cast<size_t>(index_) < query_->impl_->cols.size());
    return query_->impl_->cols[static_cast<size_t>(index_)];
}

const std::string& TField::FieldName() const { return Col().name; }
TFieldType TField::DataType() const { return Col().type; }
int TField::Size() const { return Col().size; }
int TField::Precision() const { return Col().precision; }
bool TField::Required() const { return Col().required; }

bool TField::IsNull() const {
    const auto& c = Col();
    // A field reads as null when the query is closed, when it is past the end without a kept row,
    // or when its indicator is negative.
    return !query_->Active() || (query_->Eof() && !query_->row_kept_) || *c.ind < 0;
}

void TField::CannotAccess(const char* as) const {
    throw EDatabaseError("Não é possível acessar o campo '" + FieldName() + "' como tipo " + as);
}

namespace {

std::string_view RawText(const detail::Column& c) {
    // VARCHAR data starts with a two-byte length. CHAR data is the full declared size, padding
    // included.
    if (c.sqltype == SQL_VARYING) {
        short len;
        std::memcpy(&len, c.data, 2);
        return {c.data + 2, static_cast<size_t>(len)};
    }
    return {c.data, static_cast<size_t>(c.size)};
}

// The width is read from sqltype, and anything other than SHORT or LONG is read as 8 bytes.
std::int64_t RawInt(const detail::Column& c) {
    switch (c.sqltype) {
        case SQL_SHORT: {
            std::int16_t v;
            std::memcpy(&v, c.data, 2);
            return v;
        }
        case SQL_LONG: {
            std::int32_t v;
            std::memcpy(&v, c.data, 4);
            return v;
        }
        default: {
            std::int64_t v;
            std::memcpy(&v, c.data, 8);
            return v;
        }
    }
}

bool IsText(const detail::Column& c) { return c.sqltype == SQL_TEXT || c.sqltype == SQL_VARYING; }
bool IsBinaryText(const detail::Column& c) { return (c.subtype & 0xff) == kCharsetOctets; }
bool IsInt(const detail::Column& c) {
    return c.sqltype == SQL_SHORT || c.sqltype == SQL_LONG || c.sqltype == SQL_INT64;
}
bool IsDate(const detail::Column& c) {
    return c.sqltype == SQL_TYPE_DATE || c.sqltype == SQL_TYPE_TIME || c.sqltype == SQL_TIMESTAMP;
}

}  // namespace

std::string TField::AsString() const {
    if (IsNull()) return {};
    const auto& c = Col();
    // Octets text is returned unconverted; other text goes from Latin-1 to UTF-8. A blob is
    // converted only for subtype 1.
    if (IsText(c)) return IsBinaryText(c) ? std::string(RawText(c)) : Latin1ToUtf8(RawText(c));
    if (c.sqltype == SQL_BLOB) return c.subtype == 1 ? Latin1ToUtf8(c.blob) : c.blob;
    if (IsInt(c)) {
        // A scaled integer prints as an exact decimal. For example, raw 12345 with scale -2 goes
        // through Decimal(12345, 2).
        return c.scale < 0 ? text::DecimalText(Decimal(RawInt(c), -c.scale))
                           : std::to_string(RawInt(c));
    }
    if (c.sqltype == SQL_BOOLEAN) return AsBoolean() ? "True" : "False";
    if (IsDate(c)) return text::DateTimeText(AsDateTime(), c.type);
    return text::FloatText(AsFloat());
}

std::int64_t TField::AsLargeInt() const {
    if (IsNull()) return 0;
    const auto& c = Col();
    if (IsInt(c))
        return c.scale < 0 ? Decimal(RawInt(c), -c.scale).Rescale(0).Unscaled() : RawInt(c);
    if (IsText(c) || c.sqltype == SQL_BLOB) return text::ParseInt64(AsString());
    if (c.sqltype == SQL_BOOLEAN) return AsBoolean() ? 1 : 0;
    if (c.sqltype == SQL_FLOAT || c.sqltype == SQL_DOUBLE || c.sqltype == SQL_D_FLOAT) {
        double v = AsFloat();
        // The test also rejects NaN, because a comparison with NaN is false. Under the default
        // rounding mode, 2.5 gives 2 and 3.5 gives 4.
        if (!(std::fabs(v) < 9.2e18)) CannotAccess("LargeInt");
        return static_cast<std::int64_t>(std::nearbyint(v));  // banker's rounding, as Round
    }
    CannotAccess("LargeInt");
}

std::int32_t TField::AsInteger() const {
    std::int64_t v = AsLargeInt();
    // A value such as 3000000000 raises EConvertError instead of being truncated.
    if (v < INT32_MIN || v > INT32_MAX)
        throw EConvertError("Valor " + std::to_string(v) + " do campo '" + FieldName() +
                            "' fora do intervalo de Integer");
    return static_cast<std::int32_t>(v);
}

double TField::AsFloat() const {
    if (IsNull()) return 0;
    const auto& c = Col();
    switch (c.sqltype) {
        // A 4-byte FLOAT is copied out of the buffer and widened to double.
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, c.data, 4);
            return v;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, c.data, 8);
            return v;
        }
        default: break;
    }
    if (IsInt(c))
        return c.scale < 0 ? Decimal(RawInt(c), -c.scale).ToDouble()
                           : static_cast<double>(RawInt(c));
    // Date and time columns give their TDateTime value.
    if (IsDate(c)) return AsDateTime();
    if (c.sqltype == SQL_BOOLEAN) return AsBoolean() ? 1 : 0;
    return text::ParseFloat(AsString());
}

double TField::AsCurrency() const {
    if (IsNull()) return 0;
    // The value goes through a Decimal rounded to 4 places. A null gives 0.
    return AsBCD().Rescale(4).ToDouble();
}

Decimal TField::AsBCD() const {
    if (IsNull()) return {};
    const auto& c = Col();
    if (IsInt(c)) return Decimal(RawInt(c), -c.scale);
    if (IsText(c) || c.sqltype == SQL_BLOB) return Decimal::Parse(AsString());
    if (c.sqltype == SQL_FLOAT || c.sqltype == SQL_DOUBLE || c.sqltype == SQL_D_FLOAT)
        return Decimal::FromDouble(AsFloat(), 4);
    CannotAccess("BCD");
}

TDateTime TField::AsDateTime() const {
    if (IsNull()) return 0;
    const auto& c = Col();
    // Each value is copied out of the row buffer with memcpy before it is converted.
    switch (c.sqltype) {
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, c.data, sizeof d);
            return fb::FromIscDate(d);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, c.data, sizeof t);
            return fb::FromIscTime(t);
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, c.data, sizeof ts);
            return fb::FromIscTimestamp(ts);
        }
        default: break;
    }
    if (IsText(c)) return text::ParseDateTime(AsString());
    CannotAccess("DateTime");
}

bool TField::AsBoolean() const {
    if (IsNull()) return false;
    const auto& c = Col();
    if (c.sqltype == SQL_BOOLEAN) return *c.data != 0;
    if (IsInt(c)) return RawInt(c) != 0;
    if (IsText(c)) {
        // Only the first letter decides, without regard to case: T, Y or S gives true, and F or N
        // gives false. For example, "sim" is true, while "x" or an empty string raises
        // EConvertError.
        std::string s = AsString();
        char f = s.empty() ? ' ' : UpperChar(s[0]);
        if (f == 'T' || f == 'Y' || f == 'S') return true;
        if (f == 'F' || f == 'N') return false;
        throw EConvertError("'" + s + "' não é um valor lógico válido");
    }
    CannotAccess("Boolean");
}

Bytes TField::AsBytes() const {
    if (IsNull()) return {};
    const auto& c = Col();
    // Blob bytes and raw text are returned without charset conversion. CHAR data includes its
    // padding.
    if (c.sqltype == SQL_BLOB) return c.blob;
    if (IsText(c)) return std::string(RawText(c));
    CannotAccess("Bytes");
}

}  // namespace qv
