// One-time-password keys as a link, a key's JSON form (events, contents) and a KeePass entry's
// settings (one a line: algorithm, length, period, secret). A key is read or refused with the
// format or JSON error; a key read gives a code of its digits (6 when not positive, at most 10)
// and its link reads back as the same key, or the link is refused for an algorithm it cannot name.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/uri.h"
#include "fuzz/fuzz_support.h"
#include "model/elements/totp_url_descriptor.h"
#include "stories/totp/totp_stories.h"

namespace {

using namespace tessaly;

void check(const TotpUrlDescriptor& key)
{
    const std::int64_t digits = key.digits && *key.digits > 0 ? *key.digits : 6;
    fuzz::require(digits <= 10, "a key read has at most 10 digits");
    const std::string code = TotpStories::generateTotpAt(key, 1'700'000'000);
    fuzz::require(code.size() == static_cast<std::size_t>(digits), "a code has the key's digits");
    const std::int64_t left = TotpStories::remainingTotpSecondsAt(key, 1'700'000'000);
    fuzz::require(left >= 1, "a code lasts a while");
    (void)key.toString();
    (void)TotpDescriptorConverter::toJson(key);

    const auto link = fuzz::attempt<std::invalid_argument>([&] { return key.toOtpauthUrl(); });
    if (!link) return;
    const std::optional<Uri> uri = Uri::parse(*link);
    fuzz::require(uri && TotpStories::validateTotpUri(*uri), "a key's link is a valid link");
    TotpUrlDescriptor canonical = key;
    if (canonical.algorithm) {
        for (char& c : *canonical.algorithm) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    fuzz::require(TotpUrlDescriptor::fromValidatedUri(*uri) == canonical, "a key's link reads back as the key");
}

std::optional<std::string_view> line(std::string_view& text)
{
    if (text.empty()) return std::nullopt;
    const std::size_t end = text.find('\n');
    const std::string_view first = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::text(data, size);
    if (const std::optional<Uri> uri = Uri::parse(text); uri && TotpStories::validateTotpUri(*uri)) {
        if (const auto read = fuzz::attempt<FormatException>([&] { return TotpStories::extractDataFromUri(*uri); })) {
            check(read->totp);
        }
    }
    const auto object = fuzz::attempt<FormatException, JsonReadError>([&] { return json::parseObject(text); });
    if (object) {
        if (const auto key = fuzz::attempt<JsonReadError>([&] { return TotpDescriptorConverter::fromJson(*object); })) {
            check(*key);
            fuzz::require(TotpDescriptorConverter::fromJson(TotpDescriptorConverter::toJson(*key)) == *key,
                          "a key's JSON reads back as the key");
        }
    }
    std::string_view settings = text;
    const std::optional<std::string_view> algorithm = line(settings);
    const std::optional<std::string_view> digits = line(settings);
    const std::optional<std::string_view> period = line(settings);
    const std::string secret(line(settings).value_or(""));
    if (const auto key = fuzz::attempt<FormatException>(
            [&] { return TotpUrlDescriptor::fromKeepass(algorithm, digits, period, secret); })) {
        check(*key);
    }
    return 0;
}
