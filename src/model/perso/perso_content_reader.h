#pragma once

#include <optional>
#include <string_view>

#include "model/perso/raw_perso_vault_content.h"

namespace tessaly::detail {

// A personal vault's content read in one pass over its JSON text, each event made from a small
// tree of its own in reused memory instead of a tree of the whole content: what
// RawPersoVaultContent::fromJsonString does with ordinary content. It gives the same content and
// the same reports as RawPersoVaultContent::fromJsonTree, and nothing at all (no report either)
// for a text that reader must judge: not JSON, another shape, a repeated key, a number beyond a
// double.
std::optional<RawPersoVaultContent> readPersoContentFast(std::string_view text);

}  // namespace tessaly::detail
