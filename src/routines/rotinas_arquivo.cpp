#include "routines/rotinas_arquivo.h"

#include "script/string_list.h"
#include "scripthost/classes_padrao.h"
#include "utils/arquivo_utils.h"
#include "utils/mensagem.h"

namespace qv {

namespace {
// What the server cannot show (it has no desktop) goes to the run's log.
TQor_ArquivoUtils Utils() {
    return TQor_ArquivoUtils([](const std::string& m) { TQor_SaidaMensagem::Escrever(m); });
}
}  // namespace

void TQor_Rotinas_Arquivo::ArquivoAbrir(const std::string& NomeCompleto,
                                        bool SomenteDiretorio) const {
    Guard("ArquivoAbrir", [&] { Utils().AbrirArquivo(NomeCompleto, SomenteDiretorio); });
}

void TQor_Rotinas_Arquivo::ArquivoCompactar(const std::string& NomeArquivoZip,
                                            script::TStringList* ListaCaminhoArquivos) const {
    Guard("ArquivoCompactar", [&] {
        if (ListaCaminhoArquivos == nullptr)
            throw Exception("A lista de arquivos a compactar não foi informada");
        Utils().CompactarArquivos(NomeArquivoZip, ListaCaminhoArquivos->Strings());
    });
}

void TQor_Rotinas_Arquivo::ArquivoCopiar(const std::string& ArquivoOrigem,
                                         const std::string& ArquivoDestino) const {
    Guard("ArquivoCopiar", [&] { Utils().CopiarArquivo(ArquivoOrigem, ArquivoDestino); });
}

void TQor_Rotinas_Arquivo::ArquivoDeletar(const std::string& NomeCompleto) const {
    Guard("ArquivoDeletar", [&] { Utils().DeletarArquivo(NomeCompleto); });
}

void TQor_Rotinas_Arquivo::ArquivoGerar(const std::string& NomeCompleto,
                                        const std::string& Texto) const {
    Guard("ArquivoGerar", [&] { Utils().GerarArquivo(NomeCompleto, Texto); });
}

void TQor_Rotinas_Arquivo::ArquivoMover(const std::string& ArquivoOrigem,
                                        const std::string& ArquivoDestino) const {
    Guard("ArquivoMover", [&] {
        ArquivoCopiar(ArquivoOrigem, ArquivoDestino);
        ArquivoDeletar(ArquivoOrigem);
    });
}

bool TQor_Rotinas_Arquivo::ArquivoValidarAberto(const std::string& NomeCompleto) const {
    return Guard("ArquivoValidarAberto",
                 [&] { return Utils().ValidarArquivoAberto(NomeCompleto); });
}

bool TQor_Rotinas_Arquivo::ArquivoValidarExiste(const std::string& NomeCompleto,
                                                bool ApagarArquivoExiste) const {
    return Guard("ArquivoValidarExiste",
                 [&] { return Utils().ValidarArquivoExiste(NomeCompleto, ApagarArquivoExiste); });
}

bool TQor_Rotinas_Arquivo::DiretorioValidarExiste(const std::string& CaminhoDiretorio) const {
    return Guard("DiretorioValidarExiste",
                 [&] { return Utils().ValidarDiretorio(CaminhoDiretorio); });
}

std::string TQor_Rotinas_Arquivo::ArquivoExtrairNome(const std::string& NomeCompleto) const {
    return ExtrairNomeArquivo(NomeCompleto);
}

std::string TQor_Rotinas_Arquivo::ArquivoExtrairCaminho(const std::string& NomeCompleto) const {
    return ExtrairDiretorioArquivo(NomeCompleto);
}

std::string TQor_Rotinas_Arquivo::ArquivoExtrairExtensao(const std::string& NomeCompleto) const {
    return ExtrairExtensaoArquivo(NomeCompleto);
}

const TClasseInfo& TQor_Rotinas_Arquivo::Classe() {
    using C = TQor_Rotinas_Arquivo;
    const TOpcoesMetodo todas{TAtributo_Rotina_PontoEntrada | TAtributo_Rotina_Relatorio |
                              TAtributo_Rotina_IDE};
    static const TClasseInfo info =
        TDeclaracaoClasse<C>("TQor_Rotinas_Arquivo", &TQor_Rotinas_Generico::Classe())
            .Ancestral<TQor_Rotinas_Generico>()
            .Metodo("ArquivoAbrir", &C::ArquivoAbrir, {"NomeCompleto", "SomenteDiretorio"}, todas)
            .Metodo("ArquivoCompactar", &C::ArquivoCompactar,
                    {"NomeArquivoZip", "ListaCaminhoArquivos"}, todas)
            .Metodo("ArquivoCopiar", &C::ArquivoCopiar, {"ArquivoOrigem", "ArquivoDestino"}, todas)
            .Metodo("ArquivoDeletar", &C::ArquivoDeletar, {"NomeCompleto"}, todas)
            .Metodo("ArquivoGerar", &C::ArquivoGerar, {"NomeCompleto", "Texto"}, todas)
            .Metodo("ArquivoMover", &C::ArquivoMover, {"ArquivoOrigem", "ArquivoDestino"}, todas)
            .Metodo("ArquivoValidarAberto", &C::ArquivoValidarAberto, {"NomeCompleto"}, todas)
            .Metodo("ArquivoValidarExiste", &C::ArquivoValidarExiste,
                    {"NomeCompleto", "ApagarArquivoExiste"}, todas)
            .Metodo("DiretorioValidarExiste", &C::DiretorioValidarExiste, {"CaminhoDiretorio"},
                    todas)
            .Metodo("ArquivoExtrairNome", &C::ArquivoExtrairNome, {"NomeCompleto"}, todas)
            .Metodo("ArquivoExtrairCaminho", &C::ArquivoExtrairCaminho, {"NomeCompleto"}, todas)
            .Metodo("ArquivoExtrairExtensao", &C::ArquivoExtrairExtensao, {"NomeCompleto"}, todas)
            .Construir();
    return info;
}

void RegistrarRotinasArquivo() {
    TQor_Rotinas_Registrar::GetInstancia()->Registrar(&TQor_Rotinas_Arquivo::Classe());
}

}  // namespace qv
