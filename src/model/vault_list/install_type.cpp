/*
 * Converts an install type to and from text. What installTypeName writes reads back as the same
 * value; the toString form does not, since "InstallType.store" would read as msi.
 */
#include "model/vault_list/install_type.h"

namespace tessaly {

InstallType installTypeFromJson(std::optional<std::string_view> text)
{
    return !text || *text == "store" ? InstallType::store : InstallType::msi;
}

std::string_view installTypeName(InstallType type)
{
    return type == InstallType::store ? "store" : "msi";
}

std::string_view toString(InstallType type)
{
    return type == InstallType::store ? "InstallType.store" : "InstallType.msi";
}

}  // namespace tessaly
