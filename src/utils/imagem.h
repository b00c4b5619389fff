#pragma once
// Images as the service reads and writes them: PNG, JPEG and BMP decoded into one plain value
// (size and 8-bit RGBA pixels) that keeps the bytes it came from, so that a report can embed a
// JPEG as the JPEG it is instead of re-encoding its pixels.
//
// The format is taken from the content (its first bytes); a file name or extension given with
// the bytes only names the image in messages. Anything that is not a readable image of the
// three kinds (unknown content, truncated or corrupt data, a size beyond the limits below)
// raises EInvalidGraphic with a message in Portuguese; nothing is read past the bytes given.
//
//   TImagem logo = CarregarImagemArquivo("/srv/erp/logo.jpg");
//   logo.Largura, logo.Altura, logo.Pixels[4 * (y * logo.Largura + x) + 3]  // alpha at (x, y)
//   SalvarImagemArquivo(logo, "/tmp/logo.png");                            // PNG by the name
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace qv {

// Bytes that are not an image this module reads, or an image it cannot write.
QV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

enum class TFormatoImagem { Desconhecido, PNG, JPEG, BMP };

// Limits of a decoded image: a picture for a panel or a report, never a bomb of a few bytes
// that asks for gigabytes. 64 Mi pixels are 256 MiB of RGBA.
constexpr int kLadoMaximoImagem = 16384;
constexpr std::int64_t kPixelsMaximosImagem = 64LL * 1024 * 1024;

struct TImagem {
    int Largura = 0;
    int Altura = 0;
    // Largura * Altura pixels, rows top to bottom, each pixel R, G, B, A (alpha not
    // premultiplied; 255 is opaque), no padding between rows.
    std::vector<std::uint8_t> Pixels;
    // The format of Original; Desconhecido for an image made in memory.
    TFormatoImagem Formato = TFormatoImagem::Desconhecido;
    // The bytes the image was decoded from, unchanged; empty for an image made in memory.
    // Whoever changes Pixels clears it (BytesImagem would write the old picture otherwise).
    std::string Original;

    bool Vazia() const { return Largura == 0 || Altura == 0; }
    // True when every pixel has alpha 255.
    bool Opaca() const;
};

// The format whose signature starts the bytes; Desconhecido when none does.
TFormatoImagem DetectarFormatoImagem(std::string_view bytes);
// ".png", ".jpg"/".jpeg", ".bmp" (without regard to case, the dot optional) or a file name
// ending in one of them; Desconhecido otherwise.
TFormatoImagem FormatoPorExtensao(std::string_view extensaoOuNome);
// "PNG", "JPEG", "BMP" or "desconhecido".
const char* NomeFormatoImagem(TFormatoImagem formato);

// Decodes the bytes by their content. `nome` (a file name or an extension, may be empty)
// only names the image in error messages.
TImagem DecodificarImagem(std::string_view bytes, std::string_view nome = {});
// Reads and decodes a file (a path of this system). EInOutError when it cannot be read.
TImagem CarregarImagemArquivo(const std::string& caminho);

std::string CodificarPNG(const TImagem& imagem);
// 24-bit when opaque, 32-bit with an alpha mask otherwise.
std::string CodificarBMP(const TImagem& imagem);
// Transparent pixels are laid over white: JPEG has no alpha. qualidade 1..100.
std::string CodificarJPEG(const TImagem& imagem, int qualidade = 90);
// The image as a file of `formato`: its original bytes when it came in that format, otherwise
// encoded. Desconhecido means PNG.
std::string BytesImagem(const TImagem& imagem, TFormatoImagem formato);
// Writes the image in the format its file name asks for (".bmp", ".jpg"/".jpeg"; PNG for any
// other name). EInvalidGraphic for an empty image, EInOutError when the file cannot be written.
void SalvarImagemArquivo(const TImagem& imagem, const std::string& caminho);

}  // namespace qv
