#pragma once
// Pictures of image components: decoded once per run from the layout's bytes, a file or a
// blob field.
#include <memory>
#include <string>
#include <string_view>

#include "reports/document.h"

namespace qv::report {

// ELayoutError naming the component when the bytes are not a PNG, JPEG or BMP image.
std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, const std::string& component);
// ELayoutError naming the component and the file when it cannot be read or decoded.
std::shared_ptr<const Picture> LoadPictureFile(const std::string& path,
                                               const std::string& component);

}  // namespace qv::report
