// Links the app is opened with, by anyone who can make the user click one: recognised as at most
// one kind without failing, their query read with every name once (its last value, in the order
// names first came), and what each kind reads of them read without failing.
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/uri.h"
#include "core/uri_component.h"
#include "fuzz/fuzz_support.h"
#include "platform/sso/sso.h"
#include "stories/links/tessaly_app_links.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/setup/protocol_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text = fuzz::text(data, size);
    (void)isTessalyProtocolLink(text, "device-protocol", "code");
    const std::optional<Uri> link = Uri::parse(text);
    if (!link) return 0;

    const std::string query = link->query().value_or("");
    const QueryParameters parameters = parseFormQuery(query);
    std::map<std::string, std::string> read;
    for (const auto& [name, value] : parameters) {
        fuzz::require(read.emplace(name, value).second, "a name comes once");
        fuzz::require(linkQueryParameter(*link, name).has_value(), "a parameter read is found");
    }
    // The rule itself, item by item: each named item sets its name's value.
    std::map<std::string, std::string> expected;
    for (std::string_view rest = query; !rest.empty();) {
        const std::string_view item = rest.substr(0, rest.find('&'));
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
        const std::size_t equals = item.find('=');
        if (item.empty() || equals == 0) continue;
        expected[formDecode(item.substr(0, equals))] =
            equals == std::string_view::npos ? std::string() : formDecode(item.substr(equals + 1));
    }
    fuzz::require(read == expected, "every name keeps its last value");

    const std::optional<AppLinkKind> kind = TessalyAppLinks::recognise(*link);
    (void)SSO::isOpenidRedirectLink(*link);
    if (kind == AppLinkKind::proSetup) {
        const std::string server = ProSetupStory::extractServerUrlFromSetupUrl(link->toString());
        (void)fuzz::attempt<std::invalid_argument>([&] { return ProSetupStory::_serverUriWithDefaultBankId(server); });
    }
    return 0;
}
