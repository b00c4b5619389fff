#pragma once
// The picture classes scripts hold: TPicture, which owns one graphic, and TBitmap, that
// graphic. A bitmap here holds any image of utils/imagem.h with the format and bytes it came
// in, so a JPEG logo loaded into a picture reaches a report as that JPEG. Paths are the
// scripts' Windows paths ("\" separates folders).
#include <memory>
#include <string>

#include "utils/imagem.h"

namespace qv {

class TBitmap {
public:
    int Width() const { return FImagem.Largura; }
    int Height() const { return FImagem.Altura; }
    bool Empty() const { return FImagem.Vazia(); }
    const TImagem& Imagem() const { return FImagem; }
    void SetImagem(TImagem imagem) { FImagem = std::move(imagem); }
    // Replaces the image by the file's; on failure the bitmap keeps the image it had.
    void LoadFromFile(const std::string& FileName);
    // Writes the image in the format the file name asks for (see SalvarImagemArquivo).
    void SaveToFile(const std::string& FileName) const;
    void Assign(const TBitmap* Source);
    void Clear() { FImagem = TImagem(); }

private:
    TImagem FImagem;
};

class TPicture {
public:
    TPicture() : FBitmap(std::make_unique<TBitmap>()) {}
    // The picture's graphic; owned by the picture, never null.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    // Copies the image of Value (nil empties the picture).
    void SetBitmap(const TBitmap* Value) { FBitmap->Assign(Value); }
    int Width() const { return FBitmap->Width(); }
    int Height() const { return FBitmap->Height(); }
    void LoadFromFile(const std::string& FileName) { FBitmap->LoadFromFile(FileName); }
    void SaveToFile(const std::string& FileName) const { FBitmap->SaveToFile(FileName); }
    void Assign(const TPicture* Source) { FBitmap->Assign(Source ? Source->Bitmap() : nullptr); }

private:
    std::unique_ptr<TBitmap> FBitmap;
};

}  // namespace qv
