// The routines of the platform's StrUtils unit: parts of strings, searches with and without
// regard to case, replacement, repetition, IfThen and the look-ups in a list of strings.
// Positions and lengths count characters; the *Text forms ignore case (accented letters too).
#include <algorithm>

#include "script/library.h"
#include "script/string_list.h"

namespace qv::script {

namespace {

bool StartsWith(const std::string& text, const std::string& sub, bool ignoreCase) {
    std::u32string t = Wide(ignoreCase ? UpperUtf8(text) : text);
    std::u32string s = Wide(ignoreCase ? UpperUtf8(sub) : sub);
    return s.size() <= t.size() && t.compare(0, s.size(), s) == 0;
}

bool EndsWith(const std::string& text, const std::string& sub, bool ignoreCase) {
    std::u32string t = Wide(ignoreCase ? UpperUtf8(text) : text);
    std::u32string s = Wide(ignoreCase ? UpperUtf8(sub) : sub);
    return s.size() <= t.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
}

bool Contains(const std::string& text, const std::string& sub, bool ignoreCase) {
    if (sub.empty()) return false;
    if (!ignoreCase) return text.find(sub) != std::string::npos;
    return UpperUtf8(text).find(UpperUtf8(sub)) != std::string::npos;
}

// Index of the first item equal to text (0-based), -1 when none.
int64_t IndexIn(const std::string& text, const Value& items, bool ignoreCase) {
    const Value& list = Deref(items);
    if (list.kind() != VK::Arr) return -1;
    std::string key = ignoreCase ? UpperUtf8(text) : text;
    const auto& v = list.a()->items;
    for (size_t i = 0; i < v.size(); ++i) {
        std::string item = v[i].AsString();
        if ((ignoreCase ? UpperUtf8(item) : item) == key) return static_cast<int64_t>(i);
    }
    return -1;
}

std::string RightChars(const std::string& s, int64_t count) {
    if (count <= 0) return "";
    int64_t length = CharLength(s);
    if (count >= length) return s;
    return CopyChars(s, length - count + 1, count);
}

}  // namespace

void RegisterStrUtils(Unit& u) {
    auto fn = [&u](const std::string& decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };

    for (const char* prefix : {"", "Ansi"}) {
        std::string p = prefix;
        fn("function " + p + "LeftStr(const AText: string; const ACount: Integer): string",
           [](CallContext&, Value* a, int) {
               return Value::Str(CopyChars(ArgStr(a, 0), 1, ArgInt(a, 1)));
           });
        fn("function " + p + "RightStr(const AText: string; const ACount: Integer): string",
           [](CallContext&, Value* a, int) {
               return Value::Str(RightChars(ArgStr(a, 0), ArgInt(a, 1)));
           });
        fn("function " + p + "MidStr(const AText: string; const AStart, ACount: Integer): string",
           [](CallContext&, Value* a, int) {
               return Value::Str(CopyChars(ArgStr(a, 0), ArgInt(a, 1), ArgInt(a, 2)));
           });
        fn("function " + p + "ReverseString(const AText: string): string",
           [](CallContext&, Value* a, int) {
               std::u32string w = Wide(ArgStr(a, 0));
               std::reverse(w.begin(), w.end());
               return Value::Str(Narrow(w));
           });
    }

    // ContainsStr(AText, ASubText); StartsStr(ASubText, AText): the platform's orders
    struct Search {
        const char* name;
        bool ignoreCase;
        bool (*test)(const std::string& text, const std::string& sub, bool ignoreCase);
        bool subFirst;
    };
    for (const Search& s :
         {Search{"ContainsStr", false, Contains, false},
          Search{"ContainsText", true, Contains, false},
          Search{"AnsiContainsStr", false, Contains, false},
          Search{"AnsiContainsText", true, Contains, false},
          Search{"StartsStr", false, StartsWith, true},
          Search{"StartsText", true, StartsWith, true},
          Search{"AnsiStartsStr", false, StartsWith, true},
          Search{"AnsiStartsText", true, StartsWith, true},
          Search{"EndsStr", false, EndsWith, true}, Search{"EndsText", true, EndsWith, true},
          Search{"AnsiEndsStr", false, EndsWith, true},
          Search{"AnsiEndsText", true, EndsWith, true}}) {
        std::string params =
            s.subFirst ? "(const ASubText, AText: string)" : "(const AText, ASubText: string)";
        fn(std::string("function ") + s.name + params + ": Boolean",
           [s](CallContext&, Value* a, int) {
               std::string text = ArgStr(a, s.subFirst ? 1 : 0);
               std::string sub = ArgStr(a, s.subFirst ? 0 : 1);
               return Value::Bool(s.test(text, sub, s.ignoreCase));
           });
    }

    for (const char* name : {"AnsiReplaceStr", "ReplaceStr", "AnsiReplaceText", "ReplaceText"}) {
        bool ignoreCase = std::string(name).find("Text") != std::string::npos;
        fn(std::string("function ") + name + "(const AText, AFromText, AToText: string): string",
           [ignoreCase](CallContext&, Value* a, int) {
               return Value::Str(
                   ReplaceText(ArgStr(a, 0), ArgStr(a, 1), ArgStr(a, 2), true, ignoreCase));
           });
    }

    for (const char* name : {"AnsiIndexStr", "IndexStr", "AnsiIndexText", "IndexText"}) {
        bool ignoreCase = std::string(name).find("Text") != std::string::npos;
        fn(std::string("function ") + name +
               "(const AText: string; const AValues: array of const): Integer",
           [ignoreCase](CallContext&, Value* a, int) {
               return Value::Int(IndexIn(ArgStr(a, 0), a[1], ignoreCase));
           });
    }
    for (const char* name : {"AnsiMatchStr", "MatchStr", "AnsiMatchText", "MatchText"}) {
        bool ignoreCase = std::string(name).find("Text") != std::string::npos;
        fn(std::string("function ") + name +
               "(const AText: string; const AValues: array of const): Boolean",
           [ignoreCase](CallContext&, Value* a, int) {
               return Value::Bool(IndexIn(ArgStr(a, 0), a[1], ignoreCase) >= 0);
           });
    }

    fn("function DupeString(const AText: string; ACount: Integer): string",
       [](CallContext&, Value* a, int) { return Value::Str(Repeat(ArgStr(a, 0), ArgInt(a, 1))); });
    fn("function IfThen(AValue: Boolean; const ATrue: string; const AFalse: string = ''): string",
       [](CallContext&, Value* a, int) { return Value::Str(ArgStr(a, ArgBool(a, 0) ? 1 : 2)); });
    fn("function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer",
       [](CallContext&, Value* a, int) {
           return Value::Int(PosChars(ArgStr(a, 0), ArgStr(a, 1), ArgInt(a, 2)));
       });
    fn("function StuffString(const AText: string; AStart, ALength: Cardinal; const ASubText: "
       "string): string",
       [](CallContext&, Value* a, int) {
           std::string text = ArgStr(a, 0);
           int64_t size = CharLength(text);
           int64_t start = std::clamp<int64_t>(ArgInt(a, 1), 1, size + 1);
           int64_t length = std::clamp<int64_t>(ArgInt(a, 2), 0, size);
           return Value::Str(CopyChars(text, 1, start - 1) + ArgStr(a, 3) +
                             CopyChars(text, start + length, size));
       });
}

}  // namespace qv::script
