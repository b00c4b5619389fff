#pragma once
// The service's own settings: `quorvaneservice.ini` beside the executable (or the file named by
// the environment variable QUORVANE_INI, for installations that keep configuration under /etc).
// The file is optional and every setting has a default, so a site that never writes one runs
// as before. Sections and keys are case-insensitive; values are taken as written, trimmed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/exception.h"

namespace qv {

QV_DECLARE_EXCEPTION(EConfiguracaoServico, Exception);

class TConfiguracaoServico {
public:
    // Reads `caminho`. A missing file gives every default; a line the reader cannot parse is an
    // EConfiguracaoServico naming the file and the line.
    static TConfiguracaoServico Ler(const std::string& caminho);

    // The settings of this process, read by the first call. Programs call it once before they
    // start threads; afterwards it is read-only. Recarregar() reads the file again (tests, and
    // programs that move the executable's folder before they start).
    static std::shared_ptr<const TConfiguracaoServico> Atual();
    static void Recarregar();
    // Where Atual() reads from.
    static std::string CaminhoPadrao();

    bool Tem(std::string_view secao, std::string_view chave) const;
    std::string Texto(std::string_view secao, std::string_view chave,
                      std::string_view padrao = {}) const;
    // A value that is not a whole number is an EConfiguracaoServico naming section and key.
    int64_t Inteiro(std::string_view secao, std::string_view chave, int64_t padrao) const;
    // 1/0, sim/não (nao), true/false, yes/no, on/off; anything else is an EConfiguracaoServico.
    bool Logico(std::string_view secao, std::string_view chave, bool padrao) const;

    const std::string& Arquivo() const { return arquivo_; }

private:
    static std::string Chave(std::string_view secao, std::string_view chave);
    const std::string* Valor(std::string_view secao, std::string_view chave) const;

    std::string arquivo_;
    std::map<std::string, std::string> valores_;  // "secao\nchave" in lower case -> value
};

}  // namespace qv
