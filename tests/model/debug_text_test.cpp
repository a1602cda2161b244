/*
 * Pins the toString text of the element records and their view states, and checks that passwords,
 * codes and card numbers stay out of it. Sample records are filled with marked secrets, view
 * states are made from the same records, and a table pairs each expected text with a function that
 * produces the actual one. A single loop compares the texts and then searches them for the
 * secrets, so a new type needs only a new table row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/json_read.h"
#include "model/elements/connector_account_dto.h"
#include "model/elements/credit_card_dto.h"
#include "model/elements/device_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/password_history_entry.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"
#include "model/elements/trusted_contact_dto.h"
#include "model/views/connector_account_state.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/credit_card_state.h"
#include "model/views/empty_list_element_state.h"
#include "model/views/folder_for_display.h"
#include "model/views/iban_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/perso_device_state.h"
#include "model/views/secure_code_state.h"
#include "model/views/trusted_contact_state.h"

namespace tessaly {
namespace {

// Every secret below holds this marker; the card number is checked by its digits.
constexpr std::string_view kMarker = "S3CR3T";
// A new secret needs the marker in its value, or the search in the loop cannot notice it.
const std::string kPassword = "S3CR3T-password";
const std::string kCode = "S3CR3T-code";
const std::string kCvv = "S3CR3T-cvv";
// Grouped by spaces as a person would type it, which is why the loop searches for digits both from
// one group and across two.
const std::string kCardNumber = "4970 1012 3456 7890";
// The secret comes first, followed by algorithm, digits and period. Only the last three appear in
// the printed text.
const TotpUrlDescriptor kTotp{"S3CR3T-totp", "SHA1", 6, 30};
// The milliseconds are set so that the fraction is tested too: this prints as 2024-03-05
// 14:07:09.123Z, with month, day and hour padded to two digits.
const DateTime kDate = DateTime::utc(2024, 3, 5, 14, 7, 9, 123);

// Holds a function instead of a finished string, so the text is produced inside the loop, next to
// its checks.
struct Case {
    std::string expected;
    std::function<std::string()> text;
};

TEST(DebugTexts, ShowEveryFieldButTheSecrets)
{
    // The value is an object inside an object, to show that nested data prints in full, with
    // braces but without quotes.
    const auto accountData = std::vector{
        json::parseObject(R"({"type":"email","key":"mail","value":{"address":"a@b.c"}})")};
    // The password and totpV2 are set yet must be missing from the text, while the empty note must
    // still print as null. Designated initializers have to follow the order in which the members
    // are declared.
    const InternetAccountDTO account{.id = "a", .parentID = "0_0", .name = "Mail",
                                     .urls = {"https://m.example", "m.org"}, .login = "me",
                                     .password = kPassword, .note = std::nullopt, .totpV2 = kTotp};
    // The code is the secret here; the note is printed.
    const SecureCodeDTO code{.id = "c", .parentID = "f", .name = "Door", .code = kCode,
                             .note = "front"};
    // The note is not set and prints as null. accountData is not treated as secret, so its mail
    // address appears in the expected text.
    const ConnectorAccountDTO connector{.id = "k", .parentID = "0_0", .name = "Shop",
                                        .url = "https://shop.example", .login = "u-1",
                                        .password = kPassword, .accountData = accountData};
    // cardNumber and cvv are left out of the text altogether, not masked. The holder, the expiry
    // date and the postal code remain.
    const CreditCardDTO card{.id = "cc", .cardTitle = "Visa", .cardNumber = kCardNumber,
                             .nameOnCard = "J DOE", .expiryDate = kDate, .postalCode = "75001",
                             .cvv = kCvv};
    // Unlike the card number, the IBAN is printed in full, for the record and for its view state.
    const IbanDTO iban{.id = "i", .ibanTitle = "Bank", .ibanNumber = "FR76 3000",
                       .bic = "BNPAFRPP", .holderName = "J Doe"};
    const DeviceDTO device{.index = 2, .name = "Laptop", .appVersion = "1.2.3",
                           .creationDate = kDate};
    // Two flags are set and the others left at their defaults, so the text has to show both true
    // and false and would reveal most mix-ups between flags.
    const TrustedContactDTO contact{.id = "t", .name = "Ann", .serverVaultID = "v9",
                                    .invitationPending = true, .iHaveHisDataBackup = true};
    // Shared because the wrapper with depth and fold state takes its element through a pointer.
    // The second argument is the one printed as isOneElementSharedVault: true.
    const auto accountView = std::make_shared<const InternetAccountState>(
        InternetAccountState::fromDTO(account, true));

    // The functions capture the records above by reference, so the table must not outlive this
    // test. Those without a capture use only literals and the constants of the namespace.
    const Case cases[] = {
        {"FolderDTO(id: f, name: Work, parentID: 0_0, isSharedVault: true)",
         [] { return FolderDTO{"f", "Work", "0_0", true}.toString(); }},
        {"InternetAccountDTO(id: a, parentID: 0_0, name: Mail, urls: [https://m.example, m.org], "
         "login: me, note: null)",
         [&] { return account.toString(); }},
        {"SecureCodeDTO(id: c, parentID: f, name: Door, note: front)",
         [&] { return code.toString(); }},
        {"ConnectorAccountDTO(id: k, parentID: 0_0, name: Shop, url: https://shop.example, "
         "login: u-1, note: null, accountData: [{type: email, key: mail, value: {address: "
         "a@b.c}}])",
         [&] { return connector.toString(); }},
        {"CreditCardDTO(id: cc, cardTitle: Visa, nameOnCard: J DOE, expiryDate: 2024-03-05 "
         "14:07:09.123Z, postalCode: 75001)",
         [&] { return card.toString(); }},
        {"IbanDTO(id: i, ibanTitle: Bank, ibanNumber: FR76 3000, bic: BNPAFRPP, holderName: J Doe)",
         [&] { return iban.toString(); }},
        {"PasswordHistoryEntry(elementID: a, date: 2024-03-05 14:07:09.123Z)",
         [] { return PasswordHistoryEntry{"a", kPassword, kDate}.toString(); }},
        {"DeviceDTO(index: 2, name: Laptop, appVersion: 1.2.3, creationDate: 2024-03-05 "
         "14:07:09.123Z)",
         [&] { return device.toString(); }},
        {"TrustedContactDTO(id: t, name: Ann, serverVaultID: v9, invitationPending: true, "
         "hasMyDataBackup: false, iHaveHisDataBackup: true, hasMyMasterPasswordBackup: false, "
         "iHaveHisMasterPasswordBackup: false)",
         [&] { return contact.toString(); }},
        {"TotpUrlDescriptor(algorithm: SHA1, digits: 6, period: 30)",
         [] { return kTotp.toString(); }},
        {"TrashedFolderDTO(id: f, name: Work, parentID: 0_0, deletedAt: 2024-03-05 "
         "14:07:09.123Z, isSharedVault: false)",
         [] { return TrashedFolderDTO{"f", "Work", "0_0", kDate}.toString(); }},
        {"TrashedSecureCodeDTO(id: c, parentID: f, name: Door, note: null, deletedAt: 2024-03-05 "
         "14:07:09.123Z, isOneElementSharedVault: true)",
         [] {
             // Positional order is id, parentID, name, code, note, whereas TrashedFolderDTO takes
             // the name before the parentID. These are neighbouring strings, so a swap would
             // compile and show only in the text.
             return TrashedSecureCodeDTO{"c", "f", "Door", kCode, std::nullopt, kDate, true}
                 .toString();
         }},
        {"TrashedInternetAccountDTO(id: a, parentID: f, name: Mail, urls: [], login: me, note: "
         "n, deletedAt: 2024-03-05 14:07:09.123Z, isOneElementSharedVault: false)",
         [] {
             // The empty braces are the urls, which print as []. The last flag is omitted and
             // prints as false.
             return TrashedInternetAccountDTO{"a", "f", "Mail", {}, "me", kPassword, "n",
                                              kTotp, kDate}
                 .toString();
         }},
        {"CredentialElement{name: Work, id: sv1/f, parentID: sv1/0_0, isShared: true}",
         [] {
             // No shared flag is given here, yet the text says isShared: true for these ids
             // starting with "sv1/". The connector account further down, with the plain id k,
             // prints false.
             return FolderState({.id = "sv1/f", .name = "Work", .parentID = "sv1/0_0"})
                 .toString();
         }},
        {"FolderForDisplay(id: f, name: Work, parentID: 0_0, isSharedVault: false, "
         "elementCount: 3, listItemCount: 4, childrenFolderIds: [g, h])",
         [] {
             // The two counts differ on purpose, 3 and 4, so that exchanging them would change the
             // text.
             return FolderForDisplay({.id = "f", .name = "Work", .parentID = "0_0",
                                      .elementCount = 3, .listItemCount = 4,
                                      .childrenFolderIds = {"g", "h"}})
                 .toString();
         }},
        {"EmptyListElementState",
         [] { return EmptyListElementState("__empty__", "__empty__", "__empty__").toString(); }},
        {"InternetAccountState(id: a, parentID: 0_0, name: Mail, urls: [https://m.example, "
         "m.org], login: me, note: null, isOneElementSharedVault: true)",
         [&] { return accountView->toString(); }},
        {"SecureCodeState(note: front, isOneElementSharedVault: false, parentID: f, id: c)",
         [&] { return SecureCodeState::fromDTO(code).toString(); }},
        {"CredentialElement{name: Shop, id: k, parentID: 0_0, isShared: false}",
         [&] { return ConnectorAccountState::fromDTO(connector).toString(); }},
        {"CreditCardState(id: cc, cardTitle: Visa, nameOnCard: J DOE, expiryDate: 2024-03-05 "
         "14:07:09.123Z, postalCode: 75001)",
         [&] { return CreditCardState::fromDTO(card).toString(); }},
        {"Iban(id: i, ibanTitle: Bank, ibanNumber: FR76 3000, bic: BNPAFRPP, holderName: J Doe)",
         [&] { return IbanState::fromDTO(iban).toString(); }},
        {"DeviceState(index: 2, name: Laptop, appVersion: 1.2.3, creationDate: 2024-03-05 "
         "14:07:09.123Z)",
         [&] { return PersoDeviceState::fromDTO(device).toString(); }},
        {"TrustedContactState(id: t, name: Ann, invitationPending: true, hasMyDataBackup: false, "
         "iHaveHisDataBackup: true, hasMyMasterPasswordBackup: false, "
         "iHaveHisMasterPasswordBackup: false)",
         [&] { return TrustedContactState::fromState(contact).toString(); }},
        {"CredentialElementWithDepthAndFoldState{element: InternetAccountState(id: a, parentID: "
         "0_0, name: Mail, urls: [https://m.example, m.org], login: me, note: null, "
         "isOneElementSharedVault: true), depth: 2, isFolded: false, isForcedUnfolded: true}",
         [&] {
             // The wrapper prints its element's full text inside its own, so a secret shown by the
             // element would leak here as well. The arguments after the element are depth,
             // isFolded and isForcedUnfolded.
             return CredentialElementWithDepthAndFoldState(accountView, 2, false, true)
                 .toString();
         }},
    };
    for (const auto& c : cases) {
        const std::string text = c.text();
        // The exact match also fixes the order of the fields, so adding or moving one means
        // changing the row.
        EXPECT_EQ(text, c.expected);
        // These searches do not depend on the expected texts: if a row were updated to include a
        // secret, the comparison would pass but one of them would still fail.
        EXPECT_EQ(text.find(kMarker), std::string::npos) << text;
        // The last four digits alone count as a leak, so a shortened form such as "**** 7890"
        // fails too.
        EXPECT_EQ(text.find("7890"), std::string::npos) << text;
        // Finds the number printed with its spaces removed, even if its last group were masked.
        EXPECT_EQ(text.find("49701012"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace tessaly
