// The file and folder routines of the platform's SysUtils unit. Scripts write Windows paths:
// "\" and "/" both separate folders and ":" ends a drive, and every "\" becomes "/" before a
// path reaches the file system, as in the ERP's file routines. The path routines work on the
// text only and keep the delimiters the script wrote.
//
// A run under a step limit (the fuzzer's) never changes the file system: the routines that
// would create, rename or delete report failure instead.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "script/exec.h"
#include "script/library.h"

namespace qv::script {

namespace {

namespace fs = std::filesystem;

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }
bool IsPathOrDrive(char c) { return IsPathDelimiter(c) || c == ':'; }

std::string SystemPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Index of the last path or drive delimiter (or dot, when asked), npos when none.
size_t LastDelimiter(const std::string& s, bool dot) {
    for (size_t i = s.size(); i-- > 0;)
        if (IsPathOrDrive(s[i]) || (dot && s[i] == '.')) return i;
    return std::string::npos;
}

std::string FileName(const std::string& s) {
    size_t i = LastDelimiter(s, false);
    return i == std::string::npos ? s : s.substr(i + 1);
}

std::string FilePath(const std::string& s) {
    size_t i = LastDelimiter(s, false);
    return i == std::string::npos ? "" : s.substr(0, i + 1);
}

// The folder without its final delimiter, unless that delimiter follows a drive or another
// delimiter ("C:\" and "\\" keep theirs).
std::string FileDir(const std::string& s) {
    size_t i = LastDelimiter(s, false);
    if (i == std::string::npos) return "";
    if (i > 0 && IsPathDelimiter(s[i]) && !IsPathOrDrive(s[i - 1])) return s.substr(0, i);
    return s.substr(0, i + 1);
}

std::string FileExt(const std::string& s) {
    size_t i = LastDelimiter(s, true);
    return i != std::string::npos && s[i] == '.' ? s.substr(i) : "";
}

std::string ChangeExt(const std::string& s, const std::string& ext) {
    size_t i = LastDelimiter(s, true);
    if (i == std::string::npos || s[i] != '.') return s + ext;
    return s.substr(0, i) + ext;
}

// "C:" of "C:\dados", "\\servidor\pasta" of a network path, empty otherwise.
std::string FileDrive(const std::string& s) {
    if (s.size() >= 2 && s[1] == ':') return s.substr(0, 2);
    if (s.size() >= 2 && IsPathDelimiter(s[0]) && IsPathDelimiter(s[1])) {
        int seen = 0;
        size_t i = 2;
        for (; i < s.size(); ++i)
            if (IsPathDelimiter(s[i]) && ++seen == 2) break;
        return s.substr(0, i);
    }
    return "";
}

// A delimiter added in the style the path already uses ("/" when its last one is "/").
std::string WithTrailingDelimiter(const std::string& s) {
    if (!s.empty() && IsPathDelimiter(s.back())) return s;
    size_t last = s.find_last_of("\\/");
    return s + (last != std::string::npos && s[last] == '/' ? "/" : "\\");
}

std::string WithoutTrailingDelimiter(const std::string& s) {
    if (!s.empty() && IsPathDelimiter(s.back())) return s.substr(0, s.size() - 1);
    return s;
}

bool Sandboxed(CallContext& c) { return c.exec.stepLimited; }

bool IsFile(const std::string& name) {
    std::error_code ec;
    auto st = fs::status(SystemPath(name), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool IsDirectory(const std::string& name) {
    std::error_code ec;
    return !name.empty() && fs::is_directory(SystemPath(name), ec);
}

std::string CurrentDir() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

}  // namespace

void RegisterFileRoutines(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };
    auto text = [&u](const char* decl, std::string (*f)(const std::string&)) {
        u.AddFunction(decl,
                      [f](CallContext&, Value* a, int) { return Value::Str(f(ArgStr(a, 0))); });
    };

    // ---- the text of paths
    text("function ExtractFileName(const FileName: string): string", FileName);
    text("function ExtractFilePath(const FileName: string): string", FilePath);
    text("function ExtractFileDir(const FileName: string): string", FileDir);
    text("function ExtractFileExt(const FileName: string): string", FileExt);
    text("function ExtractFileDrive(const FileName: string): string", FileDrive);
    text("function IncludeTrailingPathDelimiter(const S: string): string", WithTrailingDelimiter);
    text("function IncludeTrailingBackslash(const S: string): string", WithTrailingDelimiter);
    text("function ExcludeTrailingPathDelimiter(const S: string): string",
         WithoutTrailingDelimiter);
    text("function ExcludeTrailingBackslash(const S: string): string", WithoutTrailingDelimiter);
    fn("function ChangeFileExt(const FileName, Extension: string): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(ChangeExt(ArgStr(a, 0), ArgStr(a, 1)));
       });
    fn("function ExpandFileName(const FileName: string): string", [](CallContext&, Value* a, int) {
        fs::path p(SystemPath(ArgStr(a, 0)));
        if (p.is_relative()) p = fs::path(CurrentDir()) / p;
        return Value::Str(p.lexically_normal().string());
    });
    fn("function GetCurrentDir: string",
       [](CallContext&, Value*, int) { return Value::Str(CurrentDir()); });

    // ---- the file system
    fn("function FileExists(const FileName: string): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(IsFile(ArgStr(a, 0))); });
    fn("function DirectoryExists(const Directory: string): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(IsDirectory(ArgStr(a, 0))); });
    fn("function ForceDirectories(Dir: string): Boolean", [](CallContext& c, Value* a, int) {
        std::string dir = WithoutTrailingDelimiter(ArgStr(a, 0));
        if (dir.empty()) throw EInOutError("Não foi possível criar o diretório");
        if (Sandboxed(c)) return Value::Bool(false);
        std::error_code ec;
        fs::create_directories(SystemPath(dir), ec);
        return Value::Bool(IsDirectory(dir));
    });
    fn("function CreateDir(const Dir: string): Boolean", [](CallContext& c, Value* a, int) {
        if (Sandboxed(c)) return Value::Bool(false);
        std::error_code ec;
        return Value::Bool(fs::create_directory(SystemPath(ArgStr(a, 0)), ec) && !ec);
    });
    fn("function RemoveDir(const Dir: string): Boolean", [](CallContext& c, Value* a, int) {
        std::string dir = ArgStr(a, 0);
        if (Sandboxed(c) || !IsDirectory(dir)) return Value::Bool(false);
        return Value::Bool(::rmdir(SystemPath(dir).c_str()) == 0);
    });
    fn("function DeleteFile(const FileName: string): Boolean", [](CallContext& c, Value* a, int) {
        std::string name = ArgStr(a, 0);
        if (Sandboxed(c) || !IsFile(name)) return Value::Bool(false);
        return Value::Bool(::unlink(SystemPath(name).c_str()) == 0);
    });
    // As on the ERP's machines, a rename never replaces an existing file.
    fn("function RenameFile(const OldName, NewName: string): Boolean",
       [](CallContext& c, Value* a, int) {
           std::string from = SystemPath(ArgStr(a, 0)), to = SystemPath(ArgStr(a, 1));
           std::error_code ec;
           if (Sandboxed(c) || fs::exists(fs::symlink_status(to, ec)) ||
               !fs::exists(fs::symlink_status(from, ec)))
               return Value::Bool(false);
           fs::rename(from, to, ec);
           return Value::Bool(!ec);
       });
}

}  // namespace qv::script
