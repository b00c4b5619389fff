// TObject, the exception classes and the string lists of the standard library.
#include "platform/encoding.h"
#include "script/exec.h"
#include "script/string_list.h"
#include "script/unit.h"

namespace qv::script {

std::string FormatText(const std::string& fmt, const Value& args);

namespace {

// Returns the value a Ref points to, one level deep, and any other value as it is; by-reference
// arguments arrive as Ref, so every native reads its arguments through this.
const Value& D(const Value& v) { return v.kind() == VK::Ref ? *v.p() : v; }
// Argument i of the native call as a string, after dereferencing.
std::string S(Value* a, int i) { return D(a[i]).AsString(); }
// Argument i as an int; AsInt's 64-bit result is truncated to int by the cast.
int I(Value* a, int i) { return static_cast<int>(D(a[i]).AsInt()); }

// The TStringList held as the native part of the object the method was called on.
TStringList& SL(CallContext& c) { return NativeOf<TStringList>(c.self); }
ExceptionData& EX(CallContext& c) { return NativeOf<ExceptionData>(c.self); }

// Yields the first code point of s as NextCodePoint reads it from offset 0, or 0 when s is empty,
// so assigning '' to Delimiter or QuoteChar stores 0.
char32_t FirstChar(const std::string& s) {
    size_t p = 0;
    return s.empty() ? 0 : NextCodePoint(s, p);
}

}  // namespace

void RegisterClassLibrary(Unit& u) {
    ClassDecl& obj = u.AddClass("TObject", "");
    // Has no native body: building a TObject needs nothing beyond what the class declaration
    // itself gives.
    u.AddMethod(obj, "constructor Create", nullptr);
    u.AddMethod(obj, "procedure Free", [](CallContext& c, Value*, int) {
        c.exec.Free(c.self);
        return Value();
    });
    // Exception objects report the className their constructor stored, which can differ from the
    // declared class of self; any other object, or an exception whose className is still empty,
    // reports self's class name.
    u.AddMethod(obj, "function ClassName: string", [](CallContext& c, Value*, int) {
        if (auto* e = dynamic_cast<ExceptionData*>(c.self->native))
            if (!e->className.empty()) return Value::Str(e->className);
        return Value::Str(c.self->cls->name);
    });
    u.AddClass("TPersistent", "TObject");
    u.AddClass("TComponent", "TPersistent");
    // A dataset's place in its records, as GetBookmark gives it.
    u.AddType("TBookmark", types::Find("pointer"));

    ClassDecl& exc = u.AddClass("Exception", "TObject");
    // Each Exception instance is built with an ExceptionData native, which EX reads back; message,
    // className and errorCode all live there.
    exc.factory = [] { return std::make_unique<ExceptionData>(); };
    // Stores the message and the name of the class being constructed, so EConvertError.Create('x')
    // reports 'EConvertError' through ClassName.
    u.AddMethod(exc, "constructor Create(const Msg: string)", [](CallContext& c, Value* a, int) {
        auto& e = EX(c);
        e.message = S(a, 0);
        e.className = c.cls->name;
        return Value();
    });
    u.AddMethod(exc, "constructor CreateFmt(const Msg: string; const Args: array of const)",
                [](CallContext& c, Value* a, int) {
                    auto& e = EX(c);
                    // The message is the format string expanded by FormatText with the
                    // array-of-const argument, dereferenced first.
                    e.message = FormatText(S(a, 0), D(a[1]));
                    e.className = c.cls->name;
                    return Value();
                });
    u.AddProperty(
        exc, "Message: string",
        [](CallContext& c, Value*, int) { return Value::Str(EX(c).message); },
        [](CallContext& c, Value* a, int n) {
            // The assigned value is the last argument, n - 1, since a setter receives any index
            // arguments before it.
            EX(c).message = S(a, n - 1);
            return Value();
        });
    // the platform's family: integer and floating-point errors have a common parent each
    const char* exceptionClasses[][2] = {
        {"EConvertError", "Exception"},    {"EDatabaseError", "Exception"},
        {"EIntError", "Exception"},        {"ERangeError", "EIntError"},
        {"EDivByZero", "EIntError"},       {"EIntOverflow", "EIntError"},
        {"EMathError", "Exception"},       {"EZeroDivide", "EMathError"},
        {"EInvalidOp", "EMathError"},      {"EOverflow", "EMathError"},
        {"EUnderflow", "EMathError"},      {"EAccessViolation", "Exception"},
        {"EInvalidCast", "Exception"},     {"EStringListError", "Exception"},
        {"EAbort", "Exception"},           {"EInOutError", "Exception"},
        {"EEncodingError", "Exception"},   {"EScriptRuntime", "Exception"},
        {"EVariantError", "Exception"},    {"EListError", "Exception"},
        {"EStreamError", "Exception"},     {"EInvalidOperation", "Exception"},
        {"EAssertionFailed", "Exception"},
    };
    // Each row is {class, parent}; a parent must already be declared, which the row order keeps:
    // EIntError comes before ERangeError, EDivByZero and EIntOverflow, and EMathError before its
    // four children.
    for (const auto& e : exceptionClasses) u.AddClass(e[0], e[1]);
    // the unit is still being built: its classes take their members now
    auto& io = const_cast<ClassDecl&>(*u.FindClass("einouterror"));
    u.AddProperty(
        io, "ErrorCode: Integer",
        [](CallContext& c, Value*, int) { return Value::Int(EX(c).errorCode); },
        [](CallContext& c, Value* a, int n) {
            // The assigned value is the last argument, truncated from 64 bits to int.
            EX(c).errorCode = static_cast<int>(D(a[n - 1]).AsInt());
            return Value();
        });

    ClassDecl& strs = u.AddClass("TStrings", "TPersistent");
    // Every TStrings instance carries a TStringList as its native part; SL relies on this in all
    // the methods below.
    strs.factory = [] { return std::make_unique<TStringList>(); };
    // Declared in this order, the values are dupIgnore = 0, dupAccept = 1 and dupError = 2, the
    // range the Duplicates setter checks.
    u.AddEnum("TDuplicates", {"dupIgnore", "dupAccept", "dupError"});
    u.AddMethod(strs, "function Add(const S: string): Integer",
                [](CallContext& c, Value* a, int) { return Value::Int(SL(c).Add(S(a, 0))); });
    u.AddMethod(strs, "function AddObject(const S: string; AObject: TObject): Integer",
                [](CallContext& c, Value* a, int) {
                    return Value::Int(SL(c).AddObject(S(a, 0), D(a[1])));
                });
    u.AddMethod(strs, "function AddPair(const Name, Value: string): TStrings",
                [](CallContext& c, Value* a, int) {
                    auto& l = SL(c);
                    // Joins name, separator and value into one line: Name 'a', Value '1' and
                    // separator '=' give 'a=1'. Returns self so that calls can be chained.
                    l.Add(S(a, 0) + l.nameValueSeparator + S(a, 1));
                    return Value::Obj(c.self);
                });
    u.AddMethod(strs, "procedure Append(const S: string)", [](CallContext& c, Value* a, int) {
        SL(c).Add(S(a, 0));
        return Value();
    });
    u.AddMethod(strs, "procedure AddStrings(Strings: TStrings)", [](CallContext& c, Value* a, int) {
        // Reads the native list of the argument object, so the argument has to be an object whose
        // native part is a TStringList.
        SL(c).AddStrings(NativeOf<TStringList>(D(a[0]).o()));
        return Value();
    });
    u.AddMethod(strs, "procedure AddStrings(const Strings: array of string)",
                [](CallContext& c, Value* a, int) {
                    const Value& arr = D(a[0]);
                    if (arr.kind() != VK::Arr) return Value();  // an empty open array
                    // Adds each item of the open array, in order, converted to a string.
                    for (const Value& s : std::vector<Value>(arr.a()->items))
                        SL(c).Add(s.AsString());
                    return Value();
                });
    u.AddMethod(strs, "procedure Assign(Source: TPersistent)", [](CallContext& c, Value* a, int) {
        // Takes its contents from the native list of the source object.
        SL(c).Assign(NativeOf<TStringList>(D(a[0]).o()));
        return Value();
    });
    u.AddMethod(strs, "function Equals(Strings: TStrings): Boolean",
                [](CallContext& c, Value* a, int) {
                    return Value::Bool(SL(c).Equals(NativeOf<TStringList>(D(a[0]).o())));
                });
    u.AddMethod(strs, "procedure Insert(Index: Integer; const S: string)",
                [](CallContext& c, Value* a, int) {
                    SL(c).Insert(I(a, 0), S(a, 1));
                    return Value();
                });
    u.AddMethod(strs, "procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
                [](CallContext& c, Value* a, int) {
                    // The object argument is stored dereferenced, as its value.
                    SL(c).InsertObject(I(a, 0), S(a, 1), D(a[2]));
                    return Value();
                });
    u.AddMethod(strs, "procedure Delete(Index: Integer)", [](CallContext& c, Value* a, int) {
        SL(c).Delete(I(a, 0));
        return Value();
    });
    u.AddMethod(strs, "procedure Clear", [](CallContext& c, Value*, int) {
        SL(c).Clear();
        return Value();
    });
    u.AddMethod(strs, "procedure Exchange(Index1, Index2: Integer)",
                [](CallContext& c, Value* a, int) {
                    SL(c).Exchange(I(a, 0), I(a, 1));
                    return Value();
                });
    u.AddMethod(strs, "procedure Move(CurIndex, NewIndex: Integer)",
                [](CallContext& c, Value* a, int) {
                    SL(c).Move(I(a, 0), I(a, 1));
                    return Value();
                });
    u.AddMethod(strs, "function IndexOf(const S: string): Integer",
                [](CallContext& c, Value* a, int) { return Value::Int(SL(c).IndexOf(S(a, 0))); });
    u.AddMethod(
        strs, "function IndexOfName(const Name: string): Integer",
        [](CallContext& c, Value* a, int) { return Value::Int(SL(c).IndexOfName(S(a, 0))); });
    u.AddMethod(
        strs, "function IndexOfObject(AObject: TObject): Integer",
        [](CallContext& c, Value* a, int) { return Value::Int(SL(c).IndexOfObject(D(a[0]))); });
    u.AddMethod(strs, "procedure SaveToFile(const FileName: string)",
                [](CallContext& c, Value* a, int) {
                    SL(c).SaveToFile(S(a, 0));
                    return Value();
                });
    u.AddMethod(strs, "procedure LoadFromFile(const FileName: string)",
                [](CallContext& c, Value* a, int) {
                    SL(c).LoadFromFile(S(a, 0));
                    return Value();
                });
    // BeginUpdate and EndUpdate return at once and change nothing in the list.
    u.AddMethod(strs, "procedure BeginUpdate", [](CallContext&, Value*, int) { return Value(); });
    u.AddMethod(strs, "procedure EndUpdate", [](CallContext&, Value*, int) { return Value(); });
    u.AddProperty(
        strs, "Count: Integer",
        [](CallContext& c, Value*, int) { return Value::Int(SL(c).Count()); }, nullptr);
    // Accepted for the platform's sake; the list grows as it needs.
    u.AddProperty(
        strs, "Capacity: Integer",
        [](CallContext& c, Value*, int) { return Value::Int(SL(c).Count()); },
        [](CallContext&, Value*, int) { return Value(); });
    u.AddProperty(
        strs, "Strings[Index: Integer]: string",
        [](CallContext& c, Value* a, int) { return Value::Str(SL(c).Get(I(a, 0))); },
        [](CallContext& c, Value* a, int) {
            // Indexed setter: the index is argument 0 and the new string argument 1, unlike the
            // plain properties, which read their value from n - 1.
            SL(c).Put(I(a, 0), S(a, 1));
            return Value();
        },
        true);
    u.AddProperty(
        strs, "Objects[Index: Integer]: TObject",
        [](CallContext& c, Value* a, int) { return SL(c).Object(I(a, 0)); },
        [](CallContext& c, Value* a, int) {
            // Stores the object for the line at the index; the value is argument 1.
            SL(c).PutObject(I(a, 0), D(a[1]));
            return Value();
        });
    u.AddProperty(
        strs, "Text: string", [](CallContext& c, Value*, int) { return Value::Str(SL(c).Text()); },
        [](CallContext& c, Value* a, int n) {
            SL(c).SetText(S(a, n - 1));
            return Value();
        });
    u.AddProperty(
        strs, "LineBreak: string",
        [](CallContext& c, Value*, int) { return Value::Str(SL(c).lineBreak); },
        [](CallContext& c, Value* a, int n) {
            SL(c).lineBreak = S(a, n - 1);
            return Value();
        });
    // The comma form always uses ',' and '"', whatever Delimiter and QuoteChar hold.
    u.AddProperty(
        strs, "CommaText: string",
        [](CallContext& c, Value*, int) { return Value::Str(SL(c).DelimitedText(U',', U'"')); },
        [](CallContext& c, Value* a, int n) {
            SL(c).SetDelimitedText(S(a, n - 1), U',', U'"');
            return Value();
        });
    u.AddProperty(
        strs, "DelimitedText: string",
        [](CallContext& c, Value*, int) {
            auto& l = SL(c);
            // Quotes and splits with the list's current delimiter and quoteChar fields, so
            // changing Delimiter or QuoteChar changes what this property reads and writes.
            return Value::Str(l.DelimitedText(l.delimiter, l.quoteChar));
        },
        [](CallContext& c, Value* a, int n) {
            auto& l = SL(c);
            l.SetDelimitedText(S(a, n - 1), l.delimiter, l.quoteChar);
            return Value();
        });
    u.AddProperty(
        strs, "Delimiter: Char",
        [](CallContext& c, Value*, int) { return Value::Char(SL(c).delimiter); },
        [](CallContext& c, Value* a, int n) {
            SL(c).delimiter = FirstChar(S(a, n - 1));
            return Value();
        });
    u.AddProperty(
        strs, "QuoteChar: Char",
        [](CallContext& c, Value*, int) { return Value::Char(SL(c).quoteChar); },
        [](CallContext& c, Value* a, int n) {
            SL(c).quoteChar = FirstChar(S(a, n - 1));
            return Value();
        });
    u.AddProperty(
        strs, "StrictDelimiter: Boolean",
        [](CallContext& c, Value*, int) { return Value::Bool(SL(c).strictDelimiter); },
        [](CallContext& c, Value* a, int n) {
            // Only stored; DelimitedText and SetDelimitedText receive the delimiter and quote
            // character but not this flag.
            SL(c).strictDelimiter = D(a[n - 1]).AsBool();
            return Value();
        });
    u.AddProperty(
        strs, "NameValueSeparator: Char",
        [](CallContext& c, Value*, int) { return Value::Str(SL(c).nameValueSeparator); },
        [](CallContext& c, Value* a, int n) {
            std::string sep = S(a, n - 1);
            // An empty separator is refused; a separator of several characters is kept whole.
            if (sep.empty()) throw EStringListError("Separador de nome e valor vazio");
            SL(c).nameValueSeparator = sep;
            return Value();
        });
    u.AddProperty(
        strs, "Names[Index: Integer]: string",
        [](CallContext& c, Value* a, int) { return Value::Str(SL(c).Name(I(a, 0))); }, nullptr);
    u.AddProperty(
        strs, "ValueFromIndex[Index: Integer]: string",
        [](CallContext& c, Value* a, int) { return Value::Str(SL(c).ValueFromIndex(I(a, 0))); },
        [](CallContext& c, Value* a, int) {
            // Replaces the value part of the line at the index; the value is argument 1.
            SL(c).SetValueFromIndex(I(a, 0), S(a, 1));
            return Value();
        });
    u.AddProperty(
        strs, "Values[const Name: string]: string",
        [](CallContext& c, Value* a, int) { return Value::Str(SL(c).ValueOf(S(a, 0))); },
        [](CallContext& c, Value* a, int) {
            // Sets the value for the named entry; the name is argument 0 and the value argument 1.
            SL(c).SetValue(S(a, 0), S(a, 1));
            return Value();
        });

    ClassDecl& list = u.AddClass("TStringList", "TStrings");
    // TStringList declares its own factory, so its instances get a TStringList native just as
    // TStrings instances do.
    list.factory = [] { return std::make_unique<TStringList>(); };
    u.AddMethod(list, "function Find(const S: string; var Index: Integer): Boolean",
                [](CallContext& c, Value* a, int) {
                    int idx = 0;
                    bool found = SL(c).Find(S(a, 0), idx);
                    // Index is written back only when it was passed by reference; the raw argument
                    // is checked here, not its dereferenced value.
                    if (a[1].kind() == VK::Ref) *a[1].p() = Value::Int(idx);
                    return Value::Bool(found);
                });
    u.AddMethod(list, "procedure Sort", [](CallContext& c, Value*, int) {
        SL(c).Sort();
        return Value();
    });
    u.AddProperty(
        list, "Sorted: Boolean",
        [](CallContext& c, Value*, int) { return Value::Bool(SL(c).sorted); },
        [](CallContext& c, Value* a, int n) {
            // Goes through SetSorted rather than assigning the sorted field that the getter reads.
            SL(c).SetSorted(D(a[n - 1]).AsBool());
            return Value();
        });
    u.AddProperty(
        list, "CaseSensitive: Boolean",
        [](CallContext& c, Value*, int) { return Value::Bool(SL(c).caseSensitive); },
        [](CallContext& c, Value* a, int n) {
            // Goes through SetCaseSensitive, while the getter reads the caseSensitive field
            // directly.
            SL(c).SetCaseSensitive(D(a[n - 1]).AsBool());
            return Value();
        });
    u.AddProperty(
        list, "Duplicates: TDuplicates",
        [](CallContext& c, Value*, int) { return Value::Int(static_cast<int>(SL(c).duplicates)); },
        [](CallContext& c, Value* a, int n) {
            int64_t v = D(a[n - 1]).AsInt();
            // Only 0 to 2, the three TDuplicates values, are accepted; anything else raises
            // ERangeError before the field changes.
            if (v < 0 || v > 2) throw ERangeError("Valor inválido para Duplicates");
            SL(c).duplicates = static_cast<Duplicates>(v);
            return Value();
        });
}

}  // namespace qv::script
