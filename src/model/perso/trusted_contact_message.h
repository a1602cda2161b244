#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <boost/json/object.hpp>

namespace tessaly {

// The sender invites the receiver to a personal shared vault. `sharedVaultSecret` is the Base64
// text of the shared vault's secret key.
struct SharedVaultMessage {
    static constexpr std::string_view tag = "sharedVault";
    std::string serverSharedVaultID;
    std::string sharedVaultSecret;
    friend bool operator==(const SharedVaultMessage&, const SharedVaultMessage&) = default;
};

// The sender has entrusted the receiver with a data backup.
struct DataBackupMessage {
    static constexpr std::string_view tag = "dataBackup";
    friend bool operator==(const DataBackupMessage&, const DataBackupMessage&) = default;
};

// The sender has withdrawn its data backup.
struct DropDataBackupMessage {
    static constexpr std::string_view tag = "dropDataBackup";
    friend bool operator==(const DropDataBackupMessage&, const DropDataBackupMessage&) = default;
};

// The sender entrusts the receiver with its latest password-backup key (Base64 text).
struct MasterPasswordBackupMessage {
    static constexpr std::string_view tag = "masterPasswordBackup";
    std::string passwordBackupKey;
    friend bool operator==(const MasterPasswordBackupMessage&,
                           const MasterPasswordBackupMessage&) = default;
};

// The sender has withdrawn its password-backup key.
struct DropMasterPasswordBackupMessage {
    static constexpr std::string_view tag = "dropMasterPasswordBackup";
    friend bool operator==(const DropMasterPasswordBackupMessage&,
                           const DropMasterPasswordBackupMessage&) = default;
};

// One message between the two sides of a trusted-contact relationship, in JSON with the
// discriminator "T". The tag is not stored: the reader picks the kind by it, so it always is the
// kind's own.
class TrustedContactMessage {
public:
    using Kind = std::variant<SharedVaultMessage, DataBackupMessage, DropDataBackupMessage,
                              MasterPasswordBackupMessage, DropMasterPasswordBackupMessage>;

    template <class K>
        requires std::is_constructible_v<Kind, K&&>
    TrustedContactMessage(K&& kind) : m_kind(std::forward<K>(kind))
    {
    }

    // Picks the kind by "T". Another value, or no "T", raises JsonReadError (key "T", class
    // "TrustedContactMessage") with the text Invalid union type "<value>"! (the word null for an
    // absent or null "T"); a missing or mistyped data key raises JsonReadError.
    static TrustedContactMessage fromJson(const boost::json::object& object);
    // The data keys, then "T".
    boost::json::object toJson() const;

    const Kind& kind() const noexcept { return m_kind; }
    std::string_view tag() const noexcept;

    // Calls the handler of the message's kind: sharedVault(serverSharedVaultID,
    // sharedVaultSecret), masterPasswordBackup(passwordBackupKey), the others with nothing.
    template <class DataBackup, class DropDataBackup, class DropMasterPasswordBackup,
              class MasterPasswordBackup, class SharedVault>
    decltype(auto) when(DataBackup&& dataBackup, DropDataBackup&& dropDataBackup,
                        DropMasterPasswordBackup&& dropMasterPasswordBackup,
                        MasterPasswordBackup&& masterPasswordBackup,
                        SharedVault&& sharedVault) const
    {
        switch (m_kind.index()) {
        case 0: {
            const auto& message = std::get<SharedVaultMessage>(m_kind);
            return sharedVault(message.serverSharedVaultID, message.sharedVaultSecret);
        }
        case 1:
            return dataBackup();
        case 2:
            return dropDataBackup();
        case 3:
            return masterPasswordBackup(
                std::get<MasterPasswordBackupMessage>(m_kind).passwordBackupKey);
        default:
            return dropMasterPasswordBackup();
        }
    }

    // "TrustedContactMessage.sharedVault(serverSharedVaultID: 42)"; keys and secrets left out.
    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const TrustedContactMessage&, const TrustedContactMessage&) = default;

private:
    Kind m_kind;
};

}  // namespace tessaly
