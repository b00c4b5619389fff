#pragma once
// The service's log: every record goes to standard output and, when a log file is
// configured, is appended to that file (UTF-8, CR LF after each record). Records are
//   <sender class, 16 wide>: <thread, 4 wide> | dd/mm/yyyy | hh:nn:ss | Info | message
// Escrever may be called from any thread; records never interleave.
//
// A log file that stops taking records (its folder removed, the disk full, the file size
// limit reached) never stops the service: the records still reach standard output, where one
// notice says so, and the file is tried again with every record; a second notice, in both,
// says when it takes records again.
#include <sys/types.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "service/generic_object.h"

namespace qv {

class TGenericThread;

enum class TTipoLog { Info = 0, Erro = 1 };
const char* TipoLogNome(TTipoLog tipo);

class TLog : public TGenericObject {
public:
    // The name is taken relative to the executable's folder; empty logs to stdout only.
    explicit TLog(const std::string& arquivo_log, FILE* saida = stdout);
    const char* ClassName() const override { return "TLog"; }

    // A thread sender prints its own thread id; any other sender the writing thread's.
    void Escrever(const TGenericThread& sender, TTipoLog tipo, std::string_view mensagem,
                  bool gravar_arquivo = true);
    void Escrever(const TGenericObject& sender, TTipoLog tipo, std::string_view mensagem,
                  bool gravar_arquivo = true);

    // Full path of the log file; empty when logging to standard output only.
    std::string ArquivoLog() const;

    // One record, without the line break.
    static std::string Registro(std::string_view classe, pid_t thread, TTipoLog tipo,
                                std::string_view mensagem);

    static constexpr uintmax_t kLimiteRotacao = 50ull * 1024 * 1024;

private:
    void GerenciarArquivoLog();
    void Gravar(std::string_view classe, pid_t thread, TTipoLog tipo, std::string_view mensagem,
                bool gravar_arquivo);

    std::string FArquivoLog;
    FILE* FSaida;
    bool FArquivoFalhando = false;  // the last append failed; the notice has been given
    mutable std::mutex FMutex;
};

}  // namespace qv
