// The URL helpers over addresses typed by users, imported or sent by a web page.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/safe_uri.h"
#include "core/uri.h"
#include "core/uri_component.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text = fuzz::text(data, size);
    if (const std::optional<Uri> uri = Uri::parse(text)) {
        (void)getSafeOrigin(*uri);
        // An address's text form is an address again.
        fuzz::require(Uri::parse(uri->toString()).has_value(), "an address's text reads back");
    }
    (void)fuzz::attempt<std::exception>([&] { return getSafeOrigin(parseUnsafeUri(text)); });
    (void)urlWithCleanEnd(text);
    (void)urlWithouSensitiveData(text);
    (void)encodeUriComponent(text);
    const std::vector<std::string> urls{std::string(text)};
    (void)validUrls(urls);
    (void)getNonEmptyName("", text, "fallback");
    return 0;
}
