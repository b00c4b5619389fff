#pragma once
// Text formatting for files, documents and messages of the ERP: dates in fixed layouts,
// amounts with the Brazilian separators and in words, fixed-width fields, strings cleaned of
// accents and special characters, text split at a separator. Text is UTF-8; lengths and
// positions count characters, not bytes.
#include <string>
#include <string_view>
#include <vector>

#include "data/generic_layers.h"
#include "platform/datetime.h"

namespace qv {

// Ordinals are part of the script surface: scripts pass them as numbers.
enum class TTipoFormato : int { tfNormal, tfNFe };
enum class TTipoData : int {
    tpDDMMAAAA,
    tpAAAAMMDD,
    tpMMAAAA,
    tpAAMMDD,
    tpUTC,
    tpAAMM,
    tpUTCsemGMT,
    tpAAAAMMDDHHMMSS,
    tpHHMMSS,
};
enum class TTipoMoeda : int { tmNenhum, tmReal, tmPercentual, tmPonto, tmValor, tmAbreviado };
enum class TTipoPreencher : int { tpZero, tpEspaco, tpSustenido, tpUnderline, tpHifen };
enum class TTipoAlinhar : int { taEsquerda, taDireita, taCentro };

class TQor_CaracterUtils : public TQor_GenericUtils {
public:
    QV_CLASS_NAME(TQor_CaracterUtils)

    // The pieces between the separators, each trimmed; always ends with the piece after the
    // last separator (empty when the text ends with one).
    std::vector<std::string> QuebrarTexto(std::string_view Texto, std::string_view Letra) const;
    // An ordinal outside TTipoData gives "". The ISO layouts write Data as local time; the
    // offset of tpUTC is the local zone's offset now.
    std::string FormatarCampoData(TDateTime Data, TTipoData TpData,
                                  std::string_view CaracterDivisor) const;
    // Accents and special characters removed, cut to Tamanho characters when Tamanho > 0.
    std::string FormatarString(std::string_view Valor, int Tamanho, bool RemoverEspacos,
                               bool RemoverBarras, TTipoFormato TipoFormato) const;
    // Valor is a currency amount; an ordinal outside TTipoMoeda gives "".
    std::string FormatarValor(double Valor, int CasasDecimais, TTipoMoeda TpMoeda,
                              bool RetornoCompleto) const;
    std::string PreencherString(std::string_view Texto, int Tamanho, TTipoPreencher TpPreencher,
                                TTipoAlinhar TpAlinhar, bool TruncarLinhaMaior) const;
    // The amount in reais written in words, upper case without accents. Raises
    // EConvertError for NaN, infinities and amounts of a trillion reais or more.
    std::string ValorPorExtenso(double Valor) const;
    // Accented Portuguese letters as named HTML entities ("ç" -> "&ccedil;"); nothing else
    // is escaped, so text that is already HTML stays HTML.
    std::string FormatarStringASCII(std::string_view Texto) const;

    // Building blocks, public so the routine classes and tests reach them.
    std::string DeterminaTamanho(std::string_view Str, int Tamanho) const;
    std::string EliminarCaracteresEspeciais(std::string_view Valor, bool RemoverEspacos,
                                            bool RemoverBarras, bool ExecTrim,
                                            TTipoFormato TipoFormato,
                                            std::string_view StringParaSubstituir,
                                            bool RemoverQuebraDeLinha) const;
    std::string FormatarValorAbreviado(double Valor, int CasasDecimais) const;
    std::string RemoveAcentos(std::string_view Str) const;
    // Words of exactly three decimal digits; "" for "000".
    std::string ParteValorPorExtenso(std::string_view Parte) const;
};

// Every occurrence of Original in Texto, compared without regard to case (Latin letters,
// accented ones included), replaced by Substituto; an empty Original changes nothing.
std::string SubstituirTextoSemCaixa(std::string_view Texto, std::string_view Original,
                                    std::string_view Substituto);

}  // namespace qv
