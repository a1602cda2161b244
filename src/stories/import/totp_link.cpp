/*
 * Turns the text of a one-time-password link into the key an import stores: parsing and validation
 * come first, then the conversion, whose FormatException totpOfLinkText turns into an empty result
 * and importedTotp lets through.
 */
#include "stories/import/totp_link.h"

#include "core/format_exception.h"
#include "stories/totp/totp_stories.h"

namespace tessaly {

std::optional<Uri> validTotpUri(std::string_view text)
{
    auto uri = Uri::parse(text);
    if (!uri || !TotpStories::validateTotpUri(*uri)) return std::nullopt;
    return uri;
}

TotpUrlDescriptor importedTotp(const Uri& validLink)
{
    return TotpUrlDescriptor::fromValidatedUri(validLink).withLinkForm();
}

std::optional<TotpUrlDescriptor> totpOfLinkText(std::string_view text)
{
    const auto uri = validTotpUri(text);
    if (!uri) return std::nullopt;
    try {
        return importedTotp(*uri);
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

}  // namespace tessaly
