#pragma once

#include <optional>
#include <string_view>

#include "core/uri.h"
#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

// The link when it is a one-time-password link: scheme "otpauth", host "totp" and a "secret"
// parameter.
std::optional<Uri> validTotpUri(std::string_view text);

// The key of a valid one-time-password link as an import keeps it: an algorithm without a link
// form (empty, "MD5") gives way to the default, which computes the same codes, so that nothing
// imported can make a later export fail. Raises FormatException for digits or a period that are
// not decimal integers.
TotpUrlDescriptor importedTotp(const Uri& validLink);

// The key of a one-time-password link text as an import keeps it; nothing when the text is no
// valid link, or its digits or period are not decimal integers.
std::optional<TotpUrlDescriptor> totpOfLinkText(std::string_view text);

}  // namespace tessaly
