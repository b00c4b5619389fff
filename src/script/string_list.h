#pragma once
// TStrings/TStringList as scripts and host routines share them.
#include <string>
#include <vector>

#include "script/runtime.h"

namespace qv::script {

enum class Duplicates { Ignore = 0, Accept = 1, Error = 2 };

class TStringList : public NativeObject {
public:
    std::vector<std::string> items;
    bool sorted = false;
    bool caseSensitive = false;
    bool strictDelimiter = false;
    Duplicates duplicates = Duplicates::Ignore;
    char32_t delimiter = U',';
    char32_t quoteChar = U'"';
    std::string nameValueSeparator = "=";
    std::string lineBreak = "\r\n";

    int Compare(const std::string& a, const std::string& b) const;
    int Add(const std::string& s);  // index of the new item (-1 when ignored)
    void Insert(int index, const std::string& s);
    void Delete(int index);
    int IndexOf(const std::string& s) const;
    bool Find(const std::string& s, int& index) const;  // sorted lists: binary search
    void Sort();
    const std::string& Get(int index) const;
    void Put(int index, const std::string& s);

    std::string Text() const;
    void SetText(const std::string& text);
    std::string DelimitedText(char32_t delim, bool strict) const;
    void SetDelimitedText(const std::string& text, char32_t delim, bool strict);
    std::string Name(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(const std::string& name) const;
    std::string Value(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);

    void SaveToFile(const std::string& path) const;  // Windows-1252 with CR LF, as the ERP reads
    void LoadFromFile(const std::string& path);      // UTF-8 (with or without BOM) or Windows-1252
};

// Case-insensitive comparison of UTF-8 text (accented Latin letters folded too).
int CompareTextUtf8(const std::string& a, const std::string& b);
std::string UpperUtf8(const std::string& s);
std::string LowerUtf8(const std::string& s);

}  // namespace qv::script
