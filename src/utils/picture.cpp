#include "utils/picture.h"

#include "utils/arquivo_utils.h"

namespace qv {

void TBitmap::LoadFromFile(const std::string& FileName) {
    FImagem = CarregarImagemArquivo(CaminhoSistema(FileName));
}

void TBitmap::SaveToFile(const std::string& FileName) const {
    SalvarImagemArquivo(FImagem, CaminhoSistema(FileName));
}

void TBitmap::Assign(const TBitmap* Source) {
    if (Source == this) return;
    FImagem = Source ? Source->FImagem : TImagem();
}

}  // namespace qv
