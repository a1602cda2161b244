#pragma once

#include <optional>
#include <string_view>

#include "core/uri.h"

namespace tessaly {

// The link when it is a one-time-password link: scheme "otpauth", host "totp" and a "secret"
// parameter.
std::optional<Uri> validTotpUri(std::string_view text);

}  // namespace tessaly
