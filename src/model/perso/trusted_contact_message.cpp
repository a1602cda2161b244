/*
 * Converts a message between its variant form and JSON. The reader compares "T" with the static
 * tag of each kind and builds the matching alternative; the other methods start from the
 * alternative held, so the written "T" cannot disagree with the data beside it. A new kind needs
 * its own branch in the reader, and in the writer and the hash too if it carries data.
 */
#include "model/perso/trusted_contact_message.h"

#include "core/hash_combine.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/perso/union_tag.h"

namespace tessaly {

TrustedContactMessage TrustedContactMessage::fromJson(const boost::json::object& object)
{
    const boost::json::value* tagValue = object.if_contains("T");
    const boost::json::string* tagText = tagValue != nullptr ? tagValue->if_string() : nullptr;
    // The view points into `object` and copies nothing, so it is valid only while the object is.
    const std::string_view tag =
        tagText != nullptr ? std::string_view(tagText->data(), tagText->size()) : "";
    if (tagText != nullptr) {
        if (tag == SharedVaultMessage::tag) {
            return SharedVaultMessage{json::read<json::Text>(object, "serverSharedVaultID"),
                                      json::read<json::Text>(object, "sharedVaultSecret")};
        }
        if (tag == DataBackupMessage::tag) {
            return DataBackupMessage{};
        }
        if (tag == DropDataBackupMessage::tag) {
            return DropDataBackupMessage{};
        }
        if (tag == MasterPasswordBackupMessage::tag) {
            return MasterPasswordBackupMessage{json::read<json::Text>(object, "passwordBackupKey")};
        }
        if (tag == DropMasterPasswordBackupMessage::tag) {
            return DropMasterPasswordBackupMessage{};
        }
    }
    // Reached by an unknown tag and by a "T" that is not a string: {"T": 5} leaves tagText null,
    // skips the comparisons and reports the 5.
    throw invalidUnionType(object, "TrustedContactMessage");
}

std::string_view TrustedContactMessage::tag() const noexcept
{
    // The view refers to a string literal of the kind, so it stays valid after the message is
    // gone.
    return std::visit([](const auto& message) { return message.tag; }, m_kind);
}

boost::json::object TrustedContactMessage::toJson() const
{
    boost::json::object out;
    // The three kinds without data match neither branch and write "T" alone.
    if (const auto* shared = std::get_if<SharedVaultMessage>(&m_kind)) {
        out["serverSharedVaultID"] = json::toValue(shared->serverSharedVaultID);
        out["sharedVaultSecret"] = json::toValue(shared->sharedVaultSecret);
    } else if (const auto* backup = std::get_if<MasterPasswordBackupMessage>(&m_kind)) {
        out["passwordBackupKey"] = json::toValue(backup->passwordBackupKey);
    }
    out["T"] = json::toValue(tag());
    return out;
}

std::string TrustedContactMessage::toString() const
{
    std::string text = "TrustedContactMessage." + std::string(tag()) + "(";
    if (const auto* shared = std::get_if<SharedVaultMessage>(&m_kind)) {
        text += "serverSharedVaultID: " + shared->serverSharedVaultID;
    }
    return text + ")";
}

std::size_t TrustedContactMessage::hashCode() const noexcept
{
    // The index goes in first because it is all that tells the kinds without data apart.
    std::size_t seed = hashValues(m_kind.index());
    if (const auto* shared = std::get_if<SharedVaultMessage>(&m_kind)) {
        hashCombine(seed, shared->serverSharedVaultID);
        hashCombine(seed, shared->sharedVaultSecret);
    } else if (const auto* backup = std::get_if<MasterPasswordBackupMessage>(&m_kind)) {
        hashCombine(seed, backup->passwordBackupKey);
    }
    return seed;
}

}  // namespace tessaly
