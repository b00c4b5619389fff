#include "utils/configuracao_servico.h"

#include <ini.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

namespace qv {
namespace {

int GuardarValor(void* user, const char* secao, const char* chave, const char* valor) {
    auto* valores = static_cast<std::map<std::string, std::string>*>(user);
    (*valores)[LowerCase(secao) + "\n" + LowerCase(chave)] = Trim(valor);
    return 1;
}

std::mutex& TravaAtual() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const TConfiguracaoServico>& Corrente() {
    static std::shared_ptr<const TConfiguracaoServico> atual;
    return atual;
}

}  // namespace

TConfiguracaoServico TConfiguracaoServico::Ler(const std::string& caminho) {
    TConfiguracaoServico c;
    c.arquivo_ = caminho;
    FILE* f = std::fopen(caminho.c_str(), "r");
    if (!f) {
        if (errno == ENOENT) return c;
        throw EConfiguracaoServico("Não foi possível ler o arquivo de configuração \"" + caminho +
                                   "\"");
    }
    int linha = ini_parse_file(f, GuardarValor, &c.valores_);
    std::fclose(f);
    if (linha != 0)
        throw EConfiguracaoServico("Arquivo de configuração \"" + caminho +
                                   "\" inválido na linha " + std::to_string(linha));
    return c;
}

std::string TConfiguracaoServico::CaminhoPadrao() {
    const char* env = std::getenv("QUORVANE_INI");
    if (env && *env) return env;
    return ExecutableDir() + "/quorvaneservice.ini";
}

std::shared_ptr<const TConfiguracaoServico> TConfiguracaoServico::Atual() {
    std::lock_guard<std::mutex> g(TravaAtual());
    auto& atual = Corrente();
    if (!atual) atual = std::make_shared<const TConfiguracaoServico>(Ler(CaminhoPadrao()));
    return atual;
}

void TConfiguracaoServico::Recarregar() {
    auto nova = std::make_shared<const TConfiguracaoServico>(Ler(CaminhoPadrao()));
    std::lock_guard<std::mutex> g(TravaAtual());
    Corrente() = std::move(nova);
}

std::string TConfiguracaoServico::Chave(std::string_view secao, std::string_view chave) {
    return LowerCase(secao) + "\n" + LowerCase(chave);
}

const std::string* TConfiguracaoServico::Valor(std::string_view secao,
                                               std::string_view chave) const {
    auto it = valores_.find(Chave(secao, chave));
    return it == valores_.end() ? nullptr : &it->second;
}

bool TConfiguracaoServico::Tem(std::string_view secao, std::string_view chave) const {
    return Valor(secao, chave) != nullptr;
}

std::string TConfiguracaoServico::Texto(std::string_view secao, std::string_view chave,
                                        std::string_view padrao) const {
    const std::string* v = Valor(secao, chave);
    return v ? *v : std::string(padrao);
}

int64_t TConfiguracaoServico::Inteiro(std::string_view secao, std::string_view chave,
                                      int64_t padrao) const {
    const std::string* v = Valor(secao, chave);
    if (!v || v->empty()) return padrao;
    errno = 0;
    char* fim = nullptr;
    long long n = std::strtoll(v->c_str(), &fim, 10);
    if (errno != 0 || fim == v->c_str() || *fim != '\0')
        throw EConfiguracaoServico("Configuração [" + std::string(secao) + "] " +
                                   std::string(chave) + " = \"" + *v +
                                   "\" não é um número inteiro (" + arquivo_ + ")");
    return n;
}

bool TConfiguracaoServico::Logico(std::string_view secao, std::string_view chave,
                                  bool padrao) const {
    const std::string* v = Valor(secao, chave);
    if (!v || v->empty()) return padrao;
    std::string s = LowerCase(*v);
    if (s == "1" || s == "sim" || s == "true" || s == "yes" || s == "on") return true;
    if (s == "0" || s == "não" || s == "nao" || s == "false" || s == "no" || s == "off")
        return false;
    throw EConfiguracaoServico("Configuração [" + std::string(secao) + "] " + std::string(chave) +
                               " = \"" + *v + "\" não é sim ou não (" + arquivo_ + ")");
}

}  // namespace qv
