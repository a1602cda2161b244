#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "app/pages/creation/create_vault_pages.h"
#include "model/vault_list/pro_vault_config.h"
#include "ui/rebuild/rebuild_subscriber.h"

class QLabel;
class QPushButton;

namespace tessaly {

class FreezeSafeTextFormField;

// The set-up URL field's check: required; a URI with a host whose scheme holds "http". The
// organisation server it names must be https (http only on 127.0.0.1), because the enrolment
// sends the device's keys there.
std::optional<QString> proSetupUrlValidator(const QString& text);

// After an organisation was verified: the single sign-on choice when the organisation offers
// single sign-on, else the e-mail page.
void pushProSetupNextPage(const ProVaultConfig& config, const QString& serverUrl);

// The loader's text while the organisation is checked: "Verifying " + its name + "...".
std::string verifyingLoaderText(const std::string& bankName);
// "This URL is not registered with Tessaly and is therefore not authorized."
QString notRegisteredMessage();

struct TextStyle;

// A wrapping plain text of the enrolment pages.
QLabel* enrolmentText(const QString& text, const TextStyle& style);
// The red text under an enrolment form; hidden while empty.
QLabel* enrolmentErrorLabel();
void setEnrolmentError(QLabel* label, const std::optional<QString>& text);

// Takes the organisation's set-up URL and verifies the organisation. A URL handed over by a link
// only fills the field: the server is contacted once the user pressed Continue.
class CreateProVaultScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreateProVaultScreen(const QString& setupUrl = {}, QWidget* parent = nullptr);

    void submit();
    QString urlText() const;
    QString errorText() const;

private:
    void onContinuePressed();

    FreezeSafeTextFormField* m_url;
    QLabel* m_error;
};

// Takes the professional e-mail address and asks the organisation for this device's access.
class ProVaultEmailSetupScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    ProVaultEmailSetupScreen(ProVaultConfig config, QString serverUrl, QWidget* parent = nullptr);

    void submit();

private:
    void onContinuePressed();

    ProVaultConfig m_config;
    QString m_serverUrl;
    FreezeSafeTextFormField* m_email;
    QLabel* m_error;
};

// Takes the code the organisation e-mailed, or asks for another e-mail. A device that waits for
// an administrator to accept it is told so: its code is mailed once accepted.
class EmailConfirmationScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmailConfirmationScreen(std::int64_t vaultIndex, bool awaitingAdministrator = false,
                                     QWidget* parent = nullptr);

    void submit();
    void onResendEmailPressed();

private:
    void onValidatePressed();
    void rebuild();

    std::int64_t m_vaultIndex;
    bool m_awaitingAdministrator;
    RebuildSubscriber m_vaults;
    QLabel* m_organisation;
    QLabel* m_email;
    QLabel* m_prompt;
    FreezeSafeTextFormField* m_code;
    QLabel* m_error;
};

}  // namespace tessaly
