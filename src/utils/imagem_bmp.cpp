// Windows bitmaps, read and written by hand: the format is a header and rows of pixels. Read:
// info headers of 40, 52, 56, 108 and 124 bytes; 1, 4 and 8 bits with a palette, 16 and 32
// bits plain or with bit masks, 24 bits; rows bottom-up or top-down. Compressed bitmaps (RLE,
// embedded JPEG or PNG) and the old 12-byte header are refused. Every offset and length is
// checked against the bytes given before it is read.
#include <array>
#include <bit>

#include "utils/imagem_formatos.h"

namespace qv::imagem_detalhe {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;
constexpr size_t kCabecalhoArquivo = 14;

std::uint32_t U16(std::string_view b, size_t pos) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[pos])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[pos + 1])) << 8;
}
std::uint32_t U32(std::string_view b, size_t pos) { return U16(b, pos) | U16(b, pos + 2) << 16; }

// One channel's bit mask: where it sits and how to bring its value to 0..255.
struct Canal {
    std::uint32_t mascara = 0;
    int deslocamento = 0;
    std::uint32_t maximo = 0;
    explicit Canal(std::uint32_t m = 0) : mascara(m) {
        if (m == 0) return;
        deslocamento = std::countr_zero(m);
        maximo = m >> deslocamento;
    }
    bool Contigua() const { return mascara == 0 || ((maximo + 1) & maximo) == 0; }
    std::uint8_t Ler(std::uint32_t px) const {
        if (mascara == 0) return 0;
        return static_cast<std::uint8_t>(((px & mascara) >> deslocamento) * 255 / maximo);
    }
};

void Adicionar16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Adicionar32(std::string& s, std::uint32_t v) {
    Adicionar16(s, v & 0xFFFF);
    Adicionar16(s, v >> 16);
}

}  // namespace

TImagem LerBMP(std::string_view b, const std::string& rotulo) {
    auto invalida = [&](const std::string& motivo) {
        return EInvalidGraphic(rotulo + " inválida: " + motivo);
    };
    if (b.size() < kCabecalhoArquivo + 4) throw invalida("cabeçalho incompleto");
    const std::uint32_t inicioPixels = U32(b, 10);
    const std::uint32_t tamCabecalho = U32(b, kCabecalhoArquivo);
    if (tamCabecalho != 40 && tamCabecalho != 52 && tamCabecalho != 56 && tamCabecalho != 108 &&
        tamCabecalho != 124)
        throw invalida("cabeçalho de " + std::to_string(tamCabecalho) + " bytes não suportado");
    if (b.size() < kCabecalhoArquivo + tamCabecalho) throw invalida("cabeçalho incompleto");

    const std::int32_t largura = static_cast<std::int32_t>(U32(b, 18));
    const std::int32_t alturaBruta = static_cast<std::int32_t>(U32(b, 22));
    const std::uint32_t planos = U16(b, 26), bits = U16(b, 28), compressao = U32(b, 30);
    std::uint32_t coresUsadas = U32(b, 46);
    if (alturaBruta == INT32_MIN) throw invalida("altura fora do limite");
    const bool deCimaParaBaixo = alturaBruta < 0;
    const std::int64_t altura = deCimaParaBaixo ? -std::int64_t{alturaBruta} : alturaBruta;
    ExigirDimensoes(largura, altura, rotulo);
    if (planos != 1) throw invalida(std::to_string(planos) + " planos de cor");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw invalida(std::to_string(bits) + " bits por pixel");
    if (compressao != kBiRgb && !(compressao == kBiBitfields && (bits == 16 || bits == 32)))
        throw invalida("compressão " + std::to_string(compressao) +
                       " não suportada (apenas bitmaps sem compressão)");

    // bit masks: in the header from 52 bytes on, right after a 40-byte header otherwise
    size_t fimCabecalho = kCabecalhoArquivo + tamCabecalho;
    Canal r, g, bl, a;
    if (compressao == kBiBitfields) {
        size_t pos = kCabecalhoArquivo + 40;
        if (tamCabecalho == 40) {
            if (b.size() < pos + 12) throw invalida("máscaras de cor incompletas");
            fimCabecalho += 12;
        }
        r = Canal(U32(b, pos));
        g = Canal(U32(b, pos + 4));
        bl = Canal(U32(b, pos + 8));
        if (tamCabecalho >= 56) a = Canal(U32(b, pos + 12));
        for (const Canal* c : {&r, &g, &bl, &a})
            if (!c->Contigua()) throw invalida("máscara de cor com bits separados");
    } else if (bits == 16) {
        r = Canal(0x7C00), g = Canal(0x03E0), bl = Canal(0x001F);
    } else if (bits == 32) {
        r = Canal(0x00FF0000), g = Canal(0x0000FF00), bl = Canal(0x000000FF);
        // plain 32-bit rows keep alpha in the high byte, often unused (all zero): see below
        a = Canal(0xFF000000);
    }

    std::vector<std::array<std::uint8_t, 4>> paleta;
    if (bits <= 8) {
        const std::uint32_t maximo = 1u << bits;
        if (coresUsadas == 0) coresUsadas = maximo;
        if (coresUsadas > maximo)
            throw invalida("paleta de " + std::to_string(coresUsadas) + " cores para " +
                           std::to_string(bits) + " bits");
        if (b.size() < fimCabecalho + coresUsadas * 4) throw invalida("paleta incompleta");
        for (std::uint32_t i = 0; i < coresUsadas; ++i) {
            const size_t p = fimCabecalho + i * 4;
            paleta.push_back({static_cast<std::uint8_t>(b[p + 2]),
                              static_cast<std::uint8_t>(b[p + 1]), static_cast<std::uint8_t>(b[p]),
                              255});
        }
    }

    const std::uint64_t passo = (static_cast<std::uint64_t>(largura) * bits + 31) / 32 * 4;
    if (inicioPixels < fimCabecalho || inicioPixels > b.size() ||
        passo * static_cast<std::uint64_t>(altura) > b.size() - inicioPixels)
        throw invalida("dados de pixels incompletos");

    TImagem imagem;
    imagem.Largura = largura;
    imagem.Altura = static_cast<int>(altura);
    imagem.Pixels.resize(static_cast<size_t>(largura) * static_cast<size_t>(altura) * 4);
    bool algumAlfa = false;
    for (std::int64_t y = 0; y < altura; ++y) {
        const std::int64_t linhaArquivo = deCimaParaBaixo ? y : altura - 1 - y;
        const size_t base = inicioPixels + static_cast<size_t>(passo * linhaArquivo);
        std::uint8_t* px = &imagem.Pixels[static_cast<size_t>(y) * largura * 4];
        for (std::int32_t x = 0; x < largura; ++x, px += 4) {
            if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                const std::uint32_t byte = static_cast<std::uint8_t>(b[base + bit / 8]);
                const std::uint32_t indice = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // an index past the palette shows black, as Windows draws it
                static constexpr std::array<std::uint8_t, 4> preto{0, 0, 0, 255};
                const auto& cor = indice < paleta.size() ? paleta[indice] : preto;
                std::copy(cor.begin(), cor.end(), px);
                continue;
            }
            if (bits == 24) {
                const size_t p = base + static_cast<size_t>(x) * 3;
                px[0] = static_cast<std::uint8_t>(b[p + 2]);
                px[1] = static_cast<std::uint8_t>(b[p + 1]);
                px[2] = static_cast<std::uint8_t>(b[p]);
                px[3] = 255;
                continue;
            }
            const std::uint32_t valor = bits == 16 ? U16(b, base + static_cast<size_t>(x) * 2)
                                                   : U32(b, base + static_cast<size_t>(x) * 4);
            px[0] = r.Ler(valor);
            px[1] = g.Ler(valor);
            px[2] = bl.Ler(valor);
            px[3] = a.mascara ? a.Ler(valor) : 255;
            if (px[3] != 0) algumAlfa = true;
        }
    }
    // an alpha channel that is zero everywhere is an unused one, not an invisible picture
    if (a.mascara && !algumAlfa)
        for (size_t i = 3; i < imagem.Pixels.size(); i += 4) imagem.Pixels[i] = 255;
    return imagem;
}

std::string GerarBMP(const TImagem& imagem) {
    const bool opaca = imagem.Opaca();
    const std::uint32_t bits = opaca ? 24 : 32;
    const std::uint32_t tamCabecalho = opaca ? 40 : 108;
    const std::uint32_t passo = (static_cast<std::uint32_t>(imagem.Largura) * bits + 31) / 32 * 4;
    const std::uint32_t inicio = static_cast<std::uint32_t>(kCabecalhoArquivo) + tamCabecalho;
    const std::uint64_t total = inicio + static_cast<std::uint64_t>(passo) * imagem.Altura;
    if (total > UINT32_MAX) throw EInvalidGraphic("Imagem grande demais para um arquivo BMP");

    std::string s;
    s.reserve(static_cast<size_t>(total));
    s += "BM";
    Adicionar32(s, static_cast<std::uint32_t>(total));
    Adicionar32(s, 0);
    Adicionar32(s, inicio);
    Adicionar32(s, tamCabecalho);
    Adicionar32(s, static_cast<std::uint32_t>(imagem.Largura));
    Adicionar32(s, static_cast<std::uint32_t>(imagem.Altura));  // positive: bottom-up rows
    Adicionar16(s, 1);
    Adicionar16(s, bits);
    Adicionar32(s, opaca ? kBiRgb : kBiBitfields);
    Adicionar32(s, passo * static_cast<std::uint32_t>(imagem.Altura));
    Adicionar32(s, 2835);  // 72 dpi, in pixels per metre
    Adicionar32(s, 2835);
    Adicionar32(s, 0);
    Adicionar32(s, 0);
    if (!opaca) {
        for (std::uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            Adicionar32(s, m);
        Adicionar32(s, 0x73524742);  // 'sRGB'
        s.append(48, '\0');          // end points and gamma, unused for sRGB
    }
    for (int y = imagem.Altura - 1; y >= 0; --y) {
        const std::uint8_t* px = &imagem.Pixels[static_cast<size_t>(y) * imagem.Largura * 4];
        const size_t antes = s.size();
        for (int x = 0; x < imagem.Largura; ++x, px += 4) {
            s += static_cast<char>(px[2]);
            s += static_cast<char>(px[1]);
            s += static_cast<char>(px[0]);
            if (!opaca) s += static_cast<char>(px[3]);
        }
        s.append(passo - (s.size() - antes), '\0');
    }
    return s;
}

}  // namespace qv::imagem_detalhe
