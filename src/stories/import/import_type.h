#pragma once

#include <string_view>

namespace tessaly {

// The reader an import file goes to.
enum class ImportType { csv, keepass, xlsx, json };

// By the name's ending, case-sensitive: ".xml" KeePass, ".xlsx", ".json", anything else CSV.
ImportType importTypeFromFilename(std::string_view fileName);

}  // namespace tessaly
