// The image loading of the file utilities: what the company-logo routine uses to put stored
// image bytes into a script's picture.
#include "platform/exception.h"
#include "utils/arquivo_utils.h"
#include "utils/imagem.h"
#include "utils/picture.h"

namespace qv {

void TQor_ArquivoUtils::CarregarImagemStream(const std::string& ImagemStream,
                                             std::string_view ExtensaoImagem,
                                             TBitmap* ImagemRetorno) const {
    Guard("CarregarImagemStream", [&] {
        // the extension only decides whether the bytes are taken as an image at all
        if (ExtensaoImagem.empty() || ExtensaoImagem.front() != '.' ||
            FormatoPorExtensao(ExtensaoImagem) == TFormatoImagem::Desconhecido)
            return;
        if (ImagemRetorno == nullptr) throw Exception("Imagem de retorno não informada");
        ImagemRetorno->SetImagem(DecodificarImagem(ImagemStream, ExtensaoImagem));
    });
}

}  // namespace qv
