/*
 * Compiles a filter text into a tree of predicate objects that are evaluated per row of a
 * RecordStore with three-valued logic (1 true, 0 false, -1 unknown). Parser reads tokens on demand
 * through Advance, keeping one lookahead token in tok_, and descends from OR to AND to NOT to a
 * single predicate to a value, throwing with a character position at the first error. Value nodes
 * (fields, constants, text functions) yield Variants, and predicate nodes combine them. Where a
 * field meets a constant, the constant is converted once at compile time to the field's storage,
 * so FieldConstPred compares raw stored values per row instead of building Variants. LikeMatch and
 * CompareText share Fold for case-insensitive matching.
 */
#include "dataset/filter_expr.h"

#include <cctype>
#include <string>
#include <vector>

#include "dataset/field.h"
#include "dataset/field_text.h"
#include "dataset/variant.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
namespace {

// ---------------------------------------------------------------- values

class ValueExpr {
public:
    virtual ~ValueExpr() = default;
    // Computes the value of this node for one row; predicates treat a null Variant from either
    // side as unknown.
    virtual Variant Eval(const RecordStore& s, uint32_t row) const = 0;
    // Only FieldValue overrides this, so IsNullPred and LikePred can read the store directly for a
    // bare field; every other node reports -1, which ConvertFor treats as no conversion.
    virtual int Column() const { return -1; }  // the field read, for typed comparisons
};

// Every field read of the value nodes goes through here, so a field yields the Variant that
// StoredValue builds from the store.
Variant ReadField(const RecordStore& s, int col, uint32_t row) { return StoredValue(s, col, row); }

class FieldValue : public ValueExpr {
public:
    explicit FieldValue(int col) : col_(col) {}
    Variant Eval(const RecordStore& s, uint32_t row) const override {
        return ReadField(s, col_, row);
    }
    int Column() const override { return col_; }

private:
    // Index into the store's columns, resolved by name once at parse time.
    int col_;
};

// Holds a literal; the parser detects constants by dynamic_cast to this class to choose the typed
// FieldConstPred path and to accept IN list items.
class ConstValue : public ValueExpr {
public:
    explicit ConstValue(Variant v) : v_(std::move(v)) {}
    Variant Eval(const RecordStore&, uint32_t) const override { return v_; }
    const Variant& value() const { return v_; }

private:
    Variant v_;
};

class TextFunction : public ValueExpr {
public:
    enum Kind { Upper, Lower, Trim };
    TextFunction(Kind k, std::unique_ptr<ValueExpr> arg) : kind_(k), arg_(std::move(arg)) {}
    Variant Eval(const RecordStore& s, uint32_t row) const override {
        Variant v = arg_->Eval(s, row);
        // Null passes through untouched, so UPPER(NULL) stays unknown instead of becoming empty
        // text.
        if (v.IsNull()) return v;
        std::string t = v.AsString();
        if (kind_ == Trim) {
            // Trims only space characters; e.g. '  ab ' gives b=2, e=3 and substr(2, 2) = 'ab',
            // while an all-space text has b == npos and becomes empty.
            size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
            return Variant(b == std::string::npos ? std::string() : t.substr(b, e - b + 1));
        }
        return Variant(kind_ == Upper ? UpperCase(t) : LowerCase(t));
    }

private:
    Kind kind_;
    std::unique_ptr<ValueExpr> arg_;
};

// ---------------------------------------------------------------- predicates

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Turns a three-way result c (negative, zero, positive) into 1 or 0 for the operator; e.g. Le with
// c = -1 gives 1.
inline int Decide(Op op, int c) {
    switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
    }
    return 0;
}

template <class T>
inline int Cmp3(T a, T b) {
    // Uses only operator<, so any pair where neither is less than the other yields 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Declared ahead because CompareText and LikeMatch use it; defined at the end of the anonymous
// namespace.
char32_t Fold(char32_t c, bool ci);

// Three-way comparison of text under the filter options; a prefix compares only as many
// characters of `text` as it has.
int CompareText(std::string_view text, std::string_view other, bool ci, bool prefix) {
    // Walks both texts one code point at a time; i and j advance separately because the code
    // points at the same position may take different numbers of bytes.
    size_t i = 0, j = 0;
    while (i < text.size() && j < other.size()) {
        char32_t x = Fold(NextCodePoint(text, i), ci), y = Fold(NextCodePoint(other, j), ci);
        if (x != y) return x < y ? -1 : 1;
    }
    // other still has characters, so text is shorter and sorts first; e.g. text 'Ana' against
    // other 'Anabela' gives -1.
    if (j < other.size()) return -1;
    // text still has characters: with prefix they are ignored, so text 'Anabela' against prefix
    // 'Ana' gives 0 and satisfies =; without prefix the longer text sorts after.
    if (i < text.size() && !prefix) return 1;
    return 0;
}

// A text constant of a comparison under the options: the text itself, and whether it is a
// prefix ('Ana*' with partial comparison on, for = and <>).
struct TextConst {
    std::string text;
    bool prefix = false;
    // Only one trailing '*' is removed and only for = and <>; for the ordering operators a
    // trailing '*' stays part of the text, and a lone '*' becomes an empty prefix that every
    // non-null text matches.
    TextConst(std::string t, Op op, const FilterMatching& o) : text(std::move(t)) {
        if (o.partial_compare && (op == Op::Eq || op == Op::Ne) && !text.empty() &&
            text.back() == '*') {
            text.pop_back();
            prefix = true;
        }
    }
};

class AndPred : public FilterPredicate {
public:
    AndPred(std::unique_ptr<FilterPredicate> a, std::unique_ptr<FilterPredicate> b)
        : a_(std::move(a)), b_(std::move(b)) {}
    // Three-valued AND: false from either side wins, true needs both, anything else is unknown;
    // e.g. (-1, 0) gives 0 and (1, -1) gives -1. b is not evaluated when a is false.
    int Eval(const RecordStore& s, uint32_t row) const override {
        int x = a_->Eval(s, row);
        if (x == 0) return 0;
        int y = b_->Eval(s, row);
        if (y == 0) return 0;
        return x == 1 && y == 1 ? 1 : -1;
    }

private:
    std::unique_ptr<FilterPredicate> a_, b_;
};

class OrPred : public FilterPredicate {
public:
    OrPred(std::unique_ptr<FilterPredicate> a, std::unique_ptr<FilterPredicate> b)
        : a_(std::move(a)), b_(std::move(b)) {}
    // Three-valued OR: true from either side wins, false needs both; e.g. (0, -1) gives -1. b is
    // not evaluated when a is true.
    int Eval(const RecordStore& s, uint32_t row) const override {
        int x = a_->Eval(s, row);
        if (x == 1) return 1;
        int y = b_->Eval(s, row);
        if (y == 1) return 1;
        return x == 0 && y == 0 ? 0 : -1;
    }

private:
    std::unique_ptr<FilterPredicate> a_, b_;
};

class NotPred : public FilterPredicate {
public:
    explicit NotPred(std::unique_ptr<FilterPredicate> a) : a_(std::move(a)) {}
    int Eval(const RecordStore& s, uint32_t row) const override {
        // Unknown stays unknown; 1 and 0 swap through !x.
        int x = a_->Eval(s, row);
        return x < 0 ? -1 : !x;
    }

private:
    std::unique_ptr<FilterPredicate> a_;
};

// field <op> constant, with the constant converted once to the field's storage.
class FieldConstPred : public FilterPredicate {
public:
    // Chooses in advance what Eval compares: for integer and boolean storage an integer or boolean
    // constant goes into i_ and any other into f_ as a double; for decimal storage i_ holds the
    // constant unscaled at the column's scale when that is exact, else d_ is used; for text, text_
    // and prefix_ come from TextConst.
    FieldConstPred(int col, Op op, StorageKind kind, Variant c, int scale,
                   const FilterMatching& options = {})
        : col_(col), op_(op), kind_(kind), ci_(options.case_insensitive) {
        switch (kind) {
            case StorageKind::Int32:
            case StorageKind::Int64:
            case StorageKind::Boolean:
                int_const_ =
                    c.kind() == Variant::Kind::Integer || c.kind() == Variant::Kind::Boolean;
                if (int_const_)
                    i_ = c.RawInt();
                else
                    f_ = c.AsDouble();
                break;
            case StorageKind::Float: f_ = c.AsDouble(); break;
            case StorageKind::Decimal: {
                Decimal d =
                    c.kind() == Variant::Kind::Decimal ? c.RawDecimal()
                    : c.kind() == Variant::Kind::Integer
                        ? Decimal(c.RawInt(), 0)
                        : Decimal::FromDouble(c.AsDouble(), 18 > scale + 4 ? scale + 4 : 18);
                // Exact only when the constant needs no more fractional digits than the column:
                // with column scale 2, a constant of scale 1 such as 10.5 rescales to unscaled
                // 1050 and Eval compares int64 values, while 10.555 leaves exact_ false and
                // compares as Decimal.
                exact_ = d.Scale() <= scale;
                if (exact_) {
                    // If Rescale throws, exact_ turns false and Eval uses the Decimal comparison
                    // instead.
                    try {
                        i_ = d.Rescale(scale).Unscaled();
                    } catch (const Exception&) { exact_ = false; }
                }
                // Stored in every decimal case, since the inexact path of Eval compares against
                // it.
                d_ = d;
                break;
            }
            case StorageKind::Text: {
                TextConst t(c.AsString(), op, options);
                text_ = std::move(t.text);
                prefix_ = t.prefix;
                break;
            }
        }
    }
    int Eval(const RecordStore& s, uint32_t row) const override {
        // A null field makes every comparison unknown, before any typed read.
        if (s.IsNull(col_, row)) return -1;
        switch (kind_) {
            case StorageKind::Int32:
            case StorageKind::Int64:
            case StorageKind::Boolean:
                // An integer or boolean constant compares as int64; any other constant compares as
                // double, so X = 2.5 on an integer field tests 2.0 or 3.0 against 2.5 instead of a
                // truncated value.
                return int_const_ ? Decide(op_, Cmp3(s.GetInt(col_, row), i_))
                                  : Decide(op_, Cmp3(static_cast<double>(s.GetInt(col_, row)), f_));
            case StorageKind::Float: return Decide(op_, Cmp3(s.GetFloat(col_, row), f_));
            case StorageKind::Decimal:
                if (exact_) return Decide(op_, Cmp3(s.GetUnscaled(col_, row), i_));
                {
                    // Inexact path: builds a Decimal from the stored unscaled value and the column
                    // scale, then maps the three-way <=> result to -1, 0 or 1 for Decide.
                    auto c = Decimal(s.GetUnscaled(col_, row), s.Scale(col_)) <=> d_;
                    return Decide(op_, c < 0 ? -1 : (c > 0));
                }
            case StorageKind::Text: {
                // Byte comparison of UTF-8 orders texts as code point comparison does, so this
                // fast path agrees with CompareText when neither case folding nor a prefix
                // applies.
                if (!ci_ && !prefix_) {
                    int c = s.GetText(col_, row).compare(text_);
                    return Decide(op_, c < 0 ? -1 : (c > 0));
                }
                return Decide(op_, CompareText(s.GetText(col_, row), text_, ci_, prefix_));
            }
        }
        return 0;
    }

private:
    int col_;
    Op op_;
    StorageKind kind_;
    // ci_ copies case_insensitive from the options; prefix_ is set only for text storage.
    bool ci_ = false, prefix_ = false;
    // int_const_ chooses i_ over f_ for integer storage; exact_ chooses i_ over d_ for decimal
    // storage.
    bool int_const_ = false, exact_ = false;
    int64_t i_ = 0;
    double f_ = 0;
    Decimal d_;
    std::string text_;
};

// General comparison of two values evaluated per row, built when the pair is not a field facing a
// non-null constant.
class ComparePred : public FilterPredicate {
public:
    ComparePred(std::unique_ptr<ValueExpr> a, Op op, std::unique_ptr<ValueExpr> b,
                const FilterMatching& options = {})
        : a_(std::move(a)), b_(std::move(b)), op_(op), options_(options) {
        // only a constant on the right can be a partial text
        if (!dynamic_cast<const ConstValue*>(b_.get())) options_.partial_compare = false;
    }
    int Eval(const RecordStore& s, uint32_t row) const override {
        // Both sides are evaluated before the null test; a null on either side makes the result
        // unknown.
        Variant x = a_->Eval(s, row), y = b_->Eval(s, row);
        if (x.IsNull() || y.IsNull()) return -1;
        if (x.kind() == Variant::Kind::String && y.kind() == Variant::Kind::String) {
            // TextConst is rebuilt per row because y comes from evaluation; with partial_compare
            // off it never marks a prefix.
            TextConst t(y.RawText(), op_, options_);
            if (options_.case_insensitive || t.prefix)
                return Decide(
                    op_, CompareText(x.RawText(), t.text, options_.case_insensitive, t.prefix));
        }
        // Other kinds, or plain text without folding or prefix, go to CompareVariants, whose sign
        // Decide maps to the operator.
        return Decide(op_, CompareVariants(x, y));
    }

private:
    std::unique_ptr<ValueExpr> a_, b_;
    Op op_;
    FilterMatching options_;
};

class IsNullPred : public FilterPredicate {
public:
    IsNullPred(std::unique_ptr<ValueExpr> a, bool negate) : a_(std::move(a)), negate_(negate) {}
    int Eval(const RecordStore& s, uint32_t row) const override {
        // Never unknown: returns 1 or 0, flipped by negate_ for IS NOT NULL. For a field the
        // store's null flag is read without building a Variant.
        bool n = a_->Column() >= 0 ? s.IsNull(a_->Column(), row) : a_->Eval(s, row).IsNull();
        return n != negate_;
    }

private:
    std::unique_ptr<ValueExpr> a_;
    bool negate_;
};

class InPred : public FilterPredicate {
public:
    InPred(std::unique_ptr<ValueExpr> a, std::vector<Variant> list, bool negate, bool ci)
        : a_(std::move(a)), list_(std::move(list)), negate_(negate), ci_(ci) {}
    int Eval(const RecordStore& s, uint32_t row) const override {
        Variant x = a_->Eval(s, row);
        // A null value is unknown for both IN and NOT IN.
        if (x.IsNull()) return -1;
        for (const Variant& v : list_) {
            // NULL items in the list never match and are skipped.
            if (v.IsNull()) continue;
            // Case-insensitive text comparison applies only when ci_ is set and both sides are
            // strings; a '*' in a list item is never a prefix.
            bool text =
                ci_ && x.kind() == Variant::Kind::String && v.kind() == Variant::Kind::String;
            if (text ? CompareText(x.RawText(), v.RawText(), true, false) == 0
                     : CompareVariants(x, v) == 0)
                return !negate_;
        }
        // No item matched: 0 for IN, 1 for NOT IN; e.g. X = 3 against (1, 2) yields 0, or 1 with
        // NOT.
        return negate_;
    }

private:
    std::unique_ptr<ValueExpr> a_;
    std::vector<Variant> list_;
    bool negate_;
    bool ci_;
};

class LikePred : public FilterPredicate {
public:
    LikePred(std::unique_ptr<ValueExpr> a, std::string pattern, bool negate, bool ci)
        : a_(std::move(a)), pattern_(std::move(pattern)), negate_(negate), ci_(ci) {}
    int Eval(const RecordStore& s, uint32_t row) const override {
        int col = a_->Column();
        // A text field is matched in place through GetText; other fields and expressions go
        // through a Variant and AsString, so values such as numbers are matched by their text.
        if (col >= 0 && s.Kind(col) == StorageKind::Text) {
            if (s.IsNull(col, row)) return -1;
            return LikeMatch(s.GetText(col, row), pattern_, ci_) != negate_;
        }
        Variant x = a_->Eval(s, row);
        if (x.IsNull()) return -1;
        return LikeMatch(x.AsString(), pattern_, ci_) != negate_;
    }

private:
    std::unique_ptr<ValueExpr> a_;
    std::string pattern_;
    bool negate_;
    bool ci_;
};

// ---------------------------------------------------------------- parser

enum class Tok { End, Name, String, Number, LParen, RParen, Comma, Op, Minus };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // names upper-cased for keyword tests in `upper`
    std::string upper;
    size_t pos = 0;  // byte offset
};

// Recursive-descent parser holding one lookahead token; each Parse method starts at tok_ and
// leaves tok_ on the first token it did not consume.
class Parser {
public:
    Parser(std::string_view text, const RecordStore& store, FilterMatching options)
        : src_(text), store_(store), options_(options) {
        // Loads the first token so tok_ is valid before Parse runs.
        Advance();
    }

    std::unique_ptr<FilterPredicate> Parse() {
        // Empty or all-space text is an error, not a filter that passes everything.
        if (tok_.kind == Tok::End) Fail(tok_.pos, "filtro vazio");
        auto p = ParseOr();
        // Anything left after a complete expression, e.g. the ')' in 'A = 1)', is an error.
        if (tok_.kind != Tok::End) Fail(tok_.pos, "texto inesperado '" + tok_.text + "'");
        return p;
    }

private:
    [[noreturn]] void Fail(size_t byte_pos, const std::string& what) const {
        // Turns the byte offset into a 1-based character position: in 'ção = x' the '=' sits at
        // byte 6, after 4 characters ('ç' and 'ã' take two bytes each), and is reported as
        // position 5.
        size_t chars = Utf8Length(src_.substr(0, byte_pos)) + 1;
        throw EDatabaseError("Filtro inválido na posição " + std::to_string(chars) + ": " + what);
    }

    // Bracketed names carry upper '[' and so never match a keyword; [OR] is a field name.
    bool IsKeyword(const char* k) const { return tok_.kind == Tok::Name && tok_.upper == k; }

    void Advance() {
        // next_ is where the previous token ended; tok_.pos records the start after whitespace,
        // which Fail and the error messages use.
        size_t i = next_;
        while (i < src_.size() && std::isspace(static_cast<unsigned char>(src_[i]))) ++i;
        tok_ = Token{};
        tok_.pos = i;
        // At end of input tok_ stays Tok::End with pos at the text's length.
        if (i >= src_.size()) {
            next_ = i;
            return;
        }
        char c = src_[i];
        // Bytes 0x80 and above start or continue names, so UTF-8 field names lex as one token; '.'
        // and digits are allowed after the first character.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
            static_cast<unsigned char>(c) >= 0x80) {
            size_t j = i;
            while (j < src_.size() &&
                   (std::isalnum(static_cast<unsigned char>(src_[j])) || src_[j] == '_' ||
                    src_[j] == '.' || static_cast<unsigned char>(src_[j]) >= 0x80))
                ++j;
            tok_.kind = Tok::Name;
            tok_.text = std::string(src_.substr(i, j - i));
            next_ = j;
        } else if (c == '[') {
            // Everything up to the next ']' is the name, spaces included; the brackets are
            // dropped.
            size_t j = src_.find(']', i + 1);
            if (j == std::string_view::npos) Fail(i, "nome de campo sem ']'");
            tok_.kind = Tok::Name;
            tok_.text = std::string(src_.substr(i + 1, j - i - 1));
            next_ = j + 1;
            tok_.upper = "[";  // never a keyword
            // Returns early so the upper-casing at the end does not overwrite the '[' marker.
            return;
        } else if (c == '\'') {
            std::string v;
            size_t j = i + 1;
            for (;;) {
                if (j >= src_.size()) Fail(i, "texto entre aspas não terminado");
                if (src_[j] == '\'') {
                    // Two quotes in a row stand for one quote inside the text: 'it''s' yields
                    // it's.
                    if (j + 1 < src_.size() && src_[j + 1] == '\'') {
                        v += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += src_[j++];
            }
            tok_.kind = Tok::String;
            tok_.text = std::move(v);
            // Skips the closing quote.
            next_ = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < src_.size() &&
                    std::isdigit(static_cast<unsigned char>(src_[i + 1])))) {
            size_t j = i;
            while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
            if (j < src_.size() && src_[j] == '.') {
                ++j;
                while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
            }
            // An exponent is taken only if digits follow the optional sign: '1e5' is one number,
            // while in '1e' the number ends before 'e', which then lexes as a name.
            if (j < src_.size() && (src_[j] == 'e' || src_[j] == 'E')) {
                size_t k = j + 1;
                if (k < src_.size() && (src_[k] == '+' || src_[k] == '-')) ++k;
                if (k < src_.size() && std::isdigit(static_cast<unsigned char>(src_[k]))) {
                    j = k;
                    while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j])))
                        ++j;
                }
            }
            tok_.kind = Tok::Number;
            tok_.text = std::string(src_.substr(i, j - i));
            next_ = j;
        } else if (c == '(' || c == ')' || c == ',') {
            tok_.kind = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : Tok::Comma;
            tok_.text = std::string(1, c);
            next_ = i + 1;
        } else if (c == '-') {
            // A minus is its own token; ParseValue joins it with the following number, so '- 5'
            // reads as -5.
            tok_.kind = Tok::Minus;
            tok_.text = "-";
            next_ = i + 1;
        } else if (c == '=' || c == '<' || c == '>') {
            size_t j = i + 1;
            // Takes the longest operator: '<>', '<=' and '>=' are two characters; otherwise '=',
            // '<' or '>' alone.
            if (j < src_.size() &&
                ((c == '<' && (src_[j] == '>' || src_[j] == '=')) || (c == '>' && src_[j] == '=')))
                ++j;
            tok_.kind = Tok::Op;
            tok_.text = std::string(src_.substr(i, j - i));
            next_ = j;
        } else {
            size_t j = i;
            // Decodes the whole code point at i so the message shows the character, not a lone
            // byte.
            char32_t cp = NextCodePoint(src_, j);
            std::string shown;
            AppendUtf8(shown, cp);
            Fail(i, "caractere inesperado '" + shown + "'");
        }
        // Reached by every token except a bracketed name; keyword tests compare against this
        // upper-cased copy.
        tok_.upper = UpperCase(tok_.text);
    }

    std::unique_ptr<FilterPredicate> ParseOr() {
        auto left = ParseAnd();
        // OR binds loosest; 'A OR B OR C' builds Or(Or(A, B), C), evaluated left to right.
        while (IsKeyword("OR")) {
            Advance();
            left = std::make_unique<OrPred>(std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<FilterPredicate> ParseAnd() {
        auto left = ParseNot();
        // AND binds tighter than OR: 'A OR B AND C' is A OR (B AND C).
        while (IsKeyword("AND")) {
            Advance();
            left = std::make_unique<AndPred>(std::move(left), ParseNot());
        }
        return left;
    }

    std::unique_ptr<FilterPredicate> ParseNot() {
        // A leading NOT covers only the next NOT or predicate, so 'NOT A AND B' is (NOT A) AND B,
        // and NOT NOT A nests.
        if (IsKeyword("NOT")) {
            Advance();
            return std::make_unique<NotPred>(ParseNot());
        }
        return ParsePredicate();
    }

    std::unique_ptr<FilterPredicate> ParsePredicate() {
        // A '(' here always opens a grouped condition, not a parenthesized value.
        if (tok_.kind == Tok::LParen) {
            Advance();
            auto inner = ParseOr();
            Expect(Tok::RParen, "')'");
            return inner;
        }
        // Start of the left value, used to place conversion errors of a left-hand constant.
        size_t start = tok_.pos;
        auto left = ParseValue();
        // IS [NOT] NULL yields 0 or 1, never unknown.
        if (IsKeyword("IS")) {
            Advance();
            bool negate = false;
            if (IsKeyword("NOT")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("NULL")) Fail(tok_.pos, "esperado NULL após IS");
            Advance();
            return std::make_unique<IsNullPred>(std::move(left), negate);
        }
        bool negate = false;
        // NOT after a value is accepted only before IN or LIKE.
        if (IsKeyword("NOT")) {
            negate = true;
            Advance();
            if (!IsKeyword("IN") && !IsKeyword("LIKE"))
                Fail(tok_.pos, "esperado IN ou LIKE após NOT");
        }
        if (IsKeyword("IN")) {
            Advance();
            Expect(Tok::LParen, "'(' após IN");
            std::vector<Variant> list;
            for (;;) {
                size_t at = tok_.pos;
                auto v = ParseValue();
                auto* c = dynamic_cast<ConstValue*>(v.get());
                // List items must be constants; a field or function inside IN fails at its own
                // position.
                if (!c) Fail(at, "a lista de IN aceita apenas valores");
                // Each item is converted once to the left field's type, e.g. '10' against a number
                // field becomes 10; when the left side is not a field ConvertFor returns the item
                // unchanged.
                list.push_back(ConvertFor(left->Column(), c->value(), at));
                if (tok_.kind == Tok::Comma) {
                    Advance();
                    continue;
                }
                Expect(Tok::RParen, "')' ou ','");
                break;
            }
            return std::make_unique<InPred>(std::move(left), std::move(list), negate,
                                            options_.case_insensitive);
        }
        if (IsKeyword("LIKE")) {
            Advance();
            // The pattern must be a quoted literal; it is kept as written, '%' and '_' included.
            if (tok_.kind != Tok::String) Fail(tok_.pos, "esperado um texto entre aspas após LIKE");
            std::string pattern = tok_.text;
            Advance();
            return std::make_unique<LikePred>(std::move(left), std::move(pattern), negate,
                                              options_.case_insensitive);
        }
        if (tok_.kind != Tok::Op) {
            // A boolean field stands for itself.
            int col = left->Column();
            // A bare boolean field means field = TRUE, so it can stand alone beside AND or OR; a
            // null in that field is unknown.
            if (col >= 0 && store_.Kind(col) == StorageKind::Boolean)
                return std::make_unique<FieldConstPred>(col, Op::Eq, StorageKind::Boolean,
                                                        Variant(true), 0);
            if (tok_.kind == Tok::End) Fail(tok_.pos, "esperado um operador de comparação");
            Fail(tok_.pos, "esperado um operador de comparação em vez de '" + tok_.text + "'");
        }
        // The lexer produces only the six operator spellings, so the last branch is '>='.
        Op op = tok_.text == "="    ? Op::Eq
                : tok_.text == "<>" ? Op::Ne
                : tok_.text == "<"  ? Op::Lt
                : tok_.text == ">"  ? Op::Gt
                : tok_.text == "<=" ? Op::Le
                                    : Op::Ge;
        Advance();
        size_t right_pos = tok_.pos;
        auto right = ParseValue();
        (void)start;
        auto* lc = dynamic_cast<ConstValue*>(left.get());
        auto* rc = dynamic_cast<ConstValue*>(right.get());
        // field op constant: the constant takes the field's type and FieldConstPred compares
        // stored values directly.
        if (dynamic_cast<FieldValue*>(left.get()) && rc) {
            int col = left->Column();
            Variant v = ConvertFor(col, rc->value(), right_pos);
            // A NULL constant stays null after conversion; ComparePred then reports unknown for
            // every row.
            if (v.IsNull())
                return std::make_unique<ComparePred>(std::move(left), op, std::move(right),
                                                     options_);
            return std::make_unique<FieldConstPred>(col, op, store_.Kind(col), v, store_.Scale(col),
                                                    options_);
        }
        // constant op field is rewritten with the field on the left and the operator mirrored: '5
        // < X' becomes X > 5.
        if (lc && dynamic_cast<FieldValue*>(right.get())) {
            // Indexed in Op's order Eq, Ne, Lt, Gt, Le, Ge; only the ordering operators swap.
            static const Op kMirror[] = {Op::Eq, Op::Ne, Op::Gt, Op::Lt, Op::Ge, Op::Le};
            int col = right->Column();
            Variant v = ConvertFor(col, lc->value(), start);
            if (!v.IsNull()) {
                // a partial constant stands on the right of its comparison only
                FilterMatching o = options_;
                o.partial_compare = false;
                return std::make_unique<FieldConstPred>(col, kMirror[static_cast<int>(op)],
                                                        store_.Kind(col), v, store_.Scale(col), o);
            }
        }
        // Any other pair (two fields, functions, two constants, or a NULL constant facing a field)
        // is compared per row as Variants.
        return std::make_unique<ComparePred>(std::move(left), op, std::move(right), options_);
    }

    // A constant compared with a field takes the field's type: '31/12/2024' against a date
    // field is that date, '10' against a number is 10.
    Variant ConvertFor(int col, const Variant& v, size_t at) const {
        if (col < 0 || v.IsNull()) return v;
        const FieldSpec& f = store_.specs()[col];
        StorageKind k = store_.Kind(col);
        // Any constant against a text field becomes text, so X = 10 compares X with '10'.
        if (k == StorageKind::Text) return Variant(v.AsString());
        // Non-text constants such as numbers and booleans reach the typed comparison unchanged.
        if (v.kind() != Variant::Kind::String) return v;
        const std::string& t = v.RawText();
        // Date and time fields are stored as Float; a quoted constant must parse as a date/time or
        // the filter fails.
        if (k == StorageKind::Float &&
            (f.type == ftDate || f.type == ftTime || f.type == ftDateTime ||
             f.type == ftTimeStamp || f.type == ftOraTimeStamp)) {
            TDateTime d;
            if (field_text::TryParseDateTime(t, d)) return Variant::FromDateTime(d);
            Fail(at, "'" + t + "' não é uma data válida para o campo '" + f.name + "'");
        }
        // A quoted constant against a boolean field goes through Variant::AsBoolean.
        if (k == StorageKind::Boolean) return Variant(v.AsBoolean());
        Decimal d;
        // Other storage: quoted text is tried as Decimal first, keeping exact digits, then as a
        // floating value; if neither parses the filter fails.
        if (Decimal::TryParse(t, d)) return Variant(d);
        double x;
        if (field_text::TryParseFloat(t, x)) return Variant(x);
        Fail(at, "'" + t + "' não é um valor válido para o campo '" + f.name + "'");
    }

    std::unique_ptr<ValueExpr> ParseValue() {
        Token t = tok_;
        switch (t.kind) {
            case Tok::String: Advance(); return std::make_unique<ConstValue>(Variant(t.text));
            case Tok::Number:
            case Tok::Minus: {
                // A leading '-' must be followed by a number token; '-X' for a field is an error.
                bool neg = t.kind == Tok::Minus;
                if (neg) {
                    Advance();
                    if (tok_.kind != Tok::Number) Fail(tok_.pos, "esperado um número após '-'");
                }
                std::string num = (neg ? "-" : "") + tok_.text;
                size_t at = tok_.pos;
                Advance();
                Decimal d;
                // Numbers without an exponent go through Decimal: scale 0 yields an integer
                // Variant ('42' gives 42), any other scale a Decimal; exponent forms and text
                // Decimal rejects use std::stod.
                if (num.find_first_of("eE") == std::string::npos && Decimal::TryParse(num, d))
                    return std::make_unique<ConstValue>(d.Scale() == 0 ? Variant(d.Unscaled())
                                                                       : Variant(d));
                // std::stod throws on text it cannot read or on overflow; both become a parse
                // error at the number.
                try {
                    return std::make_unique<ConstValue>(Variant(std::stod(num)));
                } catch (const std::exception&) { Fail(at, "número inválido '" + num + "'"); }
            }
            case Tok::Name: {
                // TRUE, FALSE and NULL are recognized in any case and are never bare field names;
                // a field so named must be written in brackets.
                if (t.upper == "TRUE" || t.upper == "FALSE") {
                    Advance();
                    return std::make_unique<ConstValue>(Variant(t.upper == "TRUE"));
                }
                if (t.upper == "NULL") {
                    Advance();
                    return std::make_unique<ConstValue>(Variant());
                }
                // UPPER, LOWER and TRIM are functions only when a '(' follows; otherwise the name
                // is looked up as a field.
                if (t.upper == "UPPER" || t.upper == "LOWER" || t.upper == "TRIM") {
                    Advance();
                    if (tok_.kind == Tok::LParen) {
                        Advance();
                        auto arg = ParseValue();
                        Expect(Tok::RParen, "')'");
                        auto k = t.upper == "UPPER"   ? TextFunction::Upper
                                 : t.upper == "LOWER" ? TextFunction::Lower
                                                      : TextFunction::Trim;
                        return std::make_unique<TextFunction>(k, std::move(arg));
                    }
                    // Not a call: a field of that name.
                    int col = store_.IndexOf(t.text);
                    if (col < 0) Fail(t.pos, "campo '" + t.text + "' não encontrado");
                    return std::make_unique<FieldValue>(col);
                }
                // A keyword where a value is expected, e.g. 'AND X = 1', gets its own message
                // instead of 'field not found'.
                static const char* kReserved[] = {"AND", "OR", "NOT", "IS", "IN", "LIKE"};
                for (const char* k : kReserved)
                    if (t.upper == k) Fail(t.pos, "esperado um valor antes de " + t.upper);
                int col = store_.IndexOf(t.text);
                if (col < 0) Fail(t.pos, "campo '" + t.text + "' não encontrado");
                Advance();
                return std::make_unique<FieldValue>(col);
            }
            // Fail does not return, so no case falls out of the switch.
            case Tok::End: Fail(t.pos, "fim inesperado do filtro: esperado um valor");
            default: Fail(t.pos, "esperado um valor em vez de '" + t.text + "'");
        }
    }

    // Consumes the expected token or fails, reporting end of input apart from an unexpected token.
    void Expect(Tok kind, const char* what) {
        if (tok_.kind != kind) {
            if (tok_.kind == Tok::End)
                Fail(tok_.pos, std::string("fim inesperado do filtro: esperado ") + what);
            Fail(tok_.pos, std::string("esperado ") + what + " em vez de '" + tok_.text + "'");
        }
        Advance();
    }

    // The filter text is held as a view, so it must outlive the Parser; in CompileFilter the
    // Parser lives only for that call.
    std::string_view src_;
    const RecordStore& store_;
    FilterMatching options_;
    Token tok_;
    // Byte offset where the next Advance starts scanning.
    size_t next_ = 0;
};

char32_t Fold(char32_t c, bool ci) {
    // Without ci code points compare as they are; with ci each is mapped to upper case.
    if (!ci) return c;
    return UpperCodePoint(c);
}

}  // namespace

std::unique_ptr<FilterPredicate> CompileFilter(std::string_view text, const RecordStore& store,
                                               FilterMatching options) {
    // Constructing the Parser reads the first token; Parse then builds the whole tree or throws
    // EDatabaseError.
    return Parser(text, store, options).Parse();
}

bool LikeMatch(std::string_view text, std::string_view pattern, bool ci) {
    // Iterative matcher with one backtrack point for the last '%'.
    size_t t = 0, p = 0, star_p = std::string_view::npos, star_t = 0;
    // Runs until the text is consumed; on a mismatch it returns to just after the last '%' and
    // lets that '%' absorb one more code point. E.g. 'abc' with '%c': '%' sets star_t = 0, 'c'
    // fails on 'a' and 'b', each time advancing star_t, then matches 'c' at t = 2.
    while (t < text.size()) {
        // Each '%' records where the pattern resumes and where in the text the current try began;
        // an earlier '%' is forgotten, since a later one can absorb any run.
        if (p < pattern.size() && pattern[p] == '%') {
            star_p = ++p;
            star_t = t;
            continue;
        }
        if (p < pattern.size()) {
            size_t pp = p, tt = t;
            char32_t pc = NextCodePoint(pattern, pp);
            char32_t tc = NextCodePoint(text, tt);
            // '_' matches any one code point; other characters compare after Fold, so with ci 'a'
            // matches 'A'.
            if (pc == U'_' || Fold(pc, ci) == Fold(tc, ci)) {
                p = pp;
                t = tt;
                continue;
            }
        }
        // No '%' seen yet: the mismatch, or text left after the pattern ends, cannot be absorbed.
        if (star_p == std::string_view::npos) return false;
        p = star_p;
        // Advances star_t by one whole code point, so multi-byte characters are never split.
        NextCodePoint(text, star_t);
        t = star_t;
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    // Leftover pattern may only be '%' characters: 'ab' matches 'ab%' but not 'ab_'.
    return p == pattern.size();
}

}  // namespace qv
