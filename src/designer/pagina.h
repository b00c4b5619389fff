#pragma once
// The designer's page (web/index.html, designer.css, designer.js), built into the program.
#include <optional>
#include <string_view>
#include <utility>

namespace qv::designer {

// The bytes of a file of the page by its name ("index.html"); nullopt for any other name.
std::optional<std::string_view> PageFile(std::string_view name);

}  // namespace qv::designer
