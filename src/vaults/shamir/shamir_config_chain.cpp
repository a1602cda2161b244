/*
 * Builds the statement that holders sign, throttles the check, and walks the configurations to
 * find the newest one that can be trusted. The walk needs the order given by sortedShamirConfigs:
 * it first checks the structure of the whole list, then moves trust forward one configuration at a
 * time, weighing the signatures of each against the holders of the one before. A broken link, a
 * bad signature or a lost trusted configuration throws, while too few approvals only stop the
 * walk.
 */
#include "vaults/shamir/shamir_config_chain.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/state_error.h"
#include "model/exceptions/shamir_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"

namespace tessaly {

namespace {

constexpr std::chrono::seconds kShamirCheckInterval{3600};

void appendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

[[noreturn]] void chainFails(std::string reason)
{
    throw IncorrectShamirConfigChainException(std::move(reason));
}

// How many shares of `trusted` approved `candidate` with a valid signature.
std::int64_t approvedShares(const ShamirConfigFootprint& trusted, const ShamirConfigForEndUser& candidate)
{
    // Only a holder's last signature is verified and counted, so a holder of 2 shares who signs
    // twice adds 2, not 4. The order of first appearance decides which bad signature is reported
    // first.
    std::vector<std::int64_t> signerOrder;
    std::map<std::int64_t, const ShamirChangeSignature*> lastSignature;
    for (const ShamirChangeSignature& signature : candidate.changeSignatures) {
        if (!lastSignature.contains(signature.holderVaultId)) signerOrder.push_back(signature.holderVaultId);
        lastSignature[signature.holderVaultId] = &signature;
    }
    const std::string id = std::to_string(candidate.id);
    std::int64_t approved = 0;
    for (const std::int64_t signer : signerOrder) {
        const ShamirChangeSignature& signature = *lastSignature.at(signer);
        // Signers are looked up in the trusted configuration, not in the candidate, so a candidate
        // cannot bring its own approvers.
        const auto holder = std::find_if(trusted.shareholders.begin(), trusted.shareholders.end(),
                                         [signer](const ShamirShareholderFootprint& s) { return s.vaultId == signer; });
        if (holder == trusted.shareholders.end()) {
            chainFails("A signature of someone who was not entitled to sign was found for config " + id + ".");
        }
        // Rebuilt from the candidate's own change text and id, so a signature made for another
        // configuration, or with the other answer, does not verify.
        const std::string statement = shamirApprovalStatement(candidate.rawChange, candidate.id,
                                                              signature.signedAt.toIso8601String(), signature.approved);
        bool verified = false;
        try {
            verified = TessalyCryptographyV2::verifyStringSignature(statement, signature.signature,
                                                                    holder->vaultSigningPubKey);
        } catch (const std::exception&) {
            verified = false;
        }
        if (!verified) {
            chainFails("A signature could not be verified for config " + id + ". Something has been tampered with.");
        }
        // A refusal must verify too, but adds nothing.
        if (signature.approved) approved += holder->nbShares;
    }
    return approved;
}

}  // namespace

std::string shamirApprovalStatement(const std::string& rawChange, std::int64_t shamirConfigId,
                                    const std::string& signedAt, bool approved)
{
    // The signature covers these exact bytes: another key order or an added space would invalidate
    // the existing signatures.
    std::string out = "{\"configChange\":";
    appendJsonString(out, rawChange);
    out += ",\"shamirConfigId\":" + std::to_string(shamirConfigId) + ",\"signedAt\":";
    appendJsonString(out, signedAt);
    out += ",\"approved\":";
    out += approved ? "true" : "false";
    out += '}';
    return out;
}

bool shouldRecheckShamirConfigs(std::optional<DateTime>& lastCheck, bool forced, const DateTime& now)
{
    // A last check at 10:00:00 still blocks at 11:00:00 and lets go just after. The time is
    // recorded when the check is granted, whatever its outcome.
    if (!forced && lastCheck && !(*lastCheck + kShamirCheckInterval).isBefore(now)) return false;
    lastCheck = now;
    return true;
}

std::vector<ShamirConfigForEndUser> sortedShamirConfigs(std::vector<ShamirConfigForEndUser> configs)
{
    // Configurations created at the same instant keep their incoming order.
    std::stable_sort(configs.begin(), configs.end(),
                     [](const ShamirConfigForEndUser& a, const ShamirConfigForEndUser& b) { return a.createdAt < b.createdAt; });
    return configs;
}

ShamirConfigForEndUser verifyShamirConfigChain(const std::vector<ShamirConfigForEndUser>& sorted,
                                               const std::optional<std::string>& trustedChange)
{
    if (sorted.empty()) throw StateError("No Shamir configuration to verify");
    for (const ShamirConfigForEndUser& config : sorted) {
        if (!config.isSelfMatching()) chainFails("The config " + std::to_string(config.id) + " is not self matching.");
    }
    if (sorted.front().change.previousShamirConfig) chainFails("Missing a seed config");
    for (std::size_t j = 1; j < sorted.size(); ++j) {
        // Each configuration must name as its predecessor exactly the one before it in the list.
        const auto& previous = sorted[j].change.previousShamirConfig;
        if (!previous || !(*previous == sorted[j - 1].change.thisShamirConfig)) {
            chainFails("Change chain is broken at config " + std::to_string(sorted[j].id));
        }
    }
    const ShamirConfigForEndUser* trusted = &sorted.front();
    bool found = trustedChange && sorted.front().rawChange == *trustedChange;
    for (std::size_t j = 1; j < sorted.size(); ++j) {
        // With minShares 3, approvals worth 2 and 1 move trust to this configuration. With the 2
        // alone the walk ends, the previous one is returned, and the signatures of later ones are
        // not looked at.
        if (approvedShares(trusted->change.thisShamirConfig, sorted[j]) < trusted->minShares) break;
        if (trustedChange && sorted[j].rawChange == *trustedChange) found = true;
        trusted = &sorted[j];
    }
    // Also reached when the stored change lies beyond the point where approvals ran out, so trust
    // never falls back behind it.
    if (trustedChange && !found) {
        chainFails("The trusted config stored in the vault was not found in the config chain, hence the config chain "
                   "cannot be trusted.");
    }
    return *trusted;
}

}  // namespace tessaly
