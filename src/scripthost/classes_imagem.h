#pragma once
// The picture classes as scripts see them: TPicture (Bitmap, Width, Height, LoadFromFile,
// SaveToFile) and its TBitmap (Width, Height, Empty, LoadFromFile, SaveToFile); assigning
// Picture.Bitmap copies the image. A script creates a picture with TPicture.Create and
// frees it; the bitmap it reads from Picture.Bitmap belongs to the picture.
#include "scripthost/reflexao.h"
#include "utils/picture.h"

namespace qv {

const TClasseInfo& ClasseTPicture();
const TClasseInfo& ClasseTBitmap();

}  // namespace qv

QV_CLASSE_SCRIPT(qv::TPicture, qv::ClasseTPicture);
QV_CLASSE_SCRIPT(qv::TBitmap, qv::ClasseTBitmap);
