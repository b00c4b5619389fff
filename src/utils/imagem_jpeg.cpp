// JPEG through libjpeg(-turbo). libjpeg reports a fatal error by calling back, and the callback
// must not return: it jumps (longjmp) back into the function that started the work. So that
// the jump skips no C++ destructor, each function below touches libjpeg only between its
// setjmp and its end, with plain locals, and owns nothing that needs destroying there.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "utils/imagem_formatos.h"

namespace qv::imagem_detalhe {

namespace {

struct ErroJpeg {
    jpeg_error_mgr pub;  // first: libjpeg sees a pointer to this member
    std::jmp_buf salto;
    char mensagem[JMSG_LENGTH_MAX];
    bool truncada;
};

[[noreturn]] void SairJpeg(j_common_ptr cinfo) {
    auto* erro = reinterpret_cast<ErroJpeg*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, erro->mensagem);
    std::longjmp(erro->salto, 1);
}

// Warnings stay quiet, except that data ending before the image does is an error here:
// libjpeg would fill the rest with grey and call it a picture.
void AvisoJpeg(j_common_ptr cinfo, int nivel) {
    if (nivel < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* erro = reinterpret_cast<ErroJpeg*>(cinfo->err);
        erro->truncada = true;
    }
}

// Adobe CMYK JPEGs store the inks inverted; others as they are.
void CmykParaRgba(const JSAMPLE* cmyk, std::uint8_t* rgba, JDIMENSION largura, bool invertido) {
    for (JDIMENSION x = 0; x < largura; ++x, cmyk += 4, rgba += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!invertido) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        rgba[0] = static_cast<std::uint8_t>(c * k / 255);
        rgba[1] = static_cast<std::uint8_t>(m * k / 255);
        rgba[2] = static_cast<std::uint8_t>(y * k / 255);
        rgba[3] = 255;
    }
}

enum class Resultado { Ok, Erro, Truncada };

struct Leitura {
    jpeg_decompress_struct cinfo;
    ErroJpeg erro;
};

// Reads the header into l->cinfo (l zeroed by the caller). False with l->erro.mensagem set on
// failure; the decompressor is destroyed then.
bool LerCabecalho(Leitura* l, const unsigned char* dados, size_t tamanho) {
    l->cinfo.err = jpeg_std_error(&l->erro.pub);
    l->erro.pub.error_exit = SairJpeg;
    l->erro.pub.emit_message = AvisoJpeg;
    l->erro.truncada = false;
    // destroying a decompressor that was never created does nothing: l arrives zeroed
    if (setjmp(l->erro.salto)) {
        jpeg_destroy_decompress(&l->cinfo);
        return false;
    }
    jpeg_create_decompress(&l->cinfo);
    jpeg_mem_src(&l->cinfo, dados, static_cast<unsigned long>(tamanho));
    jpeg_read_header(&l->cinfo, TRUE);
    const bool cmyk =
        l->cinfo.jpeg_color_space == JCS_CMYK || l->cinfo.jpeg_color_space == JCS_YCCK;
    l->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

// Decompresses into pixels (largura * altura * 4 bytes, already allocated) using linha
// (largura * 4 bytes) for CMYK rows; destroys the decompressor on every path.
Resultado LerPixels(Leitura* l, std::uint8_t* pixels, JSAMPLE* linha) {
    if (setjmp(l->erro.salto)) {
        jpeg_destroy_decompress(&l->cinfo);
        return Resultado::Erro;
    }
    jpeg_start_decompress(&l->cinfo);
    const bool cmyk = l->cinfo.out_color_space == JCS_CMYK;
    const bool invertido = l->cinfo.saw_Adobe_marker != 0;
    const size_t passo = static_cast<size_t>(l->cinfo.output_width) * 4;
    while (l->cinfo.output_scanline < l->cinfo.output_height) {
        std::uint8_t* destino = pixels + passo * l->cinfo.output_scanline;
        JSAMPROW linhas[1] = {cmyk ? linha : destino};
        jpeg_read_scanlines(&l->cinfo, linhas, 1);
        if (cmyk) CmykParaRgba(linha, destino, l->cinfo.output_width, invertido);
        if (l->erro.truncada) break;
    }
    const bool truncada = l->erro.truncada;
    if (truncada)
        jpeg_abort_decompress(&l->cinfo);
    else
        jpeg_finish_decompress(&l->cinfo);
    jpeg_destroy_decompress(&l->cinfo);
    return truncada ? Resultado::Truncada : Resultado::Ok;
}

struct Escrita {
    jpeg_compress_struct cinfo;
    ErroJpeg erro;
    unsigned char* saida;  // malloc'ed by libjpeg's memory destination
    unsigned long tamanho;
};

// Compresses opaque RGBA pixels (e zeroed by the caller); e->saida holds the file (free() it) when
// true.
bool Comprimir(Escrita* e, const std::uint8_t* rgba, int largura, int altura, int qualidade) {
    e->cinfo.err = jpeg_std_error(&e->erro.pub);
    e->erro.pub.error_exit = SairJpeg;
    e->erro.pub.emit_message = AvisoJpeg;
    e->saida = nullptr;
    e->tamanho = 0;
    // e arrives zeroed, so destroying before creation does nothing
    if (setjmp(e->erro.salto)) {
        jpeg_destroy_compress(&e->cinfo);
        std::free(e->saida);
        e->saida = nullptr;
        return false;
    }
    jpeg_create_compress(&e->cinfo);
    jpeg_mem_dest(&e->cinfo, &e->saida, &e->tamanho);
    e->cinfo.image_width = static_cast<JDIMENSION>(largura);
    e->cinfo.image_height = static_cast<JDIMENSION>(altura);
    e->cinfo.input_components = 4;
    e->cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, qualidade, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    const size_t passo = static_cast<size_t>(largura) * 4;
    while (e->cinfo.next_scanline < e->cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them
        JSAMPROW linhas[1] = {const_cast<JSAMPLE*>(rgba + passo * e->cinfo.next_scanline)};
        jpeg_write_scanlines(&e->cinfo, linhas, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    jpeg_destroy_compress(&e->cinfo);
    return true;
}

}  // namespace

TImagem LerJPEG(std::string_view bytes, const std::string& rotulo) {
    Leitura l{};
    if (!LerCabecalho(&l, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
        throw EInvalidGraphic(rotulo + " inválida: " + l.erro.mensagem);
    TImagem imagem;
    std::vector<JSAMPLE> linha;
    try {
        ExigirDimensoes(l.cinfo.image_width, l.cinfo.image_height, rotulo);
        imagem.Largura = static_cast<int>(l.cinfo.image_width);
        imagem.Altura = static_cast<int>(l.cinfo.image_height);
        imagem.Pixels.resize(static_cast<size_t>(imagem.Largura) * imagem.Altura * 4);
        linha.resize(static_cast<size_t>(imagem.Largura) * 4);
    } catch (...) {
        jpeg_destroy_decompress(&l.cinfo);
        throw;
    }
    switch (LerPixels(&l, imagem.Pixels.data(), linha.data())) {
        case Resultado::Ok: return imagem;
        case Resultado::Truncada:
            throw EInvalidGraphic(rotulo + " incompleta: os dados terminam antes do fim da imagem");
        case Resultado::Erro: break;
    }
    throw EInvalidGraphic(rotulo + " inválida: " + l.erro.mensagem);
}

std::string GerarJPEG(const TImagem& imagem, int qualidade) {
    // JPEG has no alpha: what shows through a transparent pixel is white
    std::vector<std::uint8_t> opaca(imagem.Pixels);
    for (size_t i = 0; i < opaca.size(); i += 4) {
        const unsigned a = opaca[i + 3];
        for (size_t c = 0; c < 3; ++c)
            opaca[i + c] = static_cast<std::uint8_t>((opaca[i + c] * a + 255 * (255 - a)) / 255);
        opaca[i + 3] = 255;
    }
    Escrita e{};
    if (!Comprimir(&e, opaca.data(), imagem.Largura, imagem.Altura, qualidade))
        throw EInvalidGraphic(std::string("Não foi possível gerar a imagem JPEG: ") +
                              e.erro.mensagem);
    std::string saida(reinterpret_cast<const char*>(e.saida), e.tamanho);
    std::free(e.saida);
    return saida;
}

}  // namespace qv::imagem_detalhe
