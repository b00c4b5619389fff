/*
 * Tests the image module: decoding PNG, JPEG and BMP into top-down RGBA rows, detecting the format
 * from content or extension, the Portuguese error messages, surviving damaged input, encoding
 * round trips, and saving or loading files. Most inputs are built by hand with zlib, libjpeg and
 * little helpers, so a fault in the module's own encoders cannot hide the same fault in its
 * decoders. Every decoding failure is expected as EInvalidGraphic, while file access failures are
 * expected as EInOutError.
 */
#include "utils/imagem.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qv {
namespace {

using Px = std::vector<std::uint8_t>;

// ---- fixtures built byte by byte, independent of the module's own encoders ----------------

void Le32(std::string& s, std::uint32_t v) {
    // Little-endian: lowest byte first, as BMP headers store their fields.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Le16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Be32(std::string& s, std::uint32_t v) {
    // Big-endian: highest byte first, as PNG stores lengths, sizes and CRCs.
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Chunk(std::string& png, const char* tipo, const std::string& dados) {
    Be32(png, static_cast<std::uint32_t>(dados.size()));
    std::string corpo = std::string(tipo, 4) + dados;
    png += corpo;
    // A PNG chunk is length, four-letter type, data, then a CRC-32 over the type and data together
    // (not the length), which is why the CRC is taken over corpo.
    Be32(png, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(corpo.data()), corpo.size())));
}

// A PNG of 8-bit samples (colorType 6 RGBA, 0 grey) with the rows given unfiltered.
std::string Png(std::uint32_t w, std::uint32_t h, int colorType, const Px& amostras) {
    const size_t canais = colorType == 6 ? 4 : 1;
    std::string cru;
    for (std::uint32_t y = 0; y < h; ++y) {
        cru += '\0';  // filter: none
        // Each row is one filter byte followed by w * canais samples; for a 2 x 2 RGBA image that
        // is 2 rows of 1 + 8 bytes.
        cru.append(reinterpret_cast<const char*>(&amostras[y * w * canais]), w * canais);
    }
    // compressBound gives an upper bound for the output; compress lowers tam to the bytes really
    // written, so the resize drops the unused tail.
    uLongf tam = compressBound(cru.size());
    std::string z(tam, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &tam, reinterpret_cast<const Bytef*>(cru.data()),
             cru.size());
    z.resize(tam);
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    Be32(ihdr, w);
    Be32(ihdr, h);
    // Bit depth 8, the colour type, then compression, filter and interlace all 0, completing the
    // 13-byte IHDR.
    ihdr += std::string{8, static_cast<char>(colorType), 0, 0, 0};
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

// A BMP: file header, a 40-byte info header (or `cabecalho` bytes, zero-padded), optional
// masks or palette, then the given rows exactly as they lie in the file.
std::string Bmp(std::int32_t w, std::int32_t h, int bits, int compressao, const std::string& extra,
                const std::string& linhas, std::uint32_t cabecalho = 40) {
    std::string info;
    Le32(info, cabecalho);
    Le32(info, static_cast<std::uint32_t>(w));
    Le32(info, static_cast<std::uint32_t>(h));
    Le16(info, 1);
    Le16(info, static_cast<std::uint32_t>(bits));
    Le32(info, static_cast<std::uint32_t>(compressao));
    // Image size and the two resolution fields, all left zero.
    info.append(12, '\0');
    // Each palette entry takes 4 bytes, so a palette string of 16 bytes declares 4 colours; above
    // 8 bits no palette is counted.
    Le32(info, bits <= 8 ? static_cast<std::uint32_t>(extra.size() / 4) : 0);  // palette size
    info.append(4, '\0');
    if (cabecalho > 40) {
        info += extra;  // masks inside the header
        // For a 108-byte header the 40 base bytes plus 16 mask bytes are zero-padded to 108.
        info.append(cabecalho - info.size(), '\0');
    }
    std::string depois = cabecalho > 40 ? "" : extra;
    std::string b = "BM";
    // Pixel data starts after the 14-byte file header, the info header and any palette or masks:
    // for a plain 24-bit file, 14 + 40 + 0 = 54.
    const std::uint32_t inicio = 14 + cabecalho + static_cast<std::uint32_t>(depois.size());
    Le32(b, inicio + static_cast<std::uint32_t>(linhas.size()));
    Le32(b, 0);
    Le32(b, inicio);
    return b + info + depois + linhas;
}

std::string Masks(std::initializer_list<std::uint32_t> ms) {
    std::string s;
    for (auto m : ms) Le32(s, m);
    return s;
}

// A JPEG made by libjpeg from samples of the given colour space (for inputs our encoder does
// not produce: grey and Adobe CMYK).
std::string Jpeg(int w, int h, J_COLOR_SPACE espaco, int canais, const Px& amostras) {
    jpeg_compress_struct c;
    jpeg_error_mgr erro;
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    unsigned char* saida = nullptr;
    unsigned long tam = 0;
    jpeg_mem_dest(&c, &saida, &tam);
    c.image_width = w;
    c.image_height = h;
    c.input_components = canais;
    c.in_color_space = espaco;
    // jpeg_set_defaults reads in_color_space to choose the output colour space, so both must be
    // set before it.
    jpeg_set_defaults(&c);
    // Quality 100 keeps the loss small enough for the tolerances of 3 or 4 used below.
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW linha = const_cast<JSAMPLE*>(&amostras[c.next_scanline * w * canais]);
        jpeg_write_scanlines(&c, &linha, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string r(reinterpret_cast<char*>(saida), tam);
    // jpeg_mem_dest allocated the output buffer, so it is released with free after copying it into
    // the string.
    free(saida);
    return r;
}

// Builds an image without checking that Pixels holds Largura * Altura * 4 bytes.
TImagem Feita(int w, int h, Px pixels) {
    TImagem i;
    i.Largura = w;
    i.Altura = h;
    i.Pixels = std::move(pixels);
    return i;
}

void EsperarPerto(const Px& obtido, const Px& esperado, int tolerancia) {
    // ASSERT stops this helper before indexing when the sizes differ.
    ASSERT_EQ(obtido.size(), esperado.size());
    for (size_t i = 0; i < obtido.size(); ++i)
        EXPECT_NEAR(obtido[i], esperado[i], tolerancia) << "byte " << i;
}

// ---- decoding -------------------------------------------------------------------------------

TEST(Imagem, DecodesEachFormatAndLayoutToRgbaRowsTopDown) {
    // 2 x 2: red, transparent green / blue, white (bottom row)
    const Px rgba = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    // The same pixels with every alpha 255, expected from formats that carry no alpha here.
    const Px opaco = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // 24-bit rows are BGR, 4-byte aligned, bottom row first
    const std::string bgr24 = std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8) +
                              std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    std::string bgra32top;  // top-down, alpha in the high byte
    // Le32 writes each value low byte first, so the file holds blue, green, red, alpha, matching
    // the V4 masks below.
    for (std::uint32_t v : {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0xFFFFFFFFu}) Le32(bgra32top, v);
    std::string rgb565;  // R 5 bits, G 6, B 5; bottom row first, rows padded to 4 bytes
    // Two pixels of 2 bytes fill a 4-byte row, so no padding is needed; 0x001F, with only blue
    // bits set, is the bottom-left blue pixel.
    for (std::uint32_t v : {0x001Fu, 0xFFFFu, 0xF800u, 0x07E0u}) Le16(rgb565, v);
    // Palette entries are 4 bytes, blue first, so writing them as little-endian words gives
    // 0x00RRGGBB.
    const std::string paleta = Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
    // 8-bit indices: bottom row 2, 3 ; top row 0, 1 (rows padded to 4 bytes)
    const std::string indices8("\x02\x03\x00\x00\x00\x01\x00\x00", 8);
    // 1-bit, palette black/white, 3 x 1: 1 0 1
    const std::string paleta1 = Masks({0x00000000, 0x00FFFFFF});

    struct Caso {
        const char* nome;
        std::string bytes;
        int w, h;
        Px esperado;
    };
    // Each case is checked against its dimensions, its RGBA rows from the top, and the untouched
    // input bytes kept in Original.
    const Caso casos[] = {
        {"png rgba", Png(2, 2, 6, rgba), 2, 2, rgba},
        {"png grey", Png(2, 1, 0, {0, 200}), 2, 1, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"bmp 24 bottom-up", Bmp(2, 2, 24, 0, "", bgr24), 2, 2, opaco},
        {"bmp 32 top-down, V4 header with alpha mask",
         Bmp(2, -2, 32, 3, Masks({0xFF0000, 0xFF00, 0xFF, 0xFF000000}), bgra32top, 108), 2, 2,
         rgba},
        {"bmp 16 bitfields 565", Bmp(2, 2, 16, 3, Masks({0xF800, 0x07E0, 0x001F}), rgb565), 2, 2,
         opaco},
        {"bmp 8 palette", Bmp(2, 2, 8, 0, paleta, indices8), 2, 2, opaco},
        {"bmp 1 bit",
         Bmp(3, 1, 1, 0, paleta1, std::string("\xA0\x00\x00\x00", 4)),
         3,
         1,
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TImagem i = DecodificarImagem(c.bytes);
        EXPECT_EQ(i.Largura, c.w);
        EXPECT_EQ(i.Altura, c.h);
        EXPECT_EQ(i.Pixels, c.esperado);
        EXPECT_EQ(i.Original, c.bytes);
    }
}

TEST(Imagem, PlainThirtyTwoBitBmpWithAllZeroAlphaIsOpaque) {
    std::string linhas;
    Le32(linhas, 0x00FF0000);  // red, alpha byte 0
    // Uncompressed 32-bit BMP with every alpha byte zero is decoded as fully opaque rather than
    // fully transparent.
    TImagem i = DecodificarImagem(Bmp(1, 1, 32, 0, "", linhas));
    EXPECT_EQ(i.Pixels, (Px{255, 0, 0, 255}));
}

TEST(Imagem, JpegInRgbGreyAndAdobeCmykDecodesToItsColours) {
    const Px cinza = {0, 128, 255, 64};  // 2 x 2 grey samples
    // A grey sample becomes R = G = B with alpha 255; the name passed does not decide the format.
    TImagem g = DecodificarImagem(Jpeg(2, 2, JCS_GRAYSCALE, 1, cinza), "cinza.jpg");
    EXPECT_EQ(g.Formato, TFormatoImagem::JPEG);
    EsperarPerto(g.Pixels, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 64, 64, 64, 255},
                 3);

    // libjpeg writes CMYK with the Adobe marker, inks inverted: 255 is no ink
    const Px cmyk = {255, 255, 255, 255, 255, 0, 0, 255};  // white, then cyan
    TImagem c = DecodificarImagem(Jpeg(2, 1, JCS_CMYK, 4, cmyk));
    EsperarPerto(c.Pixels, {255, 255, 255, 255, 255, 0, 0, 255}, 3);

    const Px vermelho = {200, 30, 40, 255, 200, 30, 40, 255, 200, 30, 40, 255, 200, 30, 40, 255};
    // The RGB case goes through the module's own encoder, since libjpeg's defaults already cover
    // grey and CMYK above.
    const std::string rgb = CodificarJPEG(Feita(2, 2, vermelho), 100);
    TImagem r = DecodificarImagem(rgb);
    EXPECT_EQ(r.Largura, 2);
    EsperarPerto(r.Pixels, vermelho, 4);
}

TEST(Imagem, FormatComesFromContentNotFromTheName) {
    const std::string png = Png(1, 1, 6, {1, 2, 3, 255});
    // The ".jpg" name is ignored once the bytes carry the PNG signature.
    TImagem i = DecodificarImagem(png, "logo.jpg");
    EXPECT_EQ(i.Formato, TFormatoImagem::PNG);
    EXPECT_EQ(i.Pixels, (Px{1, 2, 3, 255}));
    EXPECT_EQ(DetectarFormatoImagem("GIF89a"), TFormatoImagem::Desconhecido);
    // The extension is matched without regard to case, after a Windows path, with or without the
    // dot, and in its four-letter form.
    EXPECT_EQ(FormatoPorExtensao("C:\\Logos\\Empresa.JPEG"), TFormatoImagem::JPEG);
    EXPECT_EQ(FormatoPorExtensao(".bmp"), TFormatoImagem::BMP);
    EXPECT_EQ(FormatoPorExtensao("png"), TFormatoImagem::PNG);
    EXPECT_EQ(FormatoPorExtensao("logo.gif"), TFormatoImagem::Desconhecido);
}

TEST(Imagem, BadBytesRaiseAPortugueseMessageNamingTheImage) {
    const std::string png = Png(2, 2, 6, Px(16, 7));
    std::string crcErrado = png;
    // Byte 30 lies in IHDR's stored CRC, which spans bytes 29 to 32 after the 8-byte signature,
    // 4-byte length, 4-byte type and 13 data bytes.
    crcErrado[30] ^= 0x01;  // inside IHDR: its CRC no longer matches
    std::string pngEnorme = Png(1, 1, 6, {0, 0, 0, 0});
    {
        std::string ihdr;
        Be32(ihdr, 20000);
        Be32(ihdr, 20000);
        ihdr += std::string{8, 6, 0, 0, 0};
        pngEnorme = std::string("\x89PNG\r\n\x1a\n", 8);
        Chunk(pngEnorme, "IHDR", ihdr);
        // The one-byte IDAT cannot be inflated, so the expected size message shows the dimensions
        // are checked first.
        Chunk(pngEnorme, "IDAT", "x");
        Chunk(pngEnorme, "IEND", "");
    }
    Px ruido(32 * 32 * 4);  // noise, so that most of the file is scan data
    // Multiplying by i * i * 31 and keeping the low byte gives samples that JPEG compresses
    // poorly, so cutting the last 200 bytes lands in scan data.
    for (size_t i = 0; i < ruido.size(); ++i) ruido[i] = static_cast<std::uint8_t>(i * i * 31);
    const std::string jpeg = CodificarJPEG(Feita(32, 32, ruido), 90);
    const std::string bmp = Bmp(2, 2, 24, 0, "", std::string(16, '\x10'));

    struct Caso {
        const char* nome;
        std::string bytes;
        const char* trecho;
    };
    // Every message names "logo.png", the name given, even when the bytes are JPEG or BMP.
    const Caso casos[] = {
        {"empty", "", "Imagem \"logo.png\" vazia"},
        {"unknown", "GIF89a\x01\x00",
         "formato não reconhecido: o conteúdo não é PNG, JPEG nem BMP"},
        {"png cut short", png.substr(0, png.size() / 2), "Imagem PNG \"logo.png\" inválida"},
        {"png bad crc", crcErrado, "Imagem PNG \"logo.png\" inválida"},
        {"png too large", pngEnorme, "grande demais: 20000 x 20000 pixels"},
        {"jpeg cut short", jpeg.substr(0, jpeg.size() - 200),
         "Imagem JPEG \"logo.png\" incompleta"},
        {"jpeg no frame", std::string("\xFF\xD8\xFF\xD9", 4), "Imagem JPEG \"logo.png\" inválida"},
        {"bmp cut short", bmp.substr(0, bmp.size() - 1), "dados de pixels incompletos"},
        {"bmp rle", Bmp(2, 2, 8, 1, Masks({0, 0}), std::string(8, '\0')),
         "compressão 1 não suportada"},
        {"bmp too large", Bmp(100000, 100000, 24, 0, "", ""), "grande demais"},
        {"bmp core header", std::string("BM\0\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0", 18) + "xxxxxxxx",
         "cabeçalho de 12 bytes não suportado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            DecodificarImagem(c.bytes, "logo.png");
            ADD_FAILURE() << "nothing raised";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
        }
    }
}

// Every prefix and every single-byte corruption of a small image of each format either
// decodes or raises EInvalidGraphic: never a crash, a hang or a read past the bytes (the
// sanitizer builds run this too).
TEST(Imagem, DamagedBytesNeverCrash) {
    Px px(5 * 3 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 37);
    const TImagem base = Feita(5, 3, px);
    for (const std::string& bom : {CodificarPNG(base), CodificarJPEG(base), CodificarBMP(base),
                                   Bmp(3, 1, 1, 0, Masks({0, 0xFFFFFF}), std::string(4, '\xFF'))}) {
        std::vector<std::string> danificados;
        // Prefixes of every length from 0 up to one byte short.
        for (size_t n = 0; n < bom.size(); ++n) danificados.push_back(bom.substr(0, n));
        for (size_t i = 0; i < bom.size(); ++i)
            for (char x : {'\xFF', '\x80', '\x01'}) {
                std::string d = bom;
                // XOR with 0xFF, 0x80 and 0x01 flips every bit, the top bit and the low bit of one
                // byte at a time.
                d[i] = static_cast<char>(d[i] ^ x);
                danificados.push_back(d);
            }
        for (const auto& d : danificados) {
            try {
                TImagem i = DecodificarImagem(d);
                // Whatever decodes must still have a pixel buffer of exactly width * height * 4
                // bytes.
                EXPECT_EQ(i.Pixels.size(), static_cast<size_t>(i.Largura) * i.Altura * 4);
            } catch (const EInvalidGraphic&) {}
        }
    }
}

// ---- encoding and files -------------------------------------------------------------------

TEST(Imagem, PngAndBmpRoundTripExactlyJpegClosely) {
    const Px opaco = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    const Px translucido = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255};
    for (const Px& px : {opaco, translucido}) {
        const TImagem i = Feita(3, 1, px);
        EXPECT_EQ(DecodificarImagem(CodificarPNG(i)).Pixels, px);
        // The BMP encoder keeps alpha, so translucent pixels survive exactly like in PNG.
        EXPECT_EQ(DecodificarImagem(CodificarBMP(i)).Pixels, px);
    }
    // a transparent pixel shows white in a JPEG
    TImagem j = DecodificarImagem(CodificarJPEG(Feita(1, 1, {0, 0, 0, 0}), 100));
    // The transparent black pixel comes back white, so alpha is laid over white before JPEG
    // encoding.
    EsperarPerto(j.Pixels, {255, 255, 255, 255}, 2);
    // An empty image cannot be encoded.
    EXPECT_THROW(CodificarPNG(TImagem{}), EInvalidGraphic);
}

TEST(Imagem, FilesKeepTheOriginalBytesWhenTheFormatStaysAndConvertOtherwise) {
    test::TempDir dir;
    const std::string jpeg = CodificarJPEG(Feita(4, 2, Px(4 * 2 * 4, 200)), 75);
    TImagem i = DecodificarImagem(jpeg, "entrada.jpg");
    // The extension is matched without regard to case, and since the format is unchanged the kept
    // original bytes are written as they were.
    SalvarImagemArquivo(i, dir.file("mesmo.JPG"));
    EXPECT_EQ(test::ReadFile(dir.file("mesmo.JPG")), jpeg);  // the JPEG stays the JPEG it was

    SalvarImagemArquivo(i, dir.file("convertida.png"));
    TImagem p = CarregarImagemArquivo(dir.file("convertida.png"));
    EXPECT_EQ(p.Formato, TFormatoImagem::PNG);
    // PNG is lossless, so the converted file yields exactly the pixels decoded from the JPEG.
    EXPECT_EQ(p.Pixels, i.Pixels);
    SalvarImagemArquivo(i, dir.file("convertida.bmp"));
    EXPECT_EQ(CarregarImagemArquivo(dir.file("convertida.bmp")).Formato, TFormatoImagem::BMP);

    EXPECT_THROW(CarregarImagemArquivo(dir.file("nao_existe.png")), EInOutError);
    // A missing file or folder is EInOutError, not a graphic error.
    EXPECT_THROW(SalvarImagemArquivo(i, dir.file("pasta/nao/existe.png")), EInOutError);
}

}  // namespace
}  // namespace qv
