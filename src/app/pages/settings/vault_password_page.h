#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>
#include <qcorotask.h>

namespace tessaly {

class RebuildSubscriber;
class TessalyException;

// The two stories of the forgotten-password procedure with a trusted contact, as the section
// below calls them; installed by the layer that holds them. Without them the section is absent.
struct ForgottenPasswordProcedureStories {
    using OnError = std::function<void(const TessalyException*)>;
    // onError, onSuccess, then the contact chooser (the chosen contact's id, or nothing).
    std::function<QCoro::Task<>(OnError, std::function<void()>, std::function<QCoro::Task<std::optional<std::string>>()>)>
        activate;
    // The contact's id, onError, onSuccess, the confirmation, then what is called instead of
    // onSuccess when only the synchronisation of the deactivation failed.
    std::function<QCoro::Task<>(std::string, OnError, std::function<void()>, std::function<QCoro::Task<bool>()>, OnError)>
        deactivate;
};
void setForgottenPasswordProcedureStories(ForgottenPasswordProcedureStories stories);

// The trusted contacts holding the master password backup of the current personal vault, and
// how to give it to another one or take it back.
class PersonalForgottenPasswordConfig : public QWidget {
    Q_OBJECT
public:
    explicit PersonalForgottenPasswordConfig(QWidget* parent = nullptr);

    static bool isAvailable();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RebuildSubscriber* m_subscriber;
};

// "Vault's password & biometry": defines, changes or removes the current vault's master password
// and switches its biometric unlock.
class VaultPassword : public QWidget {
    Q_OBJECT
public:
    explicit VaultPassword(QWidget* parent = nullptr);

    void onBiometricChanged(bool enabled);
    void onEditPasswordPressed();
    void onRemovePasswordPressed();
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildContent();
    RebuildSubscriber* m_subscriber;
    QWidget* m_content = nullptr;
    int m_redraws = 0;
};

}  // namespace tessaly
