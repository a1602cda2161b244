/*
 * Reads the list of Shamir changes that wait for a signature. listFromReply builds the bank name
 * map once, then reads each item with ShamirConfigChangeToApprove::fromMap, which reads the
 * configuration history through ShamirConfigForChangeApprovers::fromMap. That last step parses the
 * change separately, since it travels as JSON text within the JSON. One failing item aborts the
 * whole list.
 */
#include "model/shamir/shamir_change_to_approve.h"

#include <charconv>
#include <utility>

#include <boost/json/array.hpp>

#include "core/json_read.h"

namespace tessaly {

namespace {

// A decimal integer key of "shareholderEmails", optionally signed.
std::int64_t readIdKey(std::string_view key)
{
    std::string_view digits = key;
    // std::from_chars takes a leading "-" but not a "+", so the plus is dropped first: "+12" gives
    // 12.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing stops at the first character that is not a digit, so the end is compared too: "12a"
    // would otherwise read as 12. A number too large for 64 bits comes back as an error code.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw JsonReadError("Invalid integer key in \"shareholderEmails\"", "shareholderEmails",
                            "ShamirConfigForChangeApprovers");
    }
    return value;
}

}  // namespace

ShamirConfigForChangeApprovers ShamirConfigForChangeApprovers::fromMap(
    const boost::json::object& object)
{
    ShamirConfigForChangeApprovers config;
    for (auto& [key, email] : json::read<json::MapOf<json::Text>>(object, "shareholderEmails")) {
        config.shareholderEmails.emplace(readIdKey(key), std::move(email));
    }
    config.id = json::read<json::Integer>(object, "id");
    config.creatorEmail = json::read<json::Text>(object, "creatorEmail");
    config.createdAt = json::read<json::Date>(object, "createdAt");
    config.change = json::read<json::Text>(object, "change");
    // Needs config.change set just above; the text is kept as received beside its parsed form.
    config.parsedChange = ShamirChange::fromMap(json::parseObject(config.change));
    // Required by the format though this side does not use them.
    json::read<json::Text>(object, "name");
    json::read<json::Integer>(object, "minShares");
    json::read<json::Text>(object, "supportEmail");
    json::read<json::ListOf<json::Using<&ShamirChangeSignature::fromMap>>>(object,
                                                                           "changeSignatures");
    return config;
}

ShamirConfigChangeToApprove ShamirConfigChangeToApprove::fromMap(
    const boost::json::object& object, std::shared_ptr<const BankNames> allBanksMap)
{
    // Read only to require the key; the value is dropped.
    json::read<json::Text>(object, "bankPublicId");
    return {
        json::read<json::Text>(object, "bankName"),
        json::read<json::ListOf<json::Using<&ShamirConfigForChangeApprovers::fromMap>>>(
            object, "shamirConfigHistory"),
        std::move(allBanksMap),
    };
}

std::vector<ShamirConfigChangeToApprove> ShamirConfigChangeToApprove::listFromReply(
    const boost::json::object& reply)
{
    auto banks = std::make_shared<BankNames>();
    for (auto& [id, name] : json::read<json::MapOf<json::Text>>(reply, "allBanksMap")) {
        banks->insert_or_assign(std::move(id), std::move(name));
    }
    // From here on the map is read-only, and the items share it instead of each holding a copy.
    const std::shared_ptr<const BankNames> shared = std::move(banks);
    std::vector<ShamirConfigChangeToApprove> changes;
    const boost::json::array& items = json::read<json::Array>(reply, "changesToBeSigned");
    changes.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            changes.push_back(fromMap(json::Object::read(items[i]), shared));
        } catch (const JsonReadError& error) {
            // The path is built from the inside out, index first and then the list's key; a
            // failure in the third item adds "[2]".
            throw error.nestedIn("[" + std::to_string(i) + "]").nestedIn("changesToBeSigned");
        }
    }
    return changes;
}

}  // namespace tessaly
