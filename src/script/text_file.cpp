#include "script/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "script/library.h"

namespace qv::script {

namespace {

// The platform's number for a failed open, rename or delete.
int ErrnoCode(int err, const std::string& path) {
    switch (err) {
        case ENOENT: {
            // a missing folder on the way is "path not found", as on the ERP's machines
            std::error_code ec;
            std::filesystem::path parent = std::filesystem::path(path).parent_path();
            if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return 3;
            return 2;
        }
        case ENOTDIR:
        case ENAMETOOLONG: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case ENOSPC: return 101;
        default: return 5;  // EACCES, EPERM, EISDIR, EROFS, EBUSY...
    }
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string IoErrorMessage(int code) {
    switch (code) {
        case 2: return "Arquivo não encontrado";
        case 3: return "Caminho não encontrado";
        case 4: return "Arquivos abertos demais";
        case 5: return "Acesso negado";
        case 100: return "Leitura além do fim do arquivo";
        case 101: return "Disco cheio";
        case 102: return "Arquivo não atribuído";
        case 103: return "Arquivo não aberto";
        case 104: return "Arquivo não aberto para entrada";
        case 105: return "Arquivo não aberto para saída";
        case 106: return "Entrada inválida";
        case 183: return "Não é possível criar um arquivo já existente";
        default: return "Erro de E/S " + std::to_string(code);
    }
}

bool IsTextFileType(const Type* t) {
    return t && t->k == TK::Class && t->cls && t->cls->name == "TextFile";
}

bool CursorAtEof(InputCursor& in) {
    if (!in.Open()) return true;
    return in.pos >= in.line.size() && !in.ended;
}

bool CursorAtEoln(InputCursor& in) { return !in.Open() || in.pos >= in.line.size(); }

bool CursorSeekEof(InputCursor& in) {
    for (;;) {
        if (!in.Open()) return true;
        while (in.pos < in.line.size() && Blank(in.line[in.pos])) ++in.pos;
        if (in.pos < in.line.size()) return false;
        in.open = false;  // a blank line or the rest of one: on to the next
    }
}

bool CursorSeekEoln(InputCursor& in) {
    if (!in.Open()) return true;
    while (in.pos < in.line.size() && Blank(in.line[in.pos])) ++in.pos;
    return in.pos >= in.line.size();
}

TextFileData::~TextFileData() { Close(); }

void TextFileData::Assign(const std::string& name) {
    Close();  // a file still open is closed first, so nothing written to it is lost
    name_ = SystemPath(name);
}

int TextFileData::OpenFor(Mode mode, const char* fopenMode) {
    Close();
    if (name_.empty()) return 102;
    errno = 0;
    FILE* f = std::fopen(name_.c_str(), fopenMode);
    if (!f) return ErrnoCode(errno, name_);
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return 5;
    }
    file_ = f;
    mode_ = mode;
    cursor = InputCursor{};
    utf8_ = false;
    if (mode == Mode::Input) {
        unsigned char bom[3];
        size_t n = std::fread(bom, 1, 3, f);
        if (n == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)
            utf8_ = true;
        else
            std::rewind(f);
        cursor.source = [this](std::string& line) { return ReadLine(line); };
    }
    return 0;
}

int TextFileData::Reset() { return OpenFor(Mode::Input, "rb"); }
int TextFileData::Rewrite() { return OpenFor(Mode::Output, "wb"); }

int TextFileData::Append() {
    // "r+b" so that a missing file fails (Append does not create one) and writing starts at
    // its end
    if (int code = OpenFor(Mode::Output, "r+b")) return code;
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        Close();
        return 5;
    }
    return 0;
}

int TextFileData::Close() {
    if (mode_ == Mode::Closed) return 103;
    int code = 0;
    if (std::fclose(file_) != 0 && mode_ == Mode::Output) code = 101;
    file_ = nullptr;
    mode_ = Mode::Closed;
    cursor = InputCursor{};
    return code;
}

int TextFileData::Flush() {
    if (mode_ == Mode::Closed) return 103;
    if (mode_ != Mode::Output) return 105;
    return std::fflush(file_) == 0 ? 0 : 101;
}

int TextFileData::Erase() {
    if (name_.empty()) return 102;
    if (mode_ != Mode::Closed) return 5;  // an open file is not deleted under the program
    std::error_code ec;
    if (std::filesystem::is_directory(name_, ec)) return 5;
    if (std::remove(name_.c_str()) != 0) return ErrnoCode(errno, name_);
    return 0;
}

int TextFileData::Rename(const std::string& newName) {
    if (name_.empty()) return 102;
    if (mode_ != Mode::Closed) return 5;
    std::string target = SystemPath(newName);
    std::error_code ec;
    // the ERP's machines never replace an existing file by a rename
    if (std::filesystem::exists(target, ec)) return 183;
    if (std::rename(name_.c_str(), target.c_str()) != 0) return ErrnoCode(errno, name_);
    name_ = target;
    return 0;
}

int TextFileData::Write(const std::string& text, bool newline) {
    if (mode_ == Mode::Closed) return 103;
    if (mode_ != Mode::Output) return 105;
    std::string bytes = Utf8ToCp1252(text, Unmappable::Replace);
    if (newline) bytes += "\r\n";
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return 101;
    return 0;
}

int TextFileData::CheckInput() const {
    if (mode_ == Mode::Closed) return 103;
    return mode_ == Mode::Input ? 0 : 104;
}

bool TextFileData::ReadLine(std::string& line) {
    std::string bytes;
    int ch;
    bool any = false;
    cursor.ended = false;
    // the file belongs to one run on one thread: no locking per character
    while ((ch = getc_unlocked(file_)) != EOF) {
        any = true;
        if (ch == '\n') {
            cursor.ended = true;
            break;
        }
        if (ch == '\r') {
            int next = getc_unlocked(file_);
            if (next != '\n' && next != EOF) std::ungetc(next, file_);
            cursor.ended = true;
            break;
        }
        bytes += static_cast<char>(ch);
    }
    if (!any) return false;
    line = utf8_ ? bytes : Cp1252ToUtf8(bytes);
    return true;
}

}  // namespace qv::script

namespace qv::script {

void RegisterTextFiles(Unit& u) {
    // no parent: a file variable is not an object scripts create or free
    ClassDecl& cls = u.AddClass("TextFile", "");
    cls.factory = [] { return std::make_unique<TextFileData>(); };
    u.AddType("Text", cls.type);
}

}  // namespace qv::script
