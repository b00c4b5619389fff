#include "service/configuracao_execucao.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qv {
namespace {

constexpr const char* kSecao = "Servico";

int Faixa(int64_t valor, int minimo) {
    return static_cast<int>(std::clamp<int64_t>(valor, minimo, INT_MAX));
}

bool IgualSemCaixa(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

TConfiguracaoExecucao::TConfiguracaoExecucao(std::shared_ptr<const TConfiguracaoServico> arquivo)
    : FArquivo(std::move(arquivo)) {
    FInstancia = FArquivo->Texto(kSecao, "Instancia");
    if (FInstancia.empty()) FInstancia = InstanciaPadrao();
    FRetencaoHistoricoDias = Faixa(FArquivo->Inteiro(kSecao, "RetencaoHistoricoDias", 90), 0);
    FPrazoParadaSegundos = Faixa(FArquivo->Inteiro(kSecao, "PrazoParadaSegundos", 0), 0);
    FInstanciaInativaSegundos = Faixa(FArquivo->Inteiro(kSecao, "InstanciaInativaSegundos", 60), 3);
}

int TConfiguracaoExecucao::TempoMaximoSegundos(const std::string& codigo) const {
    if (codigo.empty()) return 0;
    return Faixa(FArquivo->Inteiro("TempoMaximo", codigo, 0), 0);
}

std::string TConfiguracaoExecucao::InstanciaPadrao() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::strcpy(host, "localhost");
    return std::string(host) + ":" + std::to_string(getpid());
}

std::string SenhaBanco(const std::string& informada) {
    if (!informada.empty()) return informada;
    if (const char* ambiente = std::getenv("QUORVANE_PASSDB"); ambiente && *ambiente)
        return ambiente;
    return TConfiguracaoServico::Atual()->Texto(kSecao, "SenhaBanco");
}

std::string AvisoSenhaExposta() {
    const std::shared_ptr<const TConfiguracaoServico> arquivo = TConfiguracaoServico::Atual();
    if (arquivo->Texto(kSecao, "SenhaBanco").empty()) return {};
    struct stat info {};
    if (stat(arquivo->Arquivo().c_str(), &info) != 0 || !(info.st_mode & S_IROTH)) return {};
    return "Atenção: o arquivo de configuração " + arquivo->Arquivo() +
           " guarda a senha do banco de dados (SenhaBanco) e pode ser lido por qualquer usuário "
           "desta máquina; deixe-o legível só para o usuário do serviço e seu grupo: chmod 0640 " +
           arquivo->Arquivo();
}

void OcultarSenhaNaLinhaDeComando(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (!IgualSemCaixa(argv[i], "-passdb")) continue;
        // Written in place: the process list reads this very memory. The length stays visible.
        for (char* c = argv[i + 1]; *c; ++c) *c = 'x';
    }
}

}  // namespace qv
