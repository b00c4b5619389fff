/*
 * Implements the string list that scripts and host routines share, plus the UTF-8 case-folding
 * helpers. Strings live in items_, and objects_ runs parallel to it but stays empty until some
 * item gets a non-empty object. After that, every insert, delete, exchange, move and sort keeps
 * the two vectors the same length. When `sorted` is set, additions go through the binary search in
 * Find to their place, and the calls that set a position (Insert, Put, Move) throw. Line,
 * delimited and name=value forms are parsed into and built from the same vectors, and files are
 * read and written as Windows-1252, UTF-8 or UTF-16 according to a byte-order mark.
 */
#include "script/string_list.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "script/library.h"

namespace qv::script {

namespace {

// Bytes below 0x80 skip decoding and f's result is stored as one byte. Any other byte starts a
// sequence that NextCodePoint decodes (advancing pos past it) and AppendUtf8 re-encodes after
// mapping.
template <class F>
std::string MapUtf8(const std::string& s, F f) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            out += static_cast<char>(f(b));
            ++pos;
            continue;
        }
        AppendUtf8(out, f(NextCodePoint(s, pos)));
    }
    return out;
}

// ---- files ------------------------------------------------------------------------------

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> char32_t {
        unsigned char a = static_cast<unsigned char>(bytes[i]),
                      b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // Reads two-byte units and drops a trailing odd byte. A high surrogate followed by a low one
    // becomes one code point, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An
    // unpaired surrogate is passed to AppendUtf8 as it is.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Utf8ToUtf16(const std::string& text, bool bigEndian) {
    std::string out;
    auto put = [&](char32_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t p = 0; p < text.size();) {
        char32_t c = NextCodePoint(text, p);
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 leaves c = 0xF600, giving high
        // 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace

std::string UpperUtf8(const std::string& s) { return MapUtf8(s, UpperCodePoint); }
std::string LowerUtf8(const std::string& s) { return MapUtf8(s, LowerCodePoint); }

// Compares upper-cased code points one by one, giving -1, 0 or 1. When both current bytes are
// ASCII they are compared without decoding; otherwise both sides are decoded at their own byte
// positions. If one text is a prefix of the other, the longer one sorts after.
int CompareTextUtf8(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        char32_t x, y;
        if (ca < 0x80 && cb < 0x80) {
            x = UpperCodePoint(ca);
            y = UpperCodePoint(cb);
            ++i;
            ++j;
        } else {
            x = UpperCodePoint(NextCodePoint(a, i));
            y = UpperCodePoint(NextCodePoint(b, j));
        }
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// ---- the list -----------------------------------------------------------------------------

int TStringList::Compare(const std::string& a, const std::string& b) const {
    // The flag passed is "ignore case", so it is the inverse of caseSensitive.
    return CompareLocale(a, b, !caseSensitive);
}

// count is the exclusive upper bound; InsertObject passes Count() + 1 so that inserting at the end
// is allowed.
void TStringList::CheckIndex(int index, int count) const {
    if (index < 0 || index >= count)
        throw EStringListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
}

void TStringList::CheckUnsorted() const {
    if (sorted) throw EStringListError("Operação não permitida em lista ordenada");
}

void TStringList::InsertItem(int index, const std::string& s, const Value& object) {
    // objects_ is created (padded to the current length with empty Values) only when the first
    // non-empty object arrives. From then on, every insert adds an entry so the two vectors stay
    // aligned.
    const bool withObjects = !objects_.empty() || !object.IsEmpty();
    if (withObjects && objects_.size() < items_.size()) objects_.resize(items_.size());
    items_.insert(items_.begin() + index, s);
    if (withObjects) objects_.insert(objects_.begin() + index, object);
}

bool TStringList::Find(const std::string& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(items_[static_cast<size_t>(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // Without Accept the search stops here: lo = mid exceeds hi = mid - 1, so index
            // becomes this match. With Accept it keeps narrowing to the left and ends at the first
            // equal item, e.g. [a,b,b,c] and "b" gives index 1.
            if (c == 0) {
                found = true;
                if (duplicates != Duplicates::Accept) lo = mid;
            }
        }
    }
    // On exit, every item before lo compares below s, so lo is also the insertion point when s is
    // absent.
    index = lo;
    return found;
}

int TStringList::Add(const std::string& s) { return AddObject(s, Value()); }

int TStringList::AddObject(const std::string& s, const Value& object) {
    int idx = Count();
    // An unsorted list appends. A sorted one inserts at Find's position, which with Accept puts a
    // duplicate before its equals; with Ignore the kept item's index is returned and the new
    // object is not stored.
    if (sorted && Find(s, idx)) {
        if (duplicates == Duplicates::Ignore) return idx;
        if (duplicates == Duplicates::Error)
            throw EStringListError("A lista não aceita duplicados");
    }
    InsertItem(idx, s, object);
    return idx;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, Value()); }

void TStringList::InsertObject(int index, const std::string& s, const Value& object) {
    // Positions are chosen by the caller here, so a sorted list refuses.
    CheckUnsorted();
    CheckIndex(index, Count() + 1);
    InsertItem(index, s, object);
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
    // objects_ is touched only when it exists, which keeps it either empty or as long as items_.
    if (!objects_.empty()) objects_.erase(objects_.begin() + index);
}

void TStringList::Clear() {
    items_.clear();
    objects_.clear();
}

void TStringList::SetStrings(std::vector<std::string> strings) {
    // Old objects are dropped because they would no longer line up with the new strings.
    objects_.clear();
    items_ = std::move(strings);
    if (sorted) Sort();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
    if (!objects_.empty())
        objects_[static_cast<size_t>(index1)].Swap(objects_[static_cast<size_t>(index2)]);
}

void TStringList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    // Checked before anything moves, so a refused move loses no item.
    CheckUnsorted();
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    // The string and object are taken before Delete, and newIndex counts positions in the
    // shortened list: [a,b,c] with Move(0, 2) removes a, leaving [b,c], then inserts at 2, giving
    // [b,c,a].
    std::string s = std::move(items_[static_cast<size_t>(curIndex)]);
    Value o = objects_.empty() ? Value() : objects_[static_cast<size_t>(curIndex)];
    Delete(curIndex);
    InsertItem(newIndex, s, o);
}

const std::string& TStringList::Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
    CheckUnsorted();
    CheckIndex(index, Count());
    items_[static_cast<size_t>(index)] = s;
}

const Value& TStringList::Object(int index) const {
    static const Value none = Value::Nil();
    CheckIndex(index, Count());
    // Both a list without objects and the empty placeholders left by padding read as Nil, returned
    // as a reference to the static.
    return objects_.empty() || objects_[static_cast<size_t>(index)].IsEmpty()
               ? none
               : objects_[static_cast<size_t>(index)];
}

void TStringList::PutObject(int index, const Value& object) {
    CheckIndex(index, Count());
    // The first stored object pads objects_ to the list's length so later index-based access stays
    // aligned.
    if (objects_.empty()) objects_.resize(items_.size());
    objects_[static_cast<size_t>(index)] = object;
}

int TStringList::IndexOf(const std::string& s) const {
    // A sorted list is searched in logarithmic time; an unsorted one is scanned, and both use
    // Compare, so caseSensitive applies either way.
    if (sorted) {
        int idx;
        return Find(s, idx) ? idx : -1;
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (Compare(items_[i], s) == 0) return static_cast<int>(i);
    return -1;
}

int TStringList::IndexOfObject(const Value& object) const {
    // Only objects_ is scanned, so a list holding no objects always gives -1. Kinds must match
    // first; object values then match by identity, and others through ValuesEqual.
    for (size_t i = 0; i < objects_.size(); ++i) {
        const Value& o = objects_[i];
        if (o.kind() != object.kind()) continue;
        if (o.kind() == VK::Obj ? o.o() == object.o() : ValuesEqual(o, object))
            return static_cast<int>(i);
    }
    return -1;
}

void TStringList::Sort() {
    if (items_.size() < 2) return;
    // Sorting 32-bit positions and moving the strings along the permutation's cycles keeps
    // the extra memory at a few bytes per item, where sorting copies would double the list.
    const size_t n = items_.size();
    std::vector<uint32_t> ordem(n);
    for (size_t i = 0; i < n; ++i) ordem[i] = static_cast<uint32_t>(i);
    // ordem[i] becomes the old position of the item that belongs at i. The stable sort keeps equal
    // items in their former relative order.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [this](uint32_t a, uint32_t b) { return Compare(items_[a], items_[b]) < 0; });
    const bool withObjects = !objects_.empty();
    for (size_t i = 0; i < n; ++i) {
        // Each cycle is walked once: the first item is saved, each slot pulls in its target item,
        // and ordem[j] = j marks the slot done. For [c,a,b], ordem is [1,2,0]: slot 0 takes a,
        // slot 1 takes b, and slot 2 gets the saved c.
        if (ordem[i] == i) continue;
        std::string guardado = std::move(items_[i]);
        Value guardadoObj = withObjects ? std::move(objects_[i]) : Value();
        size_t j = i;
        for (;;) {
            const size_t k = ordem[j];
            ordem[j] = static_cast<uint32_t>(j);
            if (k == i) {
                items_[j] = std::move(guardado);
                if (withObjects) objects_[j] = std::move(guardadoObj);
                break;
            }
            items_[j] = std::move(items_[k]);
            if (withObjects) objects_[j] = std::move(objects_[k]);
            j = k;
        }
    }
}

void TStringList::SetSorted(bool value) {
    // Only the switch from unsorted to sorted sorts; turning it off keeps the current order.
    if (value && !sorted) Sort();
    sorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == caseSensitive) return;
    caseSensitive = value;
    // The order depends on Compare, so a sorted list must be re-sorted under the new case rule.
    if (sorted) Sort();
}

void TStringList::AddStrings(const TStringList& source) {
    // Copies are taken because AddObject grows and may reorder this list, which could be the
    // source. Adding through AddObject also applies this list's sorting and duplicates rules.
    const std::vector<std::string> strings = source.items_;  // the source may be this list
    const std::vector<Value> objects = source.objects_;
    for (size_t i = 0; i < strings.size(); ++i)
        AddObject(strings[i], objects.empty() ? Value() : objects[i]);
}

void TStringList::Assign(const TStringList& source) {
    if (&source == this) return;
    Clear();
    // The text settings are copied, but sorted, caseSensitive, duplicates and encoding stay this
    // list's own, so AddStrings places items by this list's order.
    nameValueSeparator = source.nameValueSeparator;
    quoteChar = source.quoteChar;
    delimiter = source.delimiter;
    lineBreak = source.lineBreak;
    strictDelimiter = source.strictDelimiter;
    AddStrings(source);
}

// Exact string equality: objects, case settings and Compare play no part.
bool TStringList::Equals(const TStringList& other) const { return items_ == other.items_; }

std::string TStringList::Text() const {
    std::string out;
    for (auto& s : items_) {
        out += s;
        // Every item, including the last, is followed by lineBreak; an empty list gives "".
        out += lineBreak;
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // CR, LF and CRLF each end one line. "a\r\n\r\nb" gives "a", "", "b", and a break at the
        // very end adds no empty item. Items go through Add, so a sorted list sorts them and its
        // duplicates rule applies.
        if (text[i] == '\r' || text[i] == '\n') {
            Add(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) Add(text.substr(start));
}

std::string TStringList::DelimitedText(char32_t delim, char32_t quote) const {
    std::string out, q, d;
    AppendUtf8(q, quote);
    AppendUtf8(d, delim);
    // One empty item is written as two quotes so that it is not confused with an empty list, which
    // gives "".
    if (items_.size() == 1 && items_[0].empty()) return q + q;
    for (size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i];
        // An item is quoted when it holds the quote or the delimiter or, unless strictDelimiter is
        // set, any byte at or below a space (bytes of multi-byte UTF-8 sequences are all above).
        // Inner quotes are doubled: with ',' and '"', the items `a b` and `x"y` give `"a
        // b","x""y"`.
        bool quoted = s.find(q) != std::string::npos || s.find(d) != std::string::npos;
        if (!strictDelimiter)
            for (unsigned char c : s)
                if (c <= ' ') {
                    quoted = true;
                    break;
                }
        if (i) out += d;
        if (quoted) {
            out += q;
            size_t p = 0;
            while (p < s.size()) {
                size_t f = s.find(q, p);
                if (f == std::string::npos) {
                    out += s.substr(p);
                    break;
                }
                out += s.substr(p, f - p) + q + q;
                p = f + q.size();
            }
            out += q;
        } else {
            out += s;
        }
    }
    return out;
}

void TStringList::SetDelimitedText(const std::string& text, char32_t delim, char32_t quote) {
    Clear();
    std::u32string w;
    // Parsing works on decoded code points so that a delimiter or quote outside ASCII is matched
    // whole.
    for (size_t pos = 0; pos < text.size();) w.push_back(NextCodePoint(text, pos));
    size_t i = 0;
    auto toUtf8 = [](const std::u32string& s) {
        std::string o;
        for (char32_t c : s) AppendUtf8(o, c);
        return o;
    };
    const bool strict = strictDelimiter;
    auto blank = [&](char32_t c) { return !strict && c <= U' '; };
    while (i < w.size() && blank(w[i])) ++i;
    while (i < w.size()) {
        std::u32string item;
        // Inside quotes, a doubled quote yields one quote and a single quote ends the item.
        // Outside quotes, an item ends at the delimiter or, unless strict, at a blank, so "a b"
        // becomes two items.
        if (w[i] == quote) {
            ++i;
            while (i < w.size()) {
                if (w[i] == quote) {
                    if (i + 1 < w.size() && w[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += w[i++];
            }
        } else {
            while (i < w.size() && w[i] != delim && !blank(w[i])) item += w[i++];
        }
        Add(toUtf8(item));
        while (i < w.size() && blank(w[i])) ++i;
        if (i < w.size() && w[i] == delim) {
            ++i;
            while (i < w.size() && blank(w[i])) ++i;
            // A delimiter with nothing after it adds a final empty item: ` a, "b""c" ,` gives "a",
            // `b"c` and "".
            if (i >= w.size()) Add("");
        }
    }
}

std::string TStringList::Name(int index) const {
    const std::string& s = Get(index);
    // The name is the text before the first separator, or "" when the line has none.
    size_t p = s.find(nameValueSeparator);
    return p == std::string::npos ? "" : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const {
    // A negative index gives "" rather than an error; an index past the end still throws through
    // Get.
    if (index < 0) return "";
    const std::string& s = Get(index);
    size_t p = s.find(nameValueSeparator);
    return p == std::string::npos ? "" : s.substr(p + nameValueSeparator.size());
}

void TStringList::SetValueFromIndex(int index, const std::string& value) {
    // An empty value removes the whole line. On a sorted list the rebuilt line is deleted and
    // re-added to keep the order (Put would throw), so it may move to another index, is subject to
    // the duplicates rule and carries no object.
    if (value.empty()) {
        Delete(index);
        return;
    }
    std::string line = Name(index) + nameValueSeparator + value;
    if (sorted) {
        // a sorted list keeps its order: the line goes where it sorts
        Delete(index);
        Add(line);
    } else {
        Put(index, line);
    }
}

int TStringList::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        size_t p = items_[i].find(nameValueSeparator);
        // The first line whose name matches under Compare wins; lines without the separator are
        // skipped.
        if (p != std::string::npos && Compare(items_[i].substr(0, p), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::string TStringList::ValueOf(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? "" : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = name + nameValueSeparator + value;
    // An absent name is added, a sorted list moves the rebuilt line to its sorted place, and an
    // unsorted one has the line overwritten where it stands.
    if (i < 0) {
        Add(line);
    } else if (sorted) {
        Delete(i);
        Add(line);
    } else {
        items_[static_cast<size_t>(i)] = line;
    }
}

void TStringList::SaveToFile(const std::string& path) const {
    std::string data;
    switch (encoding) {
        // Text not representable in Windows-1252 is replaced during conversion, while the Unicode
        // forms are written with their byte-order mark in front.
        case ListEncoding::Ansi: data = Utf8ToCp1252(Text(), Unmappable::Replace); break;
        case ListEncoding::Utf8: data = "\xEF\xBB\xBF" + Text(); break;
        case ListEncoding::Utf16LE: data = "\xFF\xFE" + Utf8ToUtf16(Text(), false); break;
        case ListEncoding::Utf16BE: data = "\xFE\xFF" + Utf8ToUtf16(Text(), true); break;
    }
    std::ofstream f(SystemPath(path), std::ios::binary | std::ios::trunc);
    if (!f) throw EInOutError("Não foi possível criar o arquivo \"" + path + "\"");
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!f) throw EInOutError("Erro ao gravar o arquivo \"" + path + "\"");
}

void TStringList::LoadFromFile(const std::string& path) {
    std::ifstream f(SystemPath(path), std::ios::binary);
    if (!f) throw EInOutError("Não foi possível abrir o arquivo \"" + path + "\"");
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string data = ss.str();
    std::string_view v(data);
    ListEncoding e = ListEncoding::Ansi;
    std::string text;
    // The byte-order mark decides the decoding, and a file without one is read as Windows-1252.
    // encoding is set only after SetText has run, so the next SaveToFile writes the same form.
    if (v.substr(0, 3) == "\xEF\xBB\xBF") {
        e = ListEncoding::Utf8;
        text = std::string(v.substr(3));
    } else if (v.substr(0, 2) == "\xFF\xFE") {
        e = ListEncoding::Utf16LE;
        text = Utf16ToUtf8(v.substr(2), false);
    } else if (v.substr(0, 2) == "\xFE\xFF") {
        e = ListEncoding::Utf16BE;
        text = Utf16ToUtf8(v.substr(2), true);
    } else {
        text = Cp1252ToUtf8(v);
    }
    SetText(text);
    encoding = e;
}

}  // namespace qv::script
