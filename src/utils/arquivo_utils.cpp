/*
 * Provides the file routines of the script library. Paths may use backslashes or slashes.
 * CaminhoSistema turns every backslash into a slash before a path reaches the system, and
 * RetornarCaminhoCompleto resolves a leading "..\" or "../" against the server path named in
 * Launcher.ini. Writes hold an exclusive flock while they truncate and fill the file.
 * StrListSaveToFile encodes text in a named encoding and may add a byte-order mark. UsoExclusivo
 * and TomarUso claim sole use of a file through a lease, or through a lock when the system gives
 * no lease; the in-use test and CopiarArquivo both rely on them. CopiarArquivo writes a temporary
 * file and renames it over the destination.
 */
#include "utils/arquivo_utils.h"

#include <fcntl.h>
#include <glob.h>
#include <ini.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "utils/file_errors.h"
#include "utils/zip_writer.h"

// Handed to posix_spawn so the sound player runs with this process's environment.
extern char** environ;

namespace qv {
namespace fs = std::filesystem;

namespace {

// ':' counts as a delimiter, so a drive prefix splits off: in "C:a.txt" the name is "a.txt".
constexpr std::string_view kDelimitadores = "\\/:";

// Unlike kDelimitadores, leaves out ':', so a real separator can be told apart from a drive colon.
bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

size_t LastDelimiter(std::string_view path) { return path.find_last_of(kDelimitadores); }

// The error_code overload returns false for a missing or unreachable path instead of throwing.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Owns one descriptor and closes it when destroyed. release hands the descriptor over so the
// caller can close it and check the result, as WriteLockedFile and CopiarArquivo do.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes the descriptor held so far before taking the new one.
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// write may take fewer bytes than offered, so the loop repeats on the remainder. For 10 bytes
// where write returns 4, the next call gets the last 6. EINTR is retried, and any other error
// throws with the path.
void WriteAll(int fd, std::string_view bytes, std::string_view path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowInOutError(path, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Sole use of an open file, asked of the system with a write lease: granted only while no other
// open of the file exists (in this process or another, locked or not), and broken when someone
// opens the file while it is held; the opener then waits until the lease is released or the
// system's lease-break time has passed. Released when this object goes; the file descriptor
// must stay open until then.
class UsoExclusivo {
public:
    // Exclusivo means the lease was granted. EmUso means another open of the file exists.
    // SemArrendamento means the system refused the lease for any other reason, and callers then
    // fall back to flock.
    enum class Resultado { Exclusivo, EmUso, SemArrendamento };

    explicit UsoExclusivo(int fd) : fd_(fd) {
        // A broken lease signals its holder, SIGIO by default, whose default action ends the
        // process. The signal is set to SIGURG (ignored by default) before the lease exists,
        // and the owner to none right after, so no break ever reaches the process.
        ::fcntl(fd_, F_SETSIG, SIGURG);
        if (::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0) {
            ::fcntl(fd_, F_SETOWN, 0);
            resultado_ = Resultado::Exclusivo;
        } else if (errno == EAGAIN || errno == EBUSY) {
            resultado_ = Resultado::EmUso;
        } else {
            resultado_ = Resultado::SemArrendamento;
        }
    }
    // Only a lease actually granted is released.
    ~UsoExclusivo() {
        if (resultado_ == Resultado::Exclusivo) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }
    UsoExclusivo(const UsoExclusivo&) = delete;
    UsoExclusivo& operator=(const UsoExclusivo&) = delete;

    Resultado Estado() const { return resultado_; }
    // False once someone has opened the file while the lease was held.
    bool Intacto() const {
        // Without a lease nothing can be watched, so this reports true. A lease broken by another
        // opener no longer reads back as F_WRLCK.
        return resultado_ != Resultado::Exclusivo || ::fcntl(fd_, F_GETLEASE) == F_WRLCK;
    }

private:
    int fd_;
    Resultado resultado_;
};

// Sole use of the file, by lease where the system grants one, else by its advisory lock.
// Raises through `falha` with the reason when another program has the file.
template <class Falha>
std::unique_ptr<UsoExclusivo> TomarUso(int fd, Falha falha) {
    // The lease is tried first. EmUso reports EWOULDBLOCK, the same errno a non-blocking flock
    // gives for a file that is already held.
    auto uso = std::make_unique<UsoExclusivo>(fd);
    switch (uso->Estado()) {
        case UsoExclusivo::Resultado::Exclusivo: return uso;
        case UsoExclusivo::Resultado::EmUso: falha(EWOULDBLOCK);
        case UsoExclusivo::Resultado::SemArrendamento: break;
    }
    // Without a lease, a non-blocking exclusive flock is the fallback; it keeps out only programs
    // that also use flock. The object is still returned, and its Intacto stays true.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) falha(errno);
    return uso;
}

// Replaces the content of the file at path (created when missing) while holding its lock.
void WriteLockedFile(const std::string& path, std::string_view bytes) {
    // O_CREAT without O_TRUNC: the content is left untouched until the lock is held, so a failed
    // lock never empties another holder's file. The mode is reduced by the umask.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) ThrowFCreateError(path, errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) ThrowFCreateError(path, errno);
    if (::ftruncate(fd.get(), 0) != 0) ThrowInOutError(path, errno);
    WriteAll(fd.get(), bytes, path);
    // Closing through release lets a close error be reported; closing also drops the flock.
    if (::close(fd.release()) != 0) ThrowInOutError(path, errno);
}

// ---- encodings of StrListSaveToFile ---------------------------------------------------

enum class Codificacao { Utf8, Utf16LE, Utf16BE, Ascii, Windows1252, Latin1 };

// Names, code page numbers included, are matched without regard to case, so "UTF-8" and "65001"
// both give Utf8 and "utf-16" means little-endian. An unknown name throws EEncodingError.
Codificacao CodificacaoPorNome(std::string_view nome) {
    static const struct {
        const char* nome;
        Codificacao cod;
    } nomes[] = {
        {"utf-8", Codificacao::Utf8},
        {"utf8", Codificacao::Utf8},
        {"65001", Codificacao::Utf8},
        {"utf-16", Codificacao::Utf16LE},
        {"utf-16le", Codificacao::Utf16LE},
        {"unicode", Codificacao::Utf16LE},
        {"1200", Codificacao::Utf16LE},
        {"utf-16be", Codificacao::Utf16BE},
        {"unicodefffe", Codificacao::Utf16BE},
        {"bigendianunicode", Codificacao::Utf16BE},
        {"1201", Codificacao::Utf16BE},
        {"ascii", Codificacao::Ascii},
        {"us-ascii", Codificacao::Ascii},
        {"20127", Codificacao::Ascii},
        {"ansi", Codificacao::Windows1252},
        {"default", Codificacao::Windows1252},
        {"windows-1252", Codificacao::Windows1252},
        {"cp1252", Codificacao::Windows1252},
        {"1252", Codificacao::Windows1252},
        {"iso-8859-1", Codificacao::Latin1},
        {"latin1", Codificacao::Latin1},
        {"28591", Codificacao::Latin1},
    };
    const std::string n = std::string(nome);
    for (const auto& e : nomes)
        if (SameText(n, e.nome)) return e.cod;
    throw EEncodingError("Codificação de texto não reconhecida: \"" + n + "\"");
}

// Little-endian puts the low byte first: unit 0x00E9 gives E9 00, and big-endian gives 00 E9.
void AppendUtf16(std::string& out, char16_t unit, bool big_endian) {
    const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    out.push_back(big_endian ? hi : lo);
    out.push_back(big_endian ? lo : hi);
}

// A code point above U+FFFF becomes a surrogate pair. For U+1F600, cp - 0x10000 = 0xF600, the high
// unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
std::string ToUtf16(std::string_view utf8, bool big_endian) {
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = NextCodePoint(utf8, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUtf16(out, static_cast<char16_t>(0xD800 + (cp >> 10)), big_endian);
            AppendUtf16(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), big_endian);
        } else {
            AppendUtf16(out, static_cast<char16_t>(cp), big_endian);
        }
    }
    return out;
}

std::string Codificar(std::string_view text, Codificacao cod) {
    switch (cod) {
        case Codificacao::Utf8: return std::string(text);
        case Codificacao::Utf16LE: return ToUtf16(text, false);
        case Codificacao::Utf16BE: return ToUtf16(text, true);
        // Each code point at or above 0x80 becomes a single '?', however many UTF-8 bytes it took.
        case Codificacao::Ascii: {
            std::string out;
            size_t pos = 0;
            while (pos < text.size()) {
                char32_t cp = NextCodePoint(text, pos);
                out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
            }
            return out;
        }
        case Codificacao::Windows1252: return Utf8ToCp1252(text, Unmappable::Replace);
        case Codificacao::Latin1: return Utf8ToLatin1(text, Unmappable::Replace);
    }
    return std::string(text);
}

// Only the Unicode encodings get a byte-order mark; the others return an empty prefix.
std::string MarcaOrdemBytes(Codificacao cod) {
    switch (cod) {
        case Codificacao::Utf8: return "\xEF\xBB\xBF";
        case Codificacao::Utf16LE: return "\xFF\xFE";
        case Codificacao::Utf16BE: return "\xFE\xFF";
        default: return {};
    }
}

// ---- Launcher.ini ---------------------------------------------------------------------

struct LeituraIni {
    // Holds the first CaminhoServidor value found, already converted to UTF-8.
    std::string valor;
    bool achou = false;
};

// The ini_parse callback. Section and key match without regard to case, and the first match wins.
// It always returns 1, so parsing goes on after every line.
int LerCaminhoServidor(void* user, const char* section, const char* name, const char* value) {
    auto* leitura = static_cast<LeituraIni*>(user);
    if (!leitura->achou && SameText(section, "QUORVANE") && SameText(name, "CaminhoServidor")) {
        leitura->valor = AnyToUtf8(value);
        leitura->achou = true;
    }
    return 1;
}

// ---- sound ----------------------------------------------------------------------------

bool TemSaidaDeAudio() {
    // Looks for ALSA playback devices; without one there is no sound output to use.
    glob_t g{};
    bool found = ::glob("/dev/snd/pcmC*D*p", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    ::globfree(&g);
    return found;
}

}  // namespace

// True when the system deals in leases for this file, whether the lease was granted or refused
// because the file is in use. The temporary object releases any granted lease at once. A file that
// cannot be opened gives false.
bool ArquivoAceitaArrendamento(std::string_view caminho) {
    FileDescriptor fd(::open(std::string(caminho).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    return UsoExclusivo(fd.get()).Estado() != UsoExclusivo::Resultado::SemArrendamento;
}

// ---- path parts -----------------------------------------------------------------------

std::string ExtrairNomeArquivo(std::string_view path) {
    // "C:\pasta\a.txt" gives "a.txt"; a path without a delimiter comes back whole.
    size_t i = LastDelimiter(path);
    return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

// Keeps the final delimiter: "pasta/a.txt" gives "pasta/", and a bare name gives "".
std::string ExtrairPastaArquivo(std::string_view path) {
    size_t i = LastDelimiter(path);
    return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

// "C:\pasta\a.txt" gives "C:\pasta". "C:\a.txt" gives "C:\" because the character before the last
// "\" is ':'. "/a.txt" gives "/" because i is 0.
std::string ExtrairDiretorioArquivo(std::string_view path) {
    size_t i = LastDelimiter(path);
    if (i == std::string_view::npos) return {};
    // The final "\" goes unless it is the root of a drive, of a share or of the file system.
    if (i > 0 && IsPathDelimiter(path[i]) &&
        kDelimitadores.find(path[i - 1]) == std::string_view::npos)
        return std::string(path.substr(0, i));
    return std::string(path.substr(0, i + 1));
}

// The last delimiter or dot decides. "arq.tar.gz" gives ".gz", while "a.b/c" gives "" because '/'
// comes after the dot.
std::string ExtrairExtensaoArquivo(std::string_view path) {
    size_t i = path.find_last_of(std::string(kDelimitadores) + ".");
    if (i == std::string_view::npos || path[i] != '.') return {};
    return std::string(path.substr(i));
}

// Only backslashes change; a drive colon stays as it is.
std::string CaminhoSistema(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// ---- TQor_ArquivoUtils -----------------------------------------------------------------

TQor_ArquivoUtils::TQor_ArquivoUtils(TAvisoArquivo aviso) : FAviso(std::move(aviso)) {}

// Only the earliest "..\" or "../" is replaced, and the text before it is kept. The replacement is
// the server path cut after its last delimiter. With no ini entry and an executable folder of
// "/opt/qv/bin", "..\dados\x.txt" gives "/opt/qv/dados\x.txt". Paths without such a marker return
// unchanged, and Launcher.ini is not read for them.
std::string TQor_ArquivoUtils::RetornarCaminhoCompleto(std::string_view Caminho) const {
    const std::string ini = ExecutableDir() + "/Launcher.ini";
    const size_t windows = Caminho.find("..\\");
    const size_t barra = Caminho.find("../");
    const size_t pos = std::min(windows, barra);
    if (pos == std::string_view::npos) return std::string(Caminho);

    LeituraIni leitura;
    ini_parse(ini.c_str(), LerCaminhoServidor, &leitura);  // a missing file is no error
    // A server path with no delimiter at all gives an empty prefix, so the marker is simply
    // dropped.
    const std::string servidor = leitura.achou ? leitura.valor : ExecutableDir();
    const size_t corte = servidor.find_last_of("\\/");
    const std::string prefixo = corte == std::string::npos ? "" : servidor.substr(0, corte + 1);

    std::string out(Caminho.substr(0, pos));
    out += prefixo;
    out += Caminho.substr(pos + 3);
    return out;
}

// Opens nothing: it only reports, through FAviso when one was given and otherwise on stderr, what
// would have been opened.
void TQor_ArquivoUtils::AbrirArquivo(std::string_view CaminhoArquivo,
                                     bool SomenteDiretorioArquivo) const {
    const std::string pasta = ExtrairPastaArquivo(CaminhoArquivo);
    const std::string mensagem =
        SomenteDiretorioArquivo
            ? "Abrir pasta ignorado, o servidor não tem área de trabalho: " + pasta
            : "Abrir arquivo ignorado, o servidor não tem área de trabalho: " +
                  ExtrairNomeArquivo(CaminhoArquivo) + " (pasta " + pasta + ")";
    if (FAviso)
        FAviso(mensagem);
    else
        std::cerr << mensagem << '\n';
}

// Only a regular file at the resolved path is removed. A missing file, or a failed unlink, passes
// without notice.
void TQor_ArquivoUtils::DeletarArquivo(std::string_view CaminhoArquivo) const {
    const std::string path = CaminhoSistema(RetornarCaminhoCompleto(CaminhoArquivo));
    if (IsRegularFile(path)) ::unlink(path.c_str());
}

void TQor_ArquivoUtils::GerarArquivo(std::string_view NomeCompleto, std::string_view Texto) const {
    Guard("GerarArquivo", [&] {
        // Unmappable characters are replaced, and a CRLF always follows the text.
        std::string bytes = Utf8ToCp1252(Texto, Unmappable::Replace);
        bytes += "\r\n";
        WriteLockedFile(CaminhoSistema(NomeCompleto), bytes);
    });
}

void TQor_ArquivoUtils::StrListSaveToFile(const std::vector<std::string>& StringList,
                                          std::string_view CaminhoArquivo, bool UsaEncoding,
                                          std::string_view StrEncoding) const {
    // The name is validated before anything else, so an unknown encoding throws even when
    // UsaEncoding is false. Without UsaEncoding the text is Windows-1252 and gets no byte-order
    // mark.
    const Codificacao nomeada = CodificacaoPorNome(StrEncoding);
    const std::string path = CaminhoSistema(RetornarCaminhoCompleto(CaminhoArquivo));
    const Codificacao cod = UsaEncoding ? nomeada : Codificacao::Windows1252;
    std::string text;
    // Every line, the last included, ends in CRLF.
    for (const std::string& line : StringList) {
        text += line;
        text += "\r\n";
    }
    WriteLockedFile(path, (UsaEncoding ? MarcaOrdemBytes(cod) : "") + Codificar(text, cod));
}

// True means another program has the file. A missing file gives false. A file that cannot be
// opened read-write counts as open. A granted lease means no one else has it. Without leases, a
// flock that fails means in use; the lock goes away when fd closes on return.
bool TQor_ArquivoUtils::ValidarArquivoAberto(std::string_view CaminhoArquivo) const {
    const std::string path = CaminhoSistema(CaminhoArquivo);
    if (!IsRegularFile(path)) return false;
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) return true;
    // The temporary's lease is released at the end of this statement, before the value is
    // returned.
    switch (UsoExclusivo(fd.get()).Estado()) {
        case UsoExclusivo::Resultado::Exclusivo: return false;
        case UsoExclusivo::Resultado::EmUso: return true;
        case UsoExclusivo::Resultado::SemArrendamento: break;
    }
    return ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
}

bool TQor_ArquivoUtils::ValidarArquivoExiste(std::string_view NomeCompleto,
                                             bool ApagarArquivoExiste) const {
    return Guard("ValidarArquivoExiste", [&] {
        // Existence is tested on the path as given. The deletion goes through DeletarArquivo,
        // which resolves "..".
        const bool existe = IsRegularFile(CaminhoSistema(NomeCompleto));
        if (existe && ApagarArquivoExiste) DeletarArquivo(NomeCompleto);
        return existe;
    });
}

bool TQor_ArquivoUtils::ValidarDiretorio(std::string_view CaminhoDiretorio) const {
    // A path ending in a delimiter tests itself, and otherwise its parent: "/dados/a.txt" gives
    // "/dados", then "/dados\", which CaminhoSistema makes "/dados/".
    std::string dir = ExtrairDiretorioArquivo(RetornarCaminhoCompleto(CaminhoDiretorio));
    if (dir.empty() || !IsPathDelimiter(dir.back())) dir += '\\';
    std::error_code ec;
    return fs::is_directory(CaminhoSistema(dir), ec);
}

void TQor_ArquivoUtils::ReproduzirArquivoSom(std::string_view CaminhoSom) const {
    const std::string path = CaminhoSistema(CaminhoSom);
    // Returns silently when the file is missing, no playback device exists or the player cannot be
    // executed.
    if (!IsRegularFile(path) || !TemSaidaDeAudio()) return;
    static const char* const kPlayer = "/usr/bin/aplay";
    if (::access(kPlayer, X_OK) != 0) return;
    // The path goes to the player as one argument: no shell ever sees it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null, so the player cannot read the service's input or
    // write into its console or log.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // "--" ends the options, so a path starting with '-' is still taken as the file.
    std::string arg0 = "aplay", quiet = "-q", end = "--", file = path;
    char* argv[] = {arg0.data(), quiet.data(), end.data(), file.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, kPlayer, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return;
    // A detached thread waits for the player so it leaves no zombie; EINTR repeats the wait.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

void TQor_ArquivoUtils::CompactarArquivos(
    std::string_view NomeArquivoZip, const std::vector<std::string>& ListaCaminhoArquivos) const {
    // Entries are named by file name only, with their folders dropped.
    ZipWriter zip(CaminhoSistema(NomeArquivoZip));
    try {
        for (const std::string& linha : ListaCaminhoArquivos)
            zip.AddFile(CaminhoSistema(linha), ExtrairNomeArquivo(linha));
    } catch (...) {
        // On failure the archive is still closed, any error from that close is swallowed, and the
        // first exception goes on.
        try {
            zip.Close();
        } catch (...) {}
        throw;
    }
    zip.Close();
}

// The copy goes to a temporary file in the destination folder, and rename then puts it in place.
void TQor_ArquivoUtils::CopiarArquivo(std::string_view ArquivoOrigem,
                                      std::string_view ArquivoDestino) const {
    const std::string origem = CaminhoSistema(ArquivoOrigem);
    const std::string destino = CaminhoSistema(ArquivoDestino);

    FileDescriptor in(::open(origem.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) ThrowFOpenError(origem, errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) ThrowFOpenError(origem, errno);
    // A directory is refused as the source.
    if (S_ISDIR(st.st_mode)) ThrowFOpenError(origem, EISDIR);

    // Both files are opened before either is held: opening a file this process holds a lease
    // on would wait for that very lease.
    FileDescriptor atual(::open(destino.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st_atual {};
    // A destination that cannot be opened for reading is handled as one that does not exist.
    const bool destino_existe = atual.get() >= 0 && ::fstat(atual.get(), &st_atual) == 0;
    if (destino_existe && S_ISDIR(st_atual.st_mode)) ThrowFCreateError(destino, EISDIR);
    // Onto itself: the destination is held, by this very copy.
    if (destino_existe && st_atual.st_dev == st.st_dev && st_atual.st_ino == st.st_ino)
        ThrowFCreateError(destino, EWOULDBLOCK);
    const auto uso_origem = TomarUso(in.get(), [&](int erro) { ThrowFOpenError(origem, erro); });
    // A destination someone else has open cannot be replaced; hold it ourselves meanwhile.
    std::unique_ptr<UsoExclusivo> uso_destino;
    if (destino_existe)
        uso_destino = TomarUso(atual.get(), [&](int erro) { ThrowFCreateError(destino, erro); });

    const fs::path dest_path(destino);
    const fs::path pasta = dest_path.has_parent_path() ? dest_path.parent_path() : fs::path(".");
    // The pid and a counter shared by all threads make names unique across processes and threads.
    // EEXIST tries again with the next number, at most 102 tries in all; any other error throws at
    // once.
    static std::atomic<unsigned> contador{0};
    std::string temp;
    FileDescriptor out;
    for (int tentativa = 0; out.get() < 0; ++tentativa) {
        temp = (pasta / ("." + dest_path.filename().string() + "." + std::to_string(::getpid()) +
                         "." + std::to_string(contador++) + ".tmp"))
                   .string();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out.reset(fd);
            break;
        }
        if (errno != EEXIST || tentativa > 100) ThrowFCreateError(destino, errno);
    }

    auto falhar = [&](int err, bool criar) {
        ::unlink(temp.c_str());
        if (criar) ThrowFCreateError(destino, err);
        ThrowInOutError(destino, err);
    };
    ::flock(out.get(), LOCK_EX | LOCK_NB);
    // An existing destination's permission bits carry over; a new one keeps 0666 reduced by the
    // umask.
    if (destino_existe) ::fchmod(out.get(), st_atual.st_mode & 07777);

    std::string buffer(1 << 20, '\0');
    for (;;) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::unlink(temp.c_str());
            ThrowInOutError(origem, err);
        }
        if (n == 0) break;
        try {
            WriteAll(out.get(), std::string_view(buffer.data(), static_cast<size_t>(n)), destino);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    // The close result is checked before the file is renamed into place.
    if (::close(out.release()) != 0) falhar(errno, false);
    // Opened by someone while we copied: what we read may be half of what is being written.
    if (!uso_origem->Intacto()) {
        ::unlink(temp.c_str());
        ThrowFOpenError(origem, EWOULDBLOCK);
    }
    if (uso_destino && !uso_destino->Intacto()) falhar(EWOULDBLOCK, true);
    // The rename replaces the destination in one step, since both files share its folder. On
    // failure the temporary file is removed.
    if (::rename(temp.c_str(), destino.c_str()) != 0) falhar(errno, true);
}

}  // namespace qv
