/*
 * Formats log records and writes each one to the output stream and, when a file is configured,
 * appends it to the log file, all under one mutex. The constructor resolves the file name against
 * the executable's folder, drops the file when it cannot be opened, and moves an oversized file
 * aside to a .bak copy. Gravar tracks append failures in FArquivoFalhando, so each outage and each
 * recovery is announced once.
 */
#include "service/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "service/thread_generic.h"

namespace qv {
namespace {

// Pads but never truncates: a class name longer than 16 characters widens its record.
std::string PadRight(std::string_view text, size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

[[noreturn]] void ErroES(int code) {
    throw EInOutError("Erro de E/S " + std::to_string(code) + ": " + std::strerror(code));
}

// Opens, writes and closes the file for each record, so a removed or replaced file is picked up by
// the next record. errno is saved after the write, so a failing fclose cannot mask the write's own
// error code.
void Anexar(const std::string& caminho, const std::string& registro) {
    FILE* f = std::fopen(caminho.c_str(), "ab");
    if (!f) ErroES(errno);
    const std::string linha = registro + "\r\n";
    const bool escrito =
        std::fwrite(linha.data(), 1, linha.size(), f) == linha.size() && std::fflush(f) == 0;
    const int erro = errno;
    if (std::fclose(f) != 0 || !escrito) ErroES(escrito ? errno : erro);
}

}  // namespace

const char* TipoLogNome(TTipoLog tipo) { return tipo == TTipoLog::Erro ? "Erro" : "Info"; }

TLog::TLog(const std::string& arquivo_log, FILE* saida) : FArquivoLog(arquivo_log), FSaida(saida) {
    GerenciarArquivoLog();
}

std::string TLog::ArquivoLog() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FArquivoLog;
}

std::string TLog::Registro(std::string_view classe, pid_t thread, TTipoLog tipo,
                           std::string_view mensagem) {
    // One timestamp feeds both the date and the time, so the two cannot straddle midnight.
    const TDateTime agora = Now();
    std::string r = PadRight(classe, 16);
    r += ": ";
    r += PadRight(std::to_string(thread), 4);
    r += " | ";
    r += DateToStr(agora);
    r += " | ";
    r += TimeToStr(agora);
    r += " | ";
    r += TipoLogNome(tipo);
    r += " | ";
    r += mensagem;
    return r;
}

void TLog::Escrever(const TGenericThread& sender, TTipoLog tipo, std::string_view mensagem,
                    bool gravar_arquivo) {
    Gravar(sender.ClassName(), sender.ThreadID(), tipo, mensagem, gravar_arquivo);
}

void TLog::Escrever(const TGenericObject& sender, TTipoLog tipo, std::string_view mensagem,
                    bool gravar_arquivo) {
    Gravar(sender.ClassName(), gettid(), tipo, mensagem, gravar_arquivo);
}

void TLog::Gravar(std::string_view classe, pid_t thread, TTipoLog tipo, std::string_view mensagem,
                  bool gravar_arquivo) {
    // Held for the whole record, file append included, so records from different threads never
    // interleave. The notices below must not call Escrever, which would lock this non-recursive
    // mutex again.
    std::lock_guard<std::mutex> lock(FMutex);
    const std::string registro = Registro(classe, thread, tipo, mensagem);
    std::fwrite(registro.data(), 1, registro.size(), FSaida);
    std::fputc('\n', FSaida);
    std::fflush(FSaida);
    if (!gravar_arquivo || FArquivoLog.empty()) return;
    // Writes to standard output only; the recovery notice is appended to the file by the code that
    // calls this.
    auto aviso = [&](TTipoLog nivel, const std::string& texto) {
        const std::string r = Registro(ClassName(), gettid(), nivel, texto);
        std::fwrite(r.data(), 1, r.size(), FSaida);
        std::fputc('\n', FSaida);
        std::fflush(FSaida);
        return r;
    };
    try {
        Anexar(FArquivoLog, registro);
    } catch (const EInOutError& e) {
        // Announces only the first failure of a streak; later failures stay silent.
        if (!FArquivoFalhando)
            aviso(TTipoLog::Erro, "Não foi possível gravar no arquivo de log \"" + FArquivoLog +
                                      "\": " + e.what() +
                                      ". Os registros seguem apenas na saída padrão até que o "
                                      "arquivo volte a aceitar gravação.");
        FArquivoFalhando = true;
        return;
    }
    if (!FArquivoFalhando) return;
    FArquivoFalhando = false;
    // After a recovery the notice goes to both outputs. If this append fails, the flag stays
    // cleared, so the next record's failure is announced again.
    try {
        Anexar(FArquivoLog, aviso(TTipoLog::Info, "O arquivo de log voltou a ser gravado."));
    } catch (const EInOutError&) {
        // Taken by the next record's attempt.
    }
}

// Called from the constructor. It calls Escrever, which locks FMutex, so it must never run while
// that mutex is held.
void TLog::GerenciarArquivoLog() {
    if (FArquivoLog.empty()) return;
    const std::string nome = FArquivoLog;
    FArquivoLog = ExecutableDir() + "/" + nome;

    // The name is always relative to the executable's folder; an absolute one is refused
    // like any other unusable path.
    int fd = nome.front() == '/' ? -1 : ::open(FArquivoLog.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
        const std::string caminho = FArquivoLog;
        // Cleared before logging, so the refusal itself reaches standard output only;
        // gravar_arquivo is false as well.
        FArquivoLog.clear();
        Escrever(*this, TTipoLog::Info,
                 "O arquivo de log configurado não tem permissão de escrita ou possui um "
                 "caminho inválido\r\nArquivo: " +
                     caminho,
                 false);
        return;
    }
    ::close(fd);

    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(FArquivoLog, ec);
    // A size that cannot be read leaves the file where it is.
    if (ec) return;
    const double megabytes = static_cast<double>(bytes) / 1024 / 1024;
    // Example: 52,428,800 bytes gives exactly 50 and the file is kept, while 52,428,801 bytes is
    // just over and the file is rotated.
    if (megabytes <= 50) return;
    // Written with gravar_arquivo true, so this notice becomes the last record of the old file,
    // which then turns into the .bak copy; the next record creates a fresh file.
    Escrever(*this, TTipoLog::Info,
             "O arquivo de log atingiu o tamanho de " +
                 std::to_string(static_cast<long long>(std::llround(megabytes))) +
                 "mb e será limpado",
             true);
    const std::string backup = FArquivoLog + ".bak";
    // Any earlier backup is replaced, keeping one generation. Errors of remove and rename are
    // ignored; if the rename fails, logging continues in the oversized file.
    std::filesystem::remove(backup, ec);
    std::filesystem::rename(FArquivoLog, backup, ec);
}

}  // namespace qv
