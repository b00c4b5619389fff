// FindFirst, FindNext and FindClose: listing a folder as the platform does on the ERP's
// Windows machines. The pattern's last part takes "*" and "?" without regard to case ("*.*"
// matches every name); entries come sorted as an NTFS folder lists them, "." and ".." first.
// An entry is skipped when it is a folder, hidden (a name starting with ".") or a system file
// and the attributes asked for do not include that; plain files always match. Regular files
// carry faArchive, as files written on those machines do.
//
// TSearchRec is an object that FindFirst puts into the script's variable (and reuses when the
// variable already holds one); its fields read like the record's. The script's run frees it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/datetime.h"
#include "script/exec.h"
#include "script/library.h"
#include "script/string_list.h"

namespace qv::script {

namespace {

namespace fs = std::filesystem;

constexpr int64_t faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10,
                  faArchive = 0x20, faSpecial = faHidden | faSysFile | faDirectory;
// The system's error codes FindFirst and FindNext return.
constexpr int64_t kFileNotFound = 2, kPathNotFound = 3, kNoMoreFiles = 18;

struct Entry {
    std::string name;
    int64_t size = 0, attr = 0;
    TDateTime modified = 0;
};

struct SearchRec : NativeObject {
    Entry current;
    int64_t excludeAttr = 0;
    int64_t handle = 0;
    std::vector<Entry> pending;  // matches not yet handed out
    size_t next = 0;
};

// Windows wildcard match without regard to case; "*.*" is every name.
bool Matches(const std::u32string& pattern, const std::u32string& name) {
    if (pattern == U"*.*") return true;
    size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

TDateTime LocalTime(time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59));
}

// The MS-DOS date and time of a moment, two seconds apart, as the record's Time field holds it.
int64_t FileDate(TDateTime t) {
    DateParts d = DecodeDate(t);
    TimeParts h = DecodeTime(t);
    if (d.year < 1980 || d.year > 2107) return 0;
    return (static_cast<int64_t>(d.year - 1980) << 25) | (d.month << 21) | (d.day << 16) |
           (h.hour << 11) | (h.minute << 5) | (h.second >> 1);
}

bool ReadEntry(const std::string& dir, const std::string& name, Entry& e) {
    struct stat st;
    if (::stat((dir + "/" + name).c_str(), &st) != 0) return false;
    e.name = name;
    e.modified = LocalTime(st.st_mtime);
    if (S_ISDIR(st.st_mode)) {
        e.attr = faDirectory;
    } else {
        e.attr = faArchive;
        e.size = static_cast<int64_t>(st.st_size);
        if (!S_ISREG(st.st_mode)) e.attr |= faSysFile;
    }
    if (name.size() > 1 && name[0] == '.' && name != "..") e.attr |= faHidden;
    if (::access((dir + "/" + name).c_str(), W_OK) != 0) e.attr |= faReadOnly;
    return true;
}

// Hands out the next pending match; the system's "no more files" when none is left.
int64_t Advance(SearchRec& r) {
    if (r.next >= r.pending.size()) return kNoMoreFiles;
    r.current = r.pending[r.next++];
    return 0;
}

SearchRec* RecordOf(const Value& v) {
    const Value& d = Deref(v);
    if (d.kind() != VK::Obj || !d.o() || d.o()->freed) return nullptr;
    return dynamic_cast<SearchRec*>(d.o()->native);
}

int64_t FindFirst(CallContext& c, Value* a) {
    SearchRec* r = RecordOf(a[2]);
    if (!r) {
        ObjRef* o = c.exec.NewNative(c.exec.FindClass("tsearchrec"));
        SetArg(a, 2, Value::Obj(o));
        r = &NativeOf<SearchRec>(o);
    }
    *r = SearchRec();
    std::string path = ArgStr(a, 0);
    size_t cut = path.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
    std::u32string pattern = Wide(UpperUtf8(path.substr(cut == std::string::npos ? 0 : cut + 1)));
    for (char& ch : dir)
        if (ch == '\\') ch = '/';
    r->excludeAttr = ~ArgInt(a, 1) & faSpecial;

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return kPathNotFound;
    std::vector<std::string> names = {".", ".."};
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::vector<std::pair<std::string, std::string>> keyed;  // (upper-case name, name)
    for (auto& n : names) keyed.emplace_back(UpperUtf8(n), n);
    std::sort(keyed.begin(), keyed.end());
    for (auto& [key, name] : keyed) {
        Entry e;
        if (!Matches(pattern, Wide(key)) || !ReadEntry(dir, name, e)) continue;
        if (e.attr & r->excludeAttr) continue;
        r->pending.push_back(std::move(e));
    }
    if (r->pending.empty()) return kFileNotFound;
    r->handle = 1;  // tells an open search from a closed one
    return Advance(*r);
}

}  // namespace

void RegisterFileSearch(Unit& u) {
    struct Named {
        const char* name;
        int64_t value;
    };
    for (const Named& c :
         {Named{"faReadOnly", 0x01}, Named{"faHidden", 0x02}, Named{"faSysFile", 0x04},
          Named{"faVolumeID", 0x08}, Named{"faDirectory", 0x10}, Named{"faArchive", 0x20},
          Named{"faNormal", 0x80}, Named{"faTemporary", 0x100}, Named{"faSymLink", 0x400},
          Named{"faAnyFile", 0x1FF}})
        u.AddConst(c.name, types::Integer(), Value::Int(c.value));

    ClassDecl& rec = u.AddClass("TSearchRec", "TObject");
    rec.factory = [] { return std::make_unique<SearchRec>(); };
    auto field = [&u, &rec](const char* decl, Value (*get)(const SearchRec&)) {
        u.AddProperty(
            rec, decl,
            [get](CallContext& c, Value*, int) { return get(NativeOf<SearchRec>(c.self)); },
            nullptr);
    };
    field("Name: string", [](const SearchRec& r) { return Value::Str(r.current.name); });
    field("Size: Int64", [](const SearchRec& r) { return Value::Int(r.current.size); });
    field("Attr: Integer", [](const SearchRec& r) { return Value::Int(r.current.attr); });
    field("Time: Integer",
          [](const SearchRec& r) { return Value::Int(FileDate(r.current.modified)); });
    field("TimeStamp: TDateTime",
          [](const SearchRec& r) { return Value::Date(r.current.modified); });
    field("ExcludeAttr: Integer", [](const SearchRec& r) { return Value::Int(r.excludeAttr); });
    field("FindHandle: NativeInt", [](const SearchRec& r) { return Value::Int(r.handle); });

    u.AddFunction(
        "function FindFirst(const Path: string; Attr: Integer; var F: TSearchRec): "
        "Integer",
        [](CallContext& c, Value* a, int) { return Value::Int(FindFirst(c, a)); });
    u.AddFunction("function FindNext(var F: TSearchRec): Integer", [](CallContext&, Value* a, int) {
        SearchRec* r = RecordOf(a[0]);
        return Value::Int(r && r->handle ? Advance(*r) : kNoMoreFiles);
    });
    u.AddFunction("procedure FindClose(var F: TSearchRec)", [](CallContext&, Value* a, int) {
        if (SearchRec* r = RecordOf(a[0])) {
            r->pending.clear();
            r->next = 0;
            r->handle = 0;
        }
        return Value();
    });
    u.AddFunction("function FileDateToDateTime(FileDate: Integer): TDateTime", [](CallContext&,
                                                                                  Value* a, int) {
        int64_t d = ArgInt(a, 0);
        TDateTime date, time;
        if (!TryEncodeDate(static_cast<int>((d >> 25) & 0x7F) + 1980,
                           static_cast<int>((d >> 21) & 0xF), static_cast<int>((d >> 16) & 0x1F),
                           date) ||
            !TryEncodeTime(static_cast<int>((d >> 11) & 0x1F), static_cast<int>((d >> 5) & 0x3F),
                           static_cast<int>(d & 0x1F) * 2, 0, time))
            throw EConvertError("Argumento inválido para codificação de data");
        return Value::Date(date + time);
    });
    u.AddFunction("function DateTimeToFileDate(DateTime: TDateTime): Integer",
                  [](CallContext&, Value* a, int) { return Value::Int(FileDate(ArgFloat(a, 0))); });
}

}  // namespace qv::script
