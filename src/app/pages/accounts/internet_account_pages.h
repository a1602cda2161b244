#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

class InternetAccountForm;
class RebuildSubscriber;

// What a one-time-password link brings to a new account: its issuer as title, its login and key.
struct AccountCreationPrefill {
    std::string issuer;
    std::string login;
    TotpUrlDescriptor key;
};

// "New account": adds an internet account to the current vault, then back to the vault page.
class InternetAccountCreationScreen : public QWidget {
    Q_OBJECT
public:
    explicit InternetAccountCreationScreen(std::optional<std::string> initialParentID = std::nullopt,
                                           std::optional<AccountCreationPrefill> totpInitialData = std::nullopt,
                                           QWidget* parent = nullptr);

    InternetAccountForm* form() const { return m_form; }

private:
    void setCanSubmit(bool canSubmit);

    InternetAccountForm* m_form;
    RebuildSubscriber* m_subscriber;
};

// "Account edition": changes one account; the page closes once the changes are applied, before
// the synchronisation ends.
class InternetAccountEditionScreen : public QWidget {
    Q_OBJECT
public:
    explicit InternetAccountEditionScreen(std::string internetAccountID, QWidget* parent = nullptr);

    InternetAccountForm* form() const { return m_form; }

private:
    void setCanSubmit(bool canSubmit);

    std::string m_id;
    InternetAccountForm* m_form;
};

// Open the pages over the navigator's top page.
void openInternetAccountCreation(std::optional<std::string> initialParentID = std::nullopt,
                                 std::optional<AccountCreationPrefill> totpInitialData = std::nullopt);
void openInternetAccountEdition(const std::string& internetAccountID);

}  // namespace tessaly
