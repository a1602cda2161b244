#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QWidget>

#include "model/views/secure_code_state.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;
class SecureCodeForm;

// "New Code": adds a secure code to the current vault, then back to the vault page.
class SecureCodeCreationScreen : public QWidget {
    Q_OBJECT
public:
    explicit SecureCodeCreationScreen(std::optional<std::string> initialParentID = std::nullopt, QWidget* parent = nullptr);

    SecureCodeForm* form() const { return m_form; }

private:
    SecureCodeForm* m_form;
    RebuildSubscriber* m_subscriber;
};

// "Code edition": changes one secure code; back to the vault page after its synchronisation.
class SecureCodeEditionScreen : public QWidget {
    Q_OBJECT
public:
    explicit SecureCodeEditionScreen(std::string secureCodeId, QWidget* parent = nullptr);

    SecureCodeForm* form() const { return m_form; }

private:
    std::string m_id;
    SecureCodeForm* m_form;
};

// What an opened secure-code tile shows: the code in clear (copied by a tap or its button) and
// the note; "Forbidden access." cards without access to the secrets.
class SecureCodeTileContent : public QWidget {
    Q_OBJECT
public:
    // Follows the code of the current vault; nothing while that vault is not current.
    SecureCodeTileContent(std::string codeId, std::int64_t vaultIndex, QWidget* parent = nullptr);
    SecureCodeTileContent(const SecureCodeState& code, bool hasAccess, QWidget* parent = nullptr);

private:
    void follow();
    void showCode(const SecureCodeState* code, bool hasAccess);

    std::string m_codeId;
    std::int64_t m_vaultIndex = -1;
    QVBoxLayout* m_column;
    RebuildSubscriber* m_subscriber = nullptr;
};

void openSecureCodeCreation(std::optional<std::string> initialParentID = std::nullopt);
void openSecureCodeEdition(const std::string& secureCodeId);

}  // namespace tessaly
