#include "reports/picture.h"

#include "reports/layout_json.h"
#include "utils/imagem.h"

namespace qv::report {

namespace {

std::shared_ptr<const Picture> FromImage(TImagem&& img) {
    auto p = std::make_shared<Picture>();
    p->width = img.Largura;
    p->height = img.Altura;
    p->rgba = std::move(img.Pixels);
    // A JPEG goes into the PDF as the JPEG it is.
    if (img.Formato == TFormatoImagem::JPEG) p->jpeg = std::move(img.Original);
    return p;
}

}  // namespace

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, const std::string& component) {
    try {
        return FromImage(DecodificarImagem(bytes, component));
    } catch (const Exception& e) {
        throw ELayoutError("imagem do componente " + component + ": " + e.what());
    }
}

std::shared_ptr<const Picture> LoadPictureFile(const std::string& path,
                                               const std::string& component) {
    try {
        return FromImage(CarregarImagemArquivo(path));
    } catch (const Exception& e) {
        throw ELayoutError("imagem do componente " + component + " (" + path + "): " + e.what());
    }
}

}  // namespace qv::report
