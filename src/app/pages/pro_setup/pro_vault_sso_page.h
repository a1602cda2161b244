#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "app/pages/creation/create_vault_pages.h"
#include "model/vault_list/pro_vault_config.h"

class QLabel;

namespace tessaly {

enum class EnrollmentMethod { sso, email };

enum class OpenidSuccessState { pending, redirected, success, authSuccessButEmailNeedsConfirmation };

// The single sign-on card: tag, title and explanation, and an open-in-new-window icon, or a check
// once the single sign-on succeeded.
QWidget* ssoChoiceContent(bool successState = false);
// The box around a choice card, navy when selected.
QWidget* choiceCardContainer(QWidget* child, bool selected);

// For an organisation that offers single sign-on: the choice between single sign-on (run on this
// page, in the external browser) and e-mail confirmation.
class ProVaultSsoOrMailConfigScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    ProVaultSsoOrMailConfigScreen(ProVaultConfig config, QString serverUrl, QWidget* parent = nullptr);

    void choose(EnrollmentMethod method);
    void submit();

    OpenidSuccessState state() const { return m_state; }
    std::optional<EnrollmentMethod> method() const { return m_method; }

private:
    void rebuild();
    // The single sign-on enrolled the vault of that index.
    void enrolled(OpenidSuccessState state, std::int64_t vaultIndex);
    QWidget* choiceCard(QWidget* content, EnrollmentMethod method, const char* objectName);

    ProVaultConfig m_config;
    QString m_serverUrl;
    std::optional<EnrollmentMethod> m_method;
    OpenidSuccessState m_state = OpenidSuccessState::pending;
    std::optional<std::int64_t> m_vaultIndex;
    std::optional<QString> m_error;
    QWidget* m_content = nullptr;
};

}  // namespace tessaly
