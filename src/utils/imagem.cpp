// The image value, format detection, files, and PNG through libpng's simplified interface
// (which keeps libpng's own error jumps inside the library).
#include "utils/imagem.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/text.h"
#include "utils/imagem_formatos.h"

namespace qv {

namespace imagem_detalhe {

void ExigirDimensoes(std::int64_t largura, std::int64_t altura, const std::string& rotulo) {
    if (largura <= 0 || altura <= 0)
        throw EInvalidGraphic(rotulo + " inválida: tamanho " + std::to_string(largura) + " x " +
                              std::to_string(altura) + " pixels");
    if (largura > kLadoMaximoImagem || altura > kLadoMaximoImagem ||
        largura * altura > kPixelsMaximosImagem)
        throw EInvalidGraphic(rotulo + " grande demais: " + std::to_string(largura) + " x " +
                              std::to_string(altura) + " pixels (o limite é " +
                              std::to_string(kLadoMaximoImagem) + " pixels por lado e " +
                              std::to_string(kPixelsMaximosImagem) + " pixels ao todo)");
}

std::string Rotulo(TFormatoImagem formato, std::string_view nome) {
    std::string r = "Imagem";
    if (formato != TFormatoImagem::Desconhecido) r += std::string(" ") + NomeFormatoImagem(formato);
    if (!nome.empty()) r += " \"" + std::string(nome) + "\"";
    return r;
}

TImagem LerPNG(std::string_view bytes, const std::string& rotulo) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw EInvalidGraphic(rotulo + " inválida: " + png.message);
    try {
        ExigirDimensoes(png.width, png.height, rotulo);
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    png.format = PNG_FORMAT_RGBA;
    TImagem imagem;
    imagem.Largura = static_cast<int>(png.width);
    imagem.Altura = static_cast<int>(png.height);
    try {
        imagem.Pixels.resize(PNG_IMAGE_SIZE(png));
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    // finish_read frees the reader's state on success and on failure alike
    if (!png_image_finish_read(&png, nullptr, imagem.Pixels.data(), 0, nullptr))
        throw EInvalidGraphic(rotulo + " inválida: " + png.message);
    return imagem;
}

std::string GerarPNG(const TImagem& imagem) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(imagem.Largura);
    png.height = static_cast<png_uint_32>(imagem.Altura);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t tamanho = 0;
    // the first call only measures
    if (!png_image_write_to_memory(&png, nullptr, &tamanho, 0, imagem.Pixels.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("Não foi possível gerar a imagem PNG: ") + png.message);
    std::string saida(tamanho, '\0');
    if (!png_image_write_to_memory(&png, saida.data(), &tamanho, 0, imagem.Pixels.data(), 0,
                                   nullptr))
        throw EInvalidGraphic(std::string("Não foi possível gerar a imagem PNG: ") + png.message);
    saida.resize(tamanho);
    return saida;
}

}  // namespace imagem_detalhe

using namespace imagem_detalhe;

bool TImagem::Opaca() const {
    for (size_t i = 3; i < Pixels.size(); i += 4)
        if (Pixels[i] != 255) return false;
    return true;
}

TFormatoImagem DetectarFormatoImagem(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return TFormatoImagem::PNG;
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return TFormatoImagem::JPEG;
    if (b.size() >= 2 && b.substr(0, 2) == "BM") return TFormatoImagem::BMP;
    return TFormatoImagem::Desconhecido;
}

TFormatoImagem FormatoPorExtensao(std::string_view nome) {
    size_t ponto = nome.rfind('.');
    std::string ext = LowerCase(ponto == std::string_view::npos ? nome : nome.substr(ponto + 1));
    if (ext == "png") return TFormatoImagem::PNG;
    if (ext == "jpg" || ext == "jpeg") return TFormatoImagem::JPEG;
    if (ext == "bmp") return TFormatoImagem::BMP;
    return TFormatoImagem::Desconhecido;
}

const char* NomeFormatoImagem(TFormatoImagem formato) {
    switch (formato) {
        case TFormatoImagem::PNG: return "PNG";
        case TFormatoImagem::JPEG: return "JPEG";
        case TFormatoImagem::BMP: return "BMP";
        case TFormatoImagem::Desconhecido: break;
    }
    return "desconhecido";
}

TImagem DecodificarImagem(std::string_view bytes, std::string_view nome) {
    const TFormatoImagem formato = DetectarFormatoImagem(bytes);
    const std::string rotulo = Rotulo(formato, nome);
    if (bytes.empty()) throw EInvalidGraphic(rotulo + " vazia: nenhum byte para ler");
    TImagem imagem;
    switch (formato) {
        case TFormatoImagem::PNG: imagem = LerPNG(bytes, rotulo); break;
        case TFormatoImagem::JPEG: imagem = LerJPEG(bytes, rotulo); break;
        case TFormatoImagem::BMP: imagem = LerBMP(bytes, rotulo); break;
        case TFormatoImagem::Desconhecido:
            throw EInvalidGraphic(
                rotulo + " em formato não reconhecido: o conteúdo não é PNG, JPEG nem BMP");
    }
    imagem.Formato = formato;
    imagem.Original.assign(bytes);
    return imagem;
}

TImagem CarregarImagemArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in)
        throw EInOutError("Não foi possível abrir o arquivo de imagem \"" + caminho +
                          "\": " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EInOutError("Não foi possível ler o arquivo de imagem \"" + caminho + "\"");
    return DecodificarImagem(bytes, caminho);
}

namespace {
void ExigirConteudo(const TImagem& imagem) {
    if (imagem.Vazia()) throw EInvalidGraphic("Imagem vazia: não há o que gravar");
    if (imagem.Pixels.size() !=
        static_cast<size_t>(imagem.Largura) * static_cast<size_t>(imagem.Altura) * 4)
        throw EInvalidGraphic("Imagem inconsistente: " + std::to_string(imagem.Pixels.size()) +
                              " bytes de pixels para " + std::to_string(imagem.Largura) + " x " +
                              std::to_string(imagem.Altura));
}
}  // namespace

std::string CodificarPNG(const TImagem& imagem) {
    ExigirConteudo(imagem);
    return imagem_detalhe::GerarPNG(imagem);
}

std::string CodificarBMP(const TImagem& imagem) {
    ExigirConteudo(imagem);
    return imagem_detalhe::GerarBMP(imagem);
}

std::string CodificarJPEG(const TImagem& imagem, int qualidade) {
    ExigirConteudo(imagem);
    if (qualidade < 1 || qualidade > 100)
        throw EInvalidGraphic("Qualidade JPEG fora de 1 a 100: " + std::to_string(qualidade));
    return imagem_detalhe::GerarJPEG(imagem, qualidade);
}

std::string BytesImagem(const TImagem& imagem, TFormatoImagem formato) {
    if (formato == TFormatoImagem::Desconhecido) formato = TFormatoImagem::PNG;
    if (!imagem.Original.empty() && imagem.Formato == formato) return imagem.Original;
    switch (formato) {
        case TFormatoImagem::JPEG: return CodificarJPEG(imagem);
        case TFormatoImagem::BMP: return CodificarBMP(imagem);
        default: return CodificarPNG(imagem);
    }
}

void SalvarImagemArquivo(const TImagem& imagem, const std::string& caminho) {
    const std::string bytes = BytesImagem(imagem, FormatoPorExtensao(caminho));
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EInOutError("Não foi possível gravar o arquivo de imagem \"" + caminho + "\"");
}

}  // namespace qv
