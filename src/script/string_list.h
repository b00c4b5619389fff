#pragma once
// TStrings/TStringList as scripts and host routines share them: strings with an optional
// object each, sorted or not, name=value access, delimited and line forms, files.
#include <string>
#include <vector>

#include "script/runtime.h"

namespace qv::script {

enum class Duplicates { Ignore = 0, Accept = 1, Error = 2 };

// How a list's file was written: a list loaded from a file with a byte-order mark writes it
// back the same way; any other list writes the ERP machines' code page, Windows-1252.
enum class ListEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class TStringList : public NativeObject {
public:
    bool sorted = false;
    bool caseSensitive = false;
    bool strictDelimiter = false;
    Duplicates duplicates = Duplicates::Ignore;
    char32_t delimiter = U',';
    char32_t quoteChar = U'"';
    std::string nameValueSeparator = "=";
    std::string lineBreak = "\r\n";
    ListEncoding encoding = ListEncoding::Ansi;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<std::string>& Strings() const { return items_; }
    // Replaces the contents (no objects); a sorted list sorts them.
    void SetStrings(std::vector<std::string> strings);

    // The list's order: the locale comparison of AnsiCompareText, or of AnsiCompareStr when
    // case sensitive.
    int Compare(const std::string& a, const std::string& b) const;
    int Add(const std::string& s);  // index of the new item (of the kept one when ignored)
    int AddObject(const std::string& s, const Value& object);
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, const Value& object);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    int IndexOf(const std::string& s) const;
    int IndexOfObject(const Value& object) const;
    // Binary search, meaningful on a sorted list; index: where s is or would go.
    bool Find(const std::string& s, int& index) const;
    void Sort();
    void SetSorted(bool value);
    void SetCaseSensitive(bool value);
    const std::string& Get(int index) const;
    void Put(int index, const std::string& s);
    const Value& Object(int index) const;
    void PutObject(int index, const Value& object);
    // Strings and their objects of another list (objects are not copied into a new owner).
    void AddStrings(const TStringList& source);
    // The other list's strings, objects and text settings.
    void Assign(const TStringList& source);
    bool Equals(const TStringList& other) const;  // same strings, case and all

    std::string Text() const;
    void SetText(const std::string& text);
    std::string DelimitedText(char32_t delim, char32_t quote) const;
    void SetDelimitedText(const std::string& text, char32_t delim, char32_t quote);
    std::string Name(int index) const;
    std::string ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const std::string& value);
    int IndexOfName(const std::string& name) const;
    std::string ValueOf(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);

    void SaveToFile(const std::string& path) const;
    void LoadFromFile(const std::string& path);

private:
    void CheckIndex(int index, int count) const;
    void CheckUnsorted() const;
    void InsertItem(int index, const std::string& s, const Value& object);

    std::vector<std::string> items_;
    // Same length as items_ once any object was set; empty while the list holds none.
    std::vector<Value> objects_;
};

// Case-insensitive comparison of UTF-8 text (accented Latin letters folded too).
int CompareTextUtf8(const std::string& a, const std::string& b);
std::string UpperUtf8(const std::string& s);
std::string LowerUtf8(const std::string& s);
}  // namespace qv::script
