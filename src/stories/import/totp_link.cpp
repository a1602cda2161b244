#include "stories/import/totp_link.h"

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

}  // namespace tessaly
