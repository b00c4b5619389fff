/*
 * Implements the text routines of TQor_CaracterUtils and SubstituirTextoSemCaixa. Every routine
 * walks UTF-8 by code point with NextCodePoint, so cuts, padding and case-free matching count
 * characters and never split a multibyte letter. FormatarString chains RemoveAcentos,
 * EliminarCaracteresEspeciais and DeterminaTamanho in that order. FormatarValor rounds with the
 * ABNT rule before any layout and hands the abbreviated layout to FormatarValorAbreviado.
 */
#include "utils/caracter_utils.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/encoding.h"
#include "platform/number_mask.h"
#include "platform/text.h"
#include "utils/round_utils.h"

namespace qv {
namespace {

// Byte offset just past the first `count` characters of text.
size_t PrefixBytes(std::string_view text, size_t count) {
    size_t pos = 0;
    // Stops early at the end of text, so a count beyond the length gives text.size(). For "ação"
    // and count 2 the result is 3: one byte for "a" and two for "ç".
    for (size_t n = 0; n < count && pos < text.size(); ++n) NextCodePoint(text, pos);
    return pos;
}

std::string TwoDigits(int value) {
    char buf[16];
    // Zero-padded to at least two digits: 7 gives "07", and 12 stays "12".
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

// The local zone's offset from UTC now, as "-03:00" / "+05:30".
std::string LocalOffsetNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC at the current instant. -10800 s gives -180 minutes and
    // "-03:00"; 19800 s gives 330 minutes and "+05:30".
    long minutes = local.tm_gmtoff / 60;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", minutes < 0 ? '-' : '+',
                  std::labs(minutes) / 60, std::labs(minutes) % 60);
    return buf;
}

struct FoldedText {
    std::u32string chars;
    std::vector<size_t> offsets;  // byte offset of each character, plus the end
};

// Each code point is lowered on its own, so chars and offsets stay one-to-one with the characters
// of text. Index i of chars begins at byte offsets[i], and the extra last offset lets a match that
// ends at the last character be mapped back to bytes.
FoldedText Fold(std::string_view text) {
    FoldedText out;
    size_t pos = 0;
    while (pos < text.size()) {
        out.offsets.push_back(pos);
        out.chars.push_back(LowerCodePoint(NextCodePoint(text, pos)));
    }
    out.offsets.push_back(text.size());
    return out;
}

}  // namespace

std::string SubstituirTextoSemCaixa(std::string_view Texto, std::string_view Original,
                                    std::string_view Substituto) {
    // Without this guard an empty pattern would match at every position, copied would never
    // advance, and the loop would not end.
    if (Original.empty()) return std::string(Texto);
    FoldedText text = Fold(Texto);
    std::u32string pattern = Fold(Original).chars;
    std::string out;
    size_t copied = 0;  // characters of text already handled
    // Matching runs on the lowered characters, but the text around each match is copied from the
    // original bytes through offsets, so unmatched text keeps its case. The search resumes after
    // each match, so matches never overlap. Example: "Ação e AÇÃO" with Original "ação" and
    // Substituto "X" gives "X e X".
    for (size_t p = text.chars.find(pattern); p != std::u32string::npos;
         p = text.chars.find(pattern, copied)) {
        out.append(Texto.substr(text.offsets[copied], text.offsets[p] - text.offsets[copied]));
        out.append(Substituto);
        copied = p + pattern.size();
    }
    out.append(Texto.substr(text.offsets[copied]));
    return out;
}

std::vector<std::string> TQor_CaracterUtils::QuebrarTexto(std::string_view Texto,
                                                          std::string_view Letra) const {
    std::vector<std::string> out;
    std::string text(Texto);
    for (;;) {
        // An empty separator, or none left in the text, ends the loop with the rest as the last
        // piece. When the text holds no separator at all, that piece is Texto unchanged and
        // untrimmed.
        size_t p = Letra.empty() ? std::string::npos : text.find(Letra);
        if (p == std::string::npos) {
            out.push_back(text);
            return out;
        }
        out.push_back(Trim(std::string_view(text).substr(0, p)));
        // The rest is trimmed before the next search. Example: "a ; b;" with ";" gives "a", "b"
        // and a final "" for the text after the last separator.
        text = Trim(std::string_view(text).substr(p + Letra.size()));
    }
}

std::string TQor_CaracterUtils::FormatarCampoData(TDateTime Data, TTipoData TpData,
                                                  std::string_view d) const {
    // Each part is zero-padded: day 5 of month 3 gives DD "05" and MM "03". YYYY has four digits,
    // and YY keeps the last two digits of the year. The separator joins only the numeric layouts;
    // the two ISO layouts always use "-", "T" and ":".
    const DateParts date = DecodeDate(Data);
    const TimeParts time = DecodeTime(Data);
    char year[16];
    std::snprintf(year, sizeof year, "%04d", date.year);
    const std::string YYYY = year, YY = TwoDigits(date.year % 100), MM = TwoDigits(date.month),
                      DD = TwoDigits(date.day), HH = TwoDigits(time.hour),
                      NN = TwoDigits(time.minute), SS = TwoDigits(time.second);
    std::string sep(d);
    const std::string iso = YYYY + "-" + MM + "-" + DD + "T" + HH + ":" + NN + ":" + SS;
    switch (TpData) {
        case TTipoData::tpDDMMAAAA: return DD + sep + MM + sep + YYYY;
        case TTipoData::tpAAAAMMDD: return YYYY + sep + MM + sep + DD;
        case TTipoData::tpMMAAAA: return MM + sep + YYYY;
        case TTipoData::tpAAMMDD: return YY + sep + MM + sep + DD;
        case TTipoData::tpUTC: return iso + LocalOffsetNow();
        case TTipoData::tpAAMM: return YY + sep + MM;
        case TTipoData::tpUTCsemGMT: return iso;
        case TTipoData::tpAAAAMMDDHHMMSS:
            return YYYY + sep + MM + sep + DD + sep + HH + sep + NN + sep + SS;
        case TTipoData::tpHHMMSS: return HH + sep + NN + sep + SS;
    }
    // Reached only by an ordinal outside TTipoData.
    return {};
}

std::string TQor_CaracterUtils::DeterminaTamanho(std::string_view Str, int Tamanho) const {
    // Tamanho counts characters, so a multibyte letter is kept whole or dropped whole. Zero or
    // less keeps the whole text.
    if (Tamanho <= 0) return std::string(Str);
    return std::string(Str.substr(0, PrefixBytes(Str, Tamanho)));
}

std::string TQor_CaracterUtils::RemoveAcentos(std::string_view Str) const {
    // from and to are parallel, 48 letters each: the letter at index i of from becomes the ASCII
    // letter at index i of to, so both lists must change together.
    static const std::u32string from = U"áéíóúàèìòùãõâêîôûäëïöüçñÁÉÍÓÚÀÈÌÒÙÃÕÂÊÎÔÛÄËÏÖÜÇÑ";
    static const std::u32string to = U"aeiouaeiouaoaeiouaeioucnAEIOUAEIOUAOAEIOUAEIOUCN";
    std::string out;
    out.reserve(Str.size());
    size_t pos = 0;
    while (pos < Str.size()) {
        size_t start = pos;
        char32_t c = NextCodePoint(Str, pos);
        // ASCII characters skip the search, since none of them is in from. Any character that is
        // not found is copied as its original bytes.
        size_t i = c < 0x80 ? std::u32string::npos : from.find(c);
        if (i == std::u32string::npos)
            out.append(Str.substr(start, pos - start));
        else
            out.push_back(static_cast<char>(to[i]));
    }
    return out;
}

std::string TQor_CaracterUtils::EliminarCaracteresEspeciais(std::string_view Valor,
                                                            bool RemoverEspacos, bool RemoverBarras,
                                                            bool ExecTrim, TTipoFormato TipoFormato,
                                                            std::string_view Sub,
                                                            bool RemoverQuebraDeLinha) const {
    // Each listed string is replaced everywhere by Sub, one list after another in the order below.
    static const char* const always[] = {"°", "º", "ª", "_", "&", "§", "'", "\"", "´", "`",
                                         "~", "^", "¨", "¹", "²", "³", "£", "¢",  "¬"};
    static const char* const outsideNFe[] = {"*", "!", "@", "#", "$", "%", "?"};
    std::string text(Valor);
    for (const char* s : always) text = ReplaceAll(text, s, Sub);
    // Only the CR LF pair is replaced; a lone CR or LF stays.
    if (RemoverQuebraDeLinha) text = ReplaceAll(text, "\r\n", Sub);
    // The NF-e format keeps these symbols; every other format replaces them too.
    if (TipoFormato != TTipoFormato::tfNFe)
        for (const char* s : outsideNFe) text = ReplaceAll(text, s, Sub);
    if (RemoverEspacos)
        for (const char* s : {"    ", "   ", "  "}) text = ReplaceAll(text, s, Sub);
    if (RemoverBarras)
        for (const char* s : {"/", "-"}) text = ReplaceAll(text, s, Sub);
    return ExecTrim ? Trim(text) : text;
}

std::string TQor_CaracterUtils::FormatarString(std::string_view Valor, int Tamanho,
                                               bool RemoverEspacos, bool RemoverBarras,
                                               TTipoFormato TipoFormato) const {
    // Accents go first, so an accented letter survives as its plain letter. Cleaning then runs
    // with an empty Sub, trimming and line-break removal. Only after that is the text cut, so
    // Tamanho counts the cleaned characters.
    std::string text = RemoveAcentos(Valor);
    text = EliminarCaracteresEspeciais(text, RemoverEspacos, RemoverBarras, true, TipoFormato, "",
                                       true);
    return DeterminaTamanho(text, Tamanho);
}

std::string TQor_CaracterUtils::FormatarValor(double Valor, int CasasDecimais, TTipoMoeda TpMoeda,
                                              bool RetornoCompleto) const {
    // The amount is rounded by the ABNT rule before any layout. tmReal, tmPercentual and tmValor
    // always show two decimals whatever CasasDecimais is. tmNenhum and tmPonto show CasasDecimais
    // places, and zero or less gives the pattern "0.".
    const double v = TQor_RoundUtils().RoundCurrABNT(Valor, CasasDecimais);
    const std::string zeros(CasasDecimais > 0 ? CasasDecimais : 0, '0');
    std::string text;
    switch (TpMoeda) {
        case TTipoMoeda::tmNenhum: text = Trim(FormatFloat("0." + zeros, v)); break;
        case TTipoMoeda::tmReal: text = FormatFloat("R$ #,##0.00", v); break;
        case TTipoMoeda::tmPercentual: text = FormatFloat("#,##0.00%", v); break;
        case TTipoMoeda::tmPonto: {
            text = FormatFloat("0." + zeros, v);
            size_t comma = text.find(',');
            // Only the first comma becomes a point. The pattern has no grouping, so the decimal
            // comma is the only comma.
            if (comma != std::string::npos) text[comma] = '.';
            text = Trim(text);
            break;
        }
        case TTipoMoeda::tmValor: text = FormatFloat("#,##0.00", v); break;
        case TTipoMoeda::tmAbreviado: text = FormatarValorAbreviado(v, CasasDecimais); break;
        default: return {};
    }
    // The test matches only an exact "0,00", as from tmValor, tmAbreviado or tmNenhum with two
    // decimals. "R$ 0,00" and "0,00%" come back as they are.
    if (!RetornoCompleto && text == "0,00") return "0";
    return text;
}

std::string TQor_CaracterUtils::FormatarValorAbreviado(double Valor, int CasasDecimais) const {
    static const struct {
        double limite;
        const char* sufixo;
    } faixas[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    const TQor_RoundUtils round;
    for (const auto& f : faixas) {
        // The bands are tried from the largest limit down, and the first one reached wins.
        // Example: 2 500 000 with two decimals gives 2.5 and "2,50M". CasasDecimais only rounds
        // the quotient: 1 234 with 0 places gives "1,00K". Values below a thousand, negatives
        // included, are written in full.
        if (Valor >= f.limite) {
            // The quotient is held as a currency amount: four decimals at most.
            double q = round.RoundCurrABNT(round.RoundCurrABNT(Valor / f.limite, CasasDecimais), 4);
            return FormatFloat("#,##0.00", q) + f.sufixo;
        }
    }
    return FormatFloat("#,##0.00", Valor);
}

std::string TQor_CaracterUtils::FormatarStringASCII(std::string_view Texto) const {
    static const char* const entidades[][2] = {
        {"á", "&aacute;"}, {"Á", "&Aacute;"}, {"à", "&agrave;"}, {"À", "&Agrave;"},
        {"â", "&acirc;"},  {"Â", "&Acirc;"},  {"ã", "&atilde;"}, {"Ã", "&Atilde;"},
        {"é", "&eacute;"}, {"É", "&Eacute;"}, {"è", "&egrave;"}, {"È", "&Egrave;"},
        {"ê", "&ecirc;"},  {"Ê", "&Ecirc;"},  {"í", "&iacute;"}, {"Í", "&Iacute;"},
        {"ì", "&igrave;"}, {"Ì", "&Igrave;"}, {"î", "&icirc;"},  {"Î", "&Icirc;"},
        {"ó", "&oacute;"}, {"Ó", "&Oacute;"}, {"ò", "&ograve;"}, {"Ò", "&Ograve;"},
        {"õ", "&otilde;"}, {"Õ", "&Otilde;"}, {"ô", "&ocirc;"},  {"Ô", "&Ocirc;"},
        {"ú", "&uacute;"}, {"Ú", "&Uacute;"}, {"ù", "&ugrave;"}, {"Ù", "&Ugrave;"},
        {"ç", "&ccedil;"}, {"Ç", "&Ccedil;"}, {"ñ", "&ntilde;"}, {"Ñ", "&Ntilde;"},
    };
    std::string text(Texto);
    // The entities are plain ASCII, so a replacement made earlier is never matched by a later
    // entry.
    for (const auto& e : entidades) text = ReplaceAll(text, e[0], e[1]);
    return text;
}

std::string TQor_CaracterUtils::PreencherString(std::string_view Texto, int Tamanho,
                                                TTipoPreencher TpPreencher, TTipoAlinhar TpAlinhar,
                                                bool TruncarLinhaMaior) const {
    // The text is trimmed first. Without TruncarLinhaMaior, a text longer than Tamanho comes back
    // whole with no fill.
    std::string text = Trim(Texto);
    if (TruncarLinhaMaior) text = text.substr(0, PrefixBytes(text, Tamanho > 0 ? Tamanho : 0));
    const char* ch = "";
    switch (TpPreencher) {
        case TTipoPreencher::tpZero: ch = "0"; break;
        case TTipoPreencher::tpEspaco: ch = " "; break;
        case TTipoPreencher::tpSustenido: ch = "#"; break;
        case TTipoPreencher::tpUnderline: ch = "_"; break;
        case TTipoPreencher::tpHifen: ch = "-"; break;
    }
    // The fill counts characters, not bytes. Centred text puts the odd fill character on the
    // right: "ab" to 5 with hyphens gives "-ab--". An ordinal outside TTipoPreencher leaves ch
    // empty and adds no fill.
    const long length = static_cast<long>(Utf8Length(text));
    const long count = Tamanho > length ? Tamanho - length : 0;
    auto fill = [&](long n) { return std::string(*ch ? n : 0, *ch); };
    switch (TpAlinhar) {
        case TTipoAlinhar::taEsquerda: return text + fill(count);
        case TTipoAlinhar::taDireita: return fill(count) + text;
        case TTipoAlinhar::taCentro: return fill(count / 2) + text + fill(count - count / 2);
    }
    return text;
}

}  // namespace qv
