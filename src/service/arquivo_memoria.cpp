#include "service/arquivo_memoria.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/exception.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace qv {
namespace {

std::string ChaveTexto(int chave) { return std::to_string(chave); }

std::string AntesDoIgual(const std::string& linha) { return linha.substr(0, linha.find('=')); }

// The text between the first "=" and the next one (or the end).
std::string DepoisDoIgual(const std::string& linha) {
    const size_t igual = linha.find('=');
    if (igual == std::string::npos) return {};
    const size_t proximo = linha.find('=', igual + 1);
    return linha.substr(igual + 1,
                        proximo == std::string::npos ? std::string::npos : proximo - igual - 1);
}

// Lines split at CR LF, CR or LF; a final line break makes no empty last line.
std::vector<std::string> DividirLinhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::string atual;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas.push_back(std::move(atual));
            atual.clear();
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) linhas.push_back(std::move(atual));
    return linhas;
}

// The file's contents are digits and separators; UTF-16 is narrowed code unit by code unit.
std::string DeUtf16(const std::string& bytes, bool little_endian) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned lo = static_cast<unsigned char>(bytes[little_endian ? i : i + 1]);
        const unsigned hi = static_cast<unsigned char>(bytes[little_endian ? i + 1 : i]);
        const unsigned unit = hi << 8 | lo;
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

std::string ParaUtf16(const std::string& texto, bool little_endian) {
    std::string out;
    for (char c : texto) {
        const char unit = static_cast<unsigned char>(c) < 0x80 ? c : '?';
        if (little_endian)
            out += unit, out += '\0';
        else
            out += '\0', out += unit;
    }
    return out;
}

// Writes all of `texto` from the start of the file open at fd.
bool GravarTudo(int fd, const std::string& texto, int& erro) {
    size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n =
            ::pwrite(fd, texto.data() + feito, texto.size() - feito, static_cast<off_t>(feito));
        if (n < 0) {
            if (errno == EINTR) continue;
            erro = errno;
            return false;
        }
        feito += static_cast<size_t>(n);
    }
    return true;
}

// A temporary file beside `destino`, renamed over it once written and flushed. 0, or why not.
int Substituir(const std::string& destino, const std::string& texto) {
    const std::string temporario = destino + ".tmp";
    const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int erro = 0;
    bool ok = GravarTudo(fd, texto, erro);
    if (ok && ::fsync(fd) != 0) ok = false, erro = errno;
    if (::close(fd) != 0 && ok) ok = false, erro = errno;
    if (ok && std::rename(temporario.c_str(), destino.c_str()) != 0) ok = false, erro = errno;
    if (!ok) ::unlink(temporario.c_str());
    return ok ? 0 : erro;
}

// The file itself rewritten: the new text from its start, flushed, then the file cut to the
// text's length. A crash in between leaves the old tail after the new lines, never a file
// that lost its lines. 0, or why not.
int RegravarNoLugar(const std::string& destino, const std::string& texto) {
    const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int erro = 0;
    bool ok = GravarTudo(fd, texto, erro);
    if (ok && ::fsync(fd) != 0) ok = false, erro = errno;
    if (ok && ::ftruncate(fd, static_cast<off_t>(texto.size())) != 0) ok = false, erro = errno;
    if (ok && ::fsync(fd) != 0) ok = false, erro = errno;
    if (::close(fd) != 0 && ok) ok = false, erro = errno;
    return ok ? 0 : erro;
}

// Where the lines go: the path, or the file a symbolic link at the path points to (which need
// not exist yet).
std::string Destino(const std::string& caminho) {
    namespace fs = std::filesystem;
    fs::path p = caminho;
    std::error_code ec;
    for (int nivel = 0; nivel < 8 && fs::is_symlink(p, ec); ++nivel) {
        const fs::path alvo = fs::read_symlink(p, ec);
        if (ec) break;
        p = alvo.is_absolute() ? alvo : p.parent_path() / alvo;
    }
    return p.string();
}

}  // namespace

std::string TArquivoMemoria::CaminhoPadrao() { return ExecutableDir() + "/quorvaneservice.mem"; }

TArquivoMemoria::TArquivoMemoria() : TArquivoMemoria(CaminhoPadrao()) {}

TArquivoMemoria::TArquivoMemoria(std::string caminho) : FCaminho(std::move(caminho)) {}

std::vector<std::string> TArquivoMemoria::Linhas() const {
    std::lock_guard<std::mutex> lock(FTrava);
    return FLinhas;
}

void TArquivoMemoria::Carregar() {
    std::lock_guard<std::mutex> lock(FTrava);
    CarregarCopia();
}

void TArquivoMemoria::CarregarCopia() {
    if (!FLinhas.empty()) return;
    std::ifstream in(FCaminho, std::ios::binary);
    if (!in) return;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        FCodificacao = Codificacao::Utf8Bom;
        bytes.erase(0, 3);
    } else if (bytes.rfind("\xFF\xFE", 0) == 0) {
        FCodificacao = Codificacao::Utf16Le;
        bytes = DeUtf16(bytes.substr(2), true);
    } else if (bytes.rfind("\xFE\xFF", 0) == 0) {
        FCodificacao = Codificacao::Utf16Be;
        bytes = DeUtf16(bytes.substr(2), false);
    } else {
        FCodificacao = Codificacao::Ansi;
    }
    FLinhas = DividirLinhas(bytes);
}

bool TArquivoMemoria::Verificar(int chave, TDateTime& data) {
    std::lock_guard<std::mutex> lock(FTrava);
    data = 0;
    CarregarCopia();
    const std::string procurada = ChaveTexto(chave);
    for (const std::string& linha : FLinhas) {
        if (AntesDoIgual(linha) != procurada) continue;
        TDateTime valor = 0;
        data = TryStrToDateTime(DepoisDoIgual(linha), valor) ? valor : 0;
        return true;
    }
    return false;
}

void TArquivoMemoria::Salvar(int chave, TDateTime agora) {
    std::lock_guard<std::mutex> lock(FTrava);
    CarregarCopia();
    const std::string procurada = ChaveTexto(chave);
    const std::string nova = procurada + "=" + DateTimeToStr(RemoverSegundos(agora));
    for (auto it = FLinhas.begin(); it != FLinhas.end(); ++it) {
        if (*it == nova) return;
        if (AntesDoIgual(*it) == procurada) {
            FLinhas.erase(it);
            break;
        }
    }
    FLinhas.push_back(nova);
    try {
        Gravar();
    } catch (const EInOutError& e) {
        // The entry stays in this process's copy: the run goes ahead and is not repeated here;
        // only a restart would forget it.
        Avisar(Gravacao::Falhando, e.what());
    }
}

void TArquivoMemoria::Avisar(Gravacao nova, const std::string& detalhe) {
    const Gravacao antes = FGravacao;
    FGravacao = nova;
    if (nova == antes || !FAviso) return;
    if (nova == Gravacao::Falhando)
        FAviso(true, "Não foi possível gravar o arquivo de memória \"" + FCaminho +
                         "\": " + detalhe +
                         ". Os PA continuam sendo executados, mas suas últimas execuções não "
                         "serão lembradas se o serviço for reiniciado.");
    else if (antes == Gravacao::Falhando)
        FAviso(false, "O arquivo de memória \"" + FCaminho + "\" voltou a ser gravado.");
    else if (nova == Gravacao::NoLugar)
        FAviso(false, "A pasta do arquivo de memória \"" + FCaminho +
                          "\" não permite criar o arquivo temporário (" + detalhe +
                          "); o arquivo será regravado no próprio lugar.");
}

TDateTime RemoverSegundos(TDateTime valor) {
    const DateParts d = DecodeDate(valor);
    const TimeParts t = DecodeTime(valor);
    return EncodeDateTime(d.year, d.month, d.day, t.hour, t.minute, 0, 0);
}

void TArquivoMemoria::Gravar() {
    std::string texto;
    for (const std::string& linha : FLinhas) texto += linha + "\r\n";
    switch (FCodificacao) {
        case Codificacao::Ansi: break;
        case Codificacao::Utf8Bom: texto = "\xEF\xBB\xBF" + texto; break;
        case Codificacao::Utf16Le: texto = "\xFF\xFE" + ParaUtf16(texto, true); break;
        case Codificacao::Utf16Be: texto = "\xFE\xFF" + ParaUtf16(texto, false); break;
    }
    const std::string destino = Destino(FCaminho);
    const int erro_substituir = Substituir(destino, texto);
    if (erro_substituir == 0) return Avisar(Gravacao::Substituindo, {});
    const int erro_no_lugar = RegravarNoLugar(destino, texto);
    if (erro_no_lugar == 0) return Avisar(Gravacao::NoLugar, std::strerror(erro_substituir));
    throw EInOutError(std::strerror(erro_no_lugar));
}

}  // namespace qv
