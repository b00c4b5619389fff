#include "routines/rotinas_texto.h"

#include <memory>

#include "script/string_list.h"
#include "scripthost/classes_padrao.h"

namespace qv {

std::string TQor_Rotinas_Texto::CaracterEnter() const { return "\r\n"; }

std::string TQor_Rotinas_Texto::CaracterTab() const { return "\t"; }

std::string TQor_Rotinas_Texto::CaracterFormatarCampoData(
    TDataHora Data, TTipoDataScript TpData, const std::string& CaracterDivisor) const {
    return Guard("CaracterFormatarCampoData", [&] {
        return TQor_CaracterUtils().FormatarCampoData(Data, static_cast<TTipoData>(TpData),
                                                      CaracterDivisor);
    });
}

std::string TQor_Rotinas_Texto::CaracterFormatarString(const std::string& Valor, int Tamanho,
                                                       bool RemoverEspacos, bool RemoverBarras,
                                                       TTipoFormato TipoFormato) const {
    return Guard("CaracterFormatarString", [&] {
        return TQor_CaracterUtils().FormatarString(Valor, Tamanho, RemoverEspacos, RemoverBarras,
                                                   TipoFormato);
    });
}

std::string TQor_Rotinas_Texto::CaracterFormatarValor(TCurrency Valor, int CasasDecimais,
                                                      int Formato, bool RetornoCompleto) const {
    return Guard("CaracterFormatarValor", [&] {
        return TQor_CaracterUtils().FormatarValor(
            Valor.AsDouble(), CasasDecimais, static_cast<TTipoMoeda>(Formato), RetornoCompleto);
    });
}

std::string TQor_Rotinas_Texto::CaracterPreencherString(const std::string& Texto, int Tamanho,
                                                        TTipoPreencher TpPreencher,
                                                        TTipoAlinhar TpAlinhar,
                                                        bool TruncarLinhaMaior) const {
    return Guard("CaracterPreencherString", [&] {
        return TQor_CaracterUtils().PreencherString(Texto, Tamanho, TpPreencher, TpAlinhar,
                                                    TruncarLinhaMaior);
    });
}

std::string TQor_Rotinas_Texto::PreencherZeroEsquerda(const std::string& Texto, int Tamanho,
                                                      bool TruncarLinhaMaior) const {
    return CaracterPreencherString(Texto, Tamanho, TTipoPreencher::tpZero, TTipoAlinhar::taDireita,
                                   TruncarLinhaMaior);
}

std::string TQor_Rotinas_Texto::PreencherZeroDireita(const std::string& Texto, int Tamanho,
                                                     bool TruncarLinhaMaior) const {
    return CaracterPreencherString(Texto, Tamanho, TTipoPreencher::tpZero, TTipoAlinhar::taEsquerda,
                                   TruncarLinhaMaior);
}

std::string TQor_Rotinas_Texto::CaracterValorPorExtenso(double Valor) const {
    return Guard("CaracterValorPorExtenso",
                 [&] { return TQor_CaracterUtils().ValorPorExtenso(Valor); });
}

std::string TQor_Rotinas_Texto::CaracterSubstituirString(const std::string& Texto,
                                                         const std::string& TextoOriginal,
                                                         const std::string& TextoSubstituir) const {
    return Guard("CaracterSubstituirString",
                 [&] { return SubstituirTextoSemCaixa(Texto, TextoOriginal, TextoSubstituir); });
}

script::TStringList* TQor_Rotinas_Texto::QuebrarTexto(const std::string& Texto,
                                                      const std::string& Letra) const {
    return Guard("QuebrarTexto", [&] {
        auto lista = std::make_unique<script::TStringList>();
        lista->SetStrings(TQor_CaracterUtils().QuebrarTexto(Texto, Letra));
        return lista.release();
    });
}

const TClasseInfo& TQor_Rotinas_Texto::Classe() {
    using C = TQor_Rotinas_Texto;
    const unsigned pa = TAtributo_Rotina_PontoEntrada, rel = TAtributo_Rotina_Relatorio,
                   ide = TAtributo_Rotina_IDE;
    static const TClasseInfo info =
        TDeclaracaoClasse<C>("TQor_Rotinas_Texto", &TQor_Rotinas_Generico::Classe())
            .Ancestral<TQor_Rotinas_Generico>()
            .Metodo("CaracterEnter", &C::CaracterEnter, {}, {pa})
            .Metodo("CaracterTab", &C::CaracterTab, {}, {pa})
            .Metodo("CaracterFormatarCampoData", &C::CaracterFormatarCampoData,
                    {"Data", "TpData", "CaracterDivisor"}, {pa})
            .Metodo("CaracterFormatarString", &C::CaracterFormatarString,
                    {"Valor", "Tamanho", "RemoverEspacos", "RemoverBarras", "TipoFormato"}, {pa})
            .Metodo("CaracterFormatarValor", &C::CaracterFormatarValor,
                    {"Valor", "CasasDecimais", "Formato", "RetornoCompleto"},
                    TOpcoesMetodo(pa).Enumerado<TTipoMoeda>())
            .Metodo("CaracterPreencherString", &C::CaracterPreencherString,
                    {"Texto", "Tamanho", "TpPreencher", "TpAlinhar", "TruncarLinhaMaior"}, {pa})
            .Metodo("PreencherZeroEsquerda", &C::PreencherZeroEsquerda,
                    {"Texto", "Tamanho", "TruncarLinhaMaior"}, {rel})
            .Metodo("PreencherZeroDireita", &C::PreencherZeroDireita,
                    {"Texto", "Tamanho", "TruncarLinhaMaior"}, {rel})
            .Metodo("CaracterValorPorExtenso", &C::CaracterValorPorExtenso, {"Valor"}, {pa | rel})
            .Metodo("CaracterSubstituirString", &C::CaracterSubstituirString,
                    {"Texto", "TextoOriginal", "TextoSubstituir"}, {pa | rel})
            .Metodo("QuebrarTexto", &C::QuebrarTexto, {"Texto", "Letra"}, {pa | rel | ide})
            .Construir();
    return info;
}

void RegistrarRotinasTexto() {
    TQor_Rotinas_Registrar::GetInstancia()->Registrar(&TQor_Rotinas_Texto::Classe());
}

}  // namespace qv
