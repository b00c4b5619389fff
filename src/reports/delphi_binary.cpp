// The binary form of component streams: "TPF0", then the root object. Every value starts with
// its type byte; lengths are checked against what is left before anything is allocated.
#include <bit>
#include <cmath>
#include <cstring>

#include "reports/delphi_stream_detail.h"

namespace qv::report::delphi::detail {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the binary form's floats are copied as they lie in the stream");

enum ValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// An 80-bit extended float (64-bit mantissa with explicit integer bit, 15-bit exponent biased
// by 16383, sign) as a double.
double ExtendedToDouble(const unsigned char* p) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | p[i];
    int se = p[8] | (p[9] << 8);
    bool negative = (se & 0x8000) != 0;
    int exponent = se & 0x7FFF;
    double v;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else if (exponent == 0 && mantissa == 0)
        v = 0;
    else
        v = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : b_(bytes) {}

    Object Read() {
        if (b_.substr(0, 4) != "TPF0") Fail("falta a assinatura \"TPF0\"");
        pos_ = 4;
        Object root;
        ReadObject(root, 0);
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        std::string where = ctx_.Describe();
        throw EStreamError("fluxo de componentes Delphi inválido no byte " + std::to_string(pos_) +
                           (where.empty() ? "" : " (em " + where + ")") + ": " + why);
    }

    void Count() {
        if (++elements_ > kMaxElements) Fail("elementos demais no fluxo");
    }

    size_t Remaining() const { return b_.size() - pos_; }

    std::string_view Take(uint64_t n) {
        if (n > Remaining())
            Fail("o fluxo termina antes do fim do valor (" +
                 (n - Remaining() == 1 ? std::string("falta 1 byte")
                                       : "faltam " + std::to_string(n - Remaining()) + " bytes") +
                 ")");
        std::string_view s = b_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }

    uint8_t Byte() { return static_cast<uint8_t>(Take(1)[0]); }

    uint8_t Peek() {
        if (Remaining() == 0) Fail("o fluxo termina no meio de um objeto");
        return static_cast<uint8_t>(b_[pos_]);
    }

    int64_t Signed(int bytes) {
        std::string_view s = Take(static_cast<uint64_t>(bytes));
        uint64_t u = 0;
        for (int i = bytes - 1; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(s[i]);
        if (bytes < 8 && (u >> (bytes * 8 - 1)) != 0) u |= ~uint64_t{0} << (bytes * 8);
        return static_cast<int64_t>(u);
    }

    std::string ShortString() {
        uint8_t n = Byte();
        return NameText(Take(n));
    }

    // A 32-bit length that must be neither negative nor beyond the stream's end.
    uint64_t Length(uint64_t unit) {
        int64_t n = Signed(4);
        if (n < 0) Fail("tamanho negativo (" + std::to_string(n) + ")");
        if (static_cast<uint64_t>(n) * unit > Remaining())
            Fail("o tamanho " + std::to_string(n) + " passa do fim do fluxo");
        return static_cast<uint64_t>(n);
    }

    int64_t IntegerValue() {
        switch (Byte()) {
            case vaInt8: return Signed(1);
            case vaInt16: return Signed(2);
            case vaInt32: return Signed(4);
            case vaInt64: return Signed(8);
            default: --pos_; Fail("esperado um número inteiro");
        }
    }

    static bool IsIntegerTag(uint8_t t) { return t == vaInt8 || t == vaInt16 || t == vaInt32; }

    void ReadObject(Object& o, int depth) {
        if (depth > kMaxDepth)
            Fail("objetos aninhados demais (mais de " + std::to_string(kMaxDepth) + " níveis)");
        Count();
        uint8_t first = Peek();
        if ((first & 0xF0) == 0xF0) {
            ++pos_;
            if (first & 1) o.origin = Origin::Inherited;
            if (first & 4) o.origin = Origin::Inline;
            if (first & 2) o.childPosition = IntegerValue();
        }
        o.className = ShortString();
        if (o.className.empty()) Fail("objeto sem nome de classe");
        o.name = ShortString();
        ctx_.Enter(Label(o) + ": " + o.className);
        ReadProperties(o.properties, depth);
        while (Peek() != 0) {
            o.children.emplace_back();
            ReadObject(o.children.back(), depth + 1);
        }
        ++pos_;
        ctx_.Leave();
    }

    // Name and value pairs up to an empty name.
    void ReadProperties(std::vector<Property>& props, int depth) {
        while (Peek() != 0) {
            Count();
            Property p;
            p.name = ShortString();
            ctx_.property = p.name;
            ReadValue(p.value, depth);
            ctx_.property.clear();
            props.push_back(std::move(p));
        }
        ++pos_;
    }

    void ReadValue(Value& v, int depth) {
        if (depth > kMaxDepth)
            Fail("valores aninhados demais (mais de " + std::to_string(kMaxDepth) + " níveis)");
        Count();
        size_t start = pos_;
        uint8_t type = Byte();
        switch (type) {
            case vaNull: v.kind = ValueKind::Null; break;
            case vaInt8:
            case vaInt16:
            case vaInt32:
            case vaInt64:
                pos_ = start;
                v.kind = ValueKind::Integer;
                v.integer = IntegerValue();
                break;
            case vaExtended:
                v.kind = ValueKind::Float;
                v.number =
                    ExtendedToDouble(reinterpret_cast<const unsigned char*>(Take(10).data()));
                break;
            case vaDouble:
            case vaDate:
                v.kind = type == vaDate ? ValueKind::Date : ValueKind::Float;
                std::memcpy(&v.number, Take(8).data(), 8);
                break;
            case vaSingle: {
                v.kind = ValueKind::Single;
                float f;
                std::memcpy(&f, Take(4).data(), 4);
                v.number = f;
                break;
            }
            case vaCurrency:
                v.kind = ValueKind::Currency;
                v.number = static_cast<double>(Signed(8)) / 10000.0;
                break;
            case vaString:
                v.kind = ValueKind::String;
                v.text = Cp1252ToUtf8(Take(Byte()));
                break;
            case vaLString:
                v.kind = ValueKind::String;
                v.text = Cp1252ToUtf8(Take(Length(1)));
                break;
            case vaUTF8String:
                v.kind = ValueKind::String;
                v.text = ValidUtf8(Take(Length(1)));
                break;
            case vaWString: {
                v.kind = ValueKind::String;
                uint64_t n = Length(2);
                std::string_view s = Take(n * 2);
                Utf16Builder out(v.text);
                for (size_t i = 0; i < s.size(); i += 2)
                    out.Add(static_cast<unsigned char>(s[i]) |
                            (static_cast<unsigned char>(s[i + 1]) << 8));
                out.Flush();
                break;
            }
            case vaIdent:
                v.kind = ValueKind::Identifier;
                v.text = ShortString();
                break;
            case vaFalse:
            case vaTrue:
                v.kind = ValueKind::Boolean;
                v.boolean = type == vaTrue;
                break;
            case vaNil: v.kind = ValueKind::Nil; break;
            case vaBinary:
                v.kind = ValueKind::Binary;
                v.text = std::string(Take(Length(1)));
                break;
            case vaSet:
                v.kind = ValueKind::Set;
                for (;;) {
                    Count();
                    std::string e = ShortString();
                    if (e.empty()) break;
                    v.elements.push_back(std::move(e));
                }
                break;
            case vaList:
                v.kind = ValueKind::List;
                while (Peek() != vaNull) {
                    v.list.emplace_back();
                    ReadValue(v.list.back(), depth + 1);
                }
                ++pos_;
                break;
            case vaCollection:
                v.kind = ValueKind::Collection;
                while (Peek() != vaNull) {
                    Count();
                    CollectionItem item;
                    if (IsIntegerTag(Peek())) item.order = IntegerValue();
                    if (Byte() != vaList) {
                        --pos_;
                        Fail("item de coleção sem a marca de início de lista");
                    }
                    std::string property = ctx_.property;
                    ctx_.Enter(property + "[" + std::to_string(v.items.size()) + "]");
                    ctx_.property.clear();
                    ReadProperties(item.properties, depth + 1);
                    ctx_.Leave();
                    ctx_.property = property;
                    v.items.push_back(std::move(item));
                }
                ++pos_;
                break;
            default:
                pos_ = start;
                Fail("tipo de valor desconhecido (" + std::to_string(type) + ")");
        }
    }

    std::string_view b_;
    size_t pos_ = 0;
    size_t elements_ = 0;
    Context ctx_;
};
}  // namespace

Object ReadBinary(std::string_view bytes) { return BinaryReader(bytes).Read(); }

}  // namespace qv::report::delphi::detail
