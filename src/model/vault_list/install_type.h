#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

// How the app was installed.
enum class InstallType { store, msi };

// Absent gives store, "store" gives store, any other text msi.
InstallType installTypeFromJson(std::optional<std::string_view> text);
// The JSON form: "store" or "msi".
std::string_view installTypeName(InstallType type);
// "InstallType.store", the diagnostic form.
std::string_view toString(InstallType type);

}  // namespace tessaly
