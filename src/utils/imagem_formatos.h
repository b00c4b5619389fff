#pragma once
// The decoders and encoders behind utils/imagem.h, one per format, and the checks they share.
// Not for use outside the image module: callers go through DecodificarImagem and friends.
#include <cstdint>
#include <string>
#include <string_view>

#include "utils/imagem.h"

namespace qv::imagem_detalhe {

// Raises EInvalidGraphic unless the size is positive and within the module's limits.
void ExigirDimensoes(std::int64_t largura, std::int64_t altura, const std::string& rotulo);
// "Imagem PNG" or "Imagem PNG \"logo.png\"": how messages name the image.
std::string Rotulo(TFormatoImagem formato, std::string_view nome);

TImagem LerPNG(std::string_view bytes, const std::string& rotulo);
TImagem LerJPEG(std::string_view bytes, const std::string& rotulo);
TImagem LerBMP(std::string_view bytes, const std::string& rotulo);

std::string GerarPNG(const TImagem& imagem);
std::string GerarJPEG(const TImagem& imagem, int qualidade);
std::string GerarBMP(const TImagem& imagem);

}  // namespace qv::imagem_detalhe
