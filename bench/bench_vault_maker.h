/*
 * Generates a long, plausible event history and writes it to disk as a sealed vault file.
 * VaultMaker draws names, choices and dates from one fixed-seed generator and one advancing clock,
 * so the order of draws shapes everything that follows. writeVaultFile() runs it in a forked
 * child, seals the JSON with kVaultPassword, and moves the finished file into place while the
 * parent waits.
 */
#pragma once

// The personal vaults the open benchmarks read: a vault used for years, of any size, made with the
// app's own events and written as the app writes its data file, its password hash at libsodium's
// smallest limits so that an open measures everything but the key derivation.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/date_time.h"
#include "model/events/all_events.h"
#include "model/perso/perso_data_file_content.h"
#include "model/perso/raw_perso_vault_content.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/password_text_reference.h"

namespace tessaly::bench {

// Seals the file and is also the password recorded in the history's last event; whoever opens the
// file needs this same value.
inline constexpr const char* kVaultPassword = "correct horse battery staple";

inline const char* const kVaultWords[] = {"Banque", "Boutique", "Mail",  "Forum",   "Energie", "Assurance",
                              "Voyage", "Cinema",   "Sante", "Impots",  "Musique", "Ecole",
                              "Travail", "Jeux",    "Presse", "Transport"};

// Meant for one content() call per object: a second call would carry on from the generator and
// clock where the first stopped and give a different history. Credential counts are cast to int
// for pick(), so they must fit in one.
class VaultMaker {
public:
    explicit VaultMaker(std::int64_t credentials) : m_credentials(credentials) {}

    // A vault used for years: a folder for every fifty credentials, mostly internet accounts
    // (a fifth of them reusing a common password), secure codes and a few partner accounts,
    // a quarter as many edits, moves and deletions, two devices and a backup key; the last
    // events are still queued.
    RawPersoVaultContent content()
    {
        std::vector<TessalyEvent> events;
        events.push_back(DeviceAdditionEvent(1, "Desktop", "7.5.0", date()));
        events.push_back(PasswordBackupKeyGenerationEvent(text(44)));
        events.push_back(DeviceAdditionEvent(2, "Laptop", "7.5.0", date()));
        // 10,000 credentials give 200 folders; fewer than 50 still give one, so that credentials
        // and moves have a folder to point to.
        const std::int64_t folders = std::max<std::int64_t>(1, m_credentials / 50);
        for (std::int64_t f = 0; f < folders; ++f) {
            // The first four folders stay at the root. After that about one in three is nested in
            // a folder of lower number, whose creation event therefore comes earlier in the
            // history.
            const std::string parent = f > 3 && pick(3) == 0 ? folderId(pick(static_cast<int>(f))) : "0_0";
            events.push_back(FolderCreationEvent(folderId(f), word(f) + " " + std::to_string(f), parent));
        }
        for (std::int64_t c = 0; c < m_credentials; ++c) {
            const std::string id = credentialId(c);
            const std::string parent = pick(5) == 0 ? "0_0" : folderId(pick(static_cast<int>(folders)));
            const std::string name = word(c * 7) + " " + text(6) + " " + std::to_string(c);
            // One roll decides the kind: 80% internet accounts, 15% secure codes, 5% connector
            // accounts.
            const int roll = pick(100);
            if (roll < 80) {
                events.push_back(InternetAccountCreationEvent(
                    id, name, {"https://www." + text(10) + ".example.com/login"},
                    "user" + std::to_string(pick(500)) + "@mail.example", password(),
                    pick(5) == 0 ? std::optional(text(40)) : std::nullopt,
                    pick(20) == 0 ? std::optional(TotpUrlDescriptor::fromSecret(text(32))) : std::nullopt, parent,
                    date()));
            } else if (roll < 95) {
                // Adding 100000 keeps the code at six digits, from 100000 to 999999, with no
                // leading zero to lose.
                events.push_back(SecureCodeCreationEvent(id, name, std::to_string(100000 + pick(900000)), parent,
                                                         pick(10) == 0 ? std::optional(text(30)) : std::nullopt));
            } else {
                boost::json::object entry{{"type", "email"}, {"key", "mail"},
                                          {"value", {{"address", text(8) + "@mail.example"}}}};
                events.push_back(ConnectorAccountCreationEvent(id, name, "https://partner.example.com", text(10),
                                                               text(20), std::nullopt, parent, date(),
                                                               {std::move(entry)}));
            }
        }
        // For 10,000 credentials this adds 2,500 events: around 1,000 password changes, 750
        // renames, 500 moves, 125 deletions and 125 address changes. Below four credentials there
        // are none.
        for (std::int64_t e = 0; e < m_credentials / 4; ++e) {
            const std::string id = credentialId(pick(static_cast<int>(m_credentials)));
            const int roll = pick(100);
            if (roll < 40) {
                events.push_back(InternetAccountPasswordEditionEvent(id, password(), date()));
            } else if (roll < 70) {
                events.push_back(InternetAccountNameEditionEvent(id, word(e) + " " + text(8), date()));
            } else if (roll < 90) {
                events.push_back(InternetAccountMoveEvent(id, folderId(pick(static_cast<int>(folders))), date()));
            } else if (roll < 95) {
                events.push_back(InternetAccountDeletionEvent(id, date()));
            } else {
                events.push_back(InternetAccountUrlsEditionEvent(
                    id, {"https://" + text(9) + ".example", "https://m." + text(9) + ".example"}, date()));
            }
        }
        events.push_back(MasterPasswordUpdate(2, kVaultPassword, date()));

        RawPersoVaultContent content;
        // List keys start at 1 and follow creation order; the last three events go to the queue
        // instead. With 10,000 credentials there are 12,704 events, so keys 1 to 12,701 are
        // filled. Even an empty vault makes five events, leaving two in the list.
        const std::size_t queued = 3;
        for (std::size_t i = 0; i < events.size(); ++i) {
            // Written as a sum because the sizes are unsigned and a subtraction could wrap.
            if (i + queued < events.size()) {
                content.eventList.insert_or_assign(static_cast<std::int64_t>(i + 1), std::move(events[i]));
            } else {
                content.eventQueue.push_back(std::move(events[i]));
            }
        }
        content.metadata.currentDeviceIndex = 1;
        content.metadata.syncID = text(24);
        content.metadata.syncAuthCode = text(32);
        content.metadata.syncKey = text(44);
        content.metadata.lastElementIndex = m_credentials;
        return content;
    }

private:
    // Gives 0 to n - 1, and 0 when n is zero or negative. Each call advances the generator, so
    // adding or removing one changes the data drawn after it.
    int pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(std::max(n, 1))); }
    std::string text(int length)
    {
        std::string out;
        for (int i = 0; i < length; ++i) out += static_cast<char>('a' + pick(26));
        return out;
    }
    std::string word(std::int64_t i) { return kVaultWords[i % (sizeof(kVaultWords) / sizeof(kVaultWords[0]))]; }
    // Folders count from 1_1 and credentials from 1_1000000, which keeps the two ranges apart as
    // long as there are fewer than a million folders.
    static std::string folderId(std::int64_t f) { return "1_" + std::to_string(f + 1); }
    static std::string credentialId(std::int64_t c) { return "1_" + std::to_string(1'000'000 + c); }
    std::string password()
    {
        // Only 300 common passwords exist, so in a vault of 10,000 each is shared by about five
        // accounts.
        if (pick(5) == 0) return "common-" + std::to_string(pick(300));
        return text(16);
    }
    // Steps forward by one minute plus up to 1,000 seconds, so each date is later than the one
    // drawn before it.
    DateTime date()
    {
        m_micros += 60'000'000 + pick(1'000'000'000);
        return DateTime::fromMicrosecondsSinceEpoch(m_micros, true);
    }

    std::int64_t m_credentials;
    std::mt19937 m_random{42};
    std::int64_t m_micros = 1'420'070'400'000'000;  // 2015-01-01
};

// Writes the data file of a vault of `credentials` credentials at `file`, in a child process so
// that its making leaves nothing in the caller's memory. Aborts when it could not.
inline void writeVaultFile(const std::filesystem::path& file, std::int64_t credentials)
{
    // The child gets only the calling thread, and locks held by other threads would stay held in
    // it, so call this before starting threads. The child leaves through _exit, which skips the
    // exit handlers and stdio buffers it inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        const RawPersoVaultContent content = VaultMaker(credentials).content();
        // Made anew for each file and not kept, so two files of the same size differ even though
        // their histories come from the same seed.
        const Bytes backupKey = TessalyCryptographyV2::generateSecretKeyForEncryption();
        const PersoDataFileContent lines{testing::sealPasswordText(content.toJsonString(), kVaultPassword),
                                         TessalyCryptographyV2::encryptWithSecretKey(kVaultPassword, backupKey)};
        const std::filesystem::path partial = file.string() + ".partial";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the rename. Writing beside the target and then renaming keeps a half-written file
        // from appearing under the final name.
        std::ofstream(partial, std::ios::binary) << lines.toString();
        std::filesystem::rename(partial, file);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal fails the first test, one that exits with an error the second.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(file)) std::abort();
}

}  // namespace tessaly::bench
