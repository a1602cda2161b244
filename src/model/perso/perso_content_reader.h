#pragma once

#include <cstddef>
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

// About how much of a content's text one thread reads before it takes the next part.
inline constexpr std::size_t kContentPartBytes = 64 * 1024;

// The same reading with the event list cut between entries into parts of about `partBytes`, read
// at once through `shareOut` and joined in order: the same content and reports. A cut that turns
// out not to lie between two entries of the list, or parts that join into no content of one
// reader (an index twice, entries out of order, an unreadable entry), have the text read in turn.
std::optional<RawPersoVaultContent> readPersoContentFast(std::string_view text, const ShareOut& shareOut,
                                                         std::size_t partBytes = kContentPartBytes);

}  // namespace tessaly::detail
