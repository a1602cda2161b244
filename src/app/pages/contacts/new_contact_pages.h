#pragma once

#include <optional>

#include <QWidget>

#include "core/date_time.h"
#include "model/perso/trusted_contact_data.h"

class QLineEdit;

namespace tessaly {

class FreezeSafeTextFormField;
class PhysicalDataTransferCodeInput;

// Step 1 of an invitation: the contact's name and the name the user signs it with. With an
// initial name, the existing contact of that name is re-invited.
class NewContactScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewContactScreen(std::optional<QString> initialName = std::nullopt, QWidget* parent = nullptr);

    void onNextPressed();

private:
    std::optional<QString> m_initialName;
    FreezeSafeTextFormField* m_contactName;
    FreezeSafeTextFormField* m_myName;
};

// Step 2 of an invitation: the code as a QR code, as text and inside a message to send.
class NewContactQRScreen : public QWidget {
    Q_OBJECT
public:
    NewContactQRScreen(QString contactName, QString myName, QString code, DateTime expiry, QWidget* parent = nullptr);

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Step 1 of an acceptance: the invitation code, typed or pasted.
class NewContactScanScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewContactScanScreen(QWidget* parent = nullptr);

    // Puts the code of a scanned link in the field; empties it for a link without one.
    void onScanned(const QString& link);
    void retrieveContactNameAndNavigate();

private:
    PhysicalDataTransferCodeInput* m_code;
};

// Step 2 of an acceptance: the name under which the inviter will appear.
class NewContactSetNameScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewContactSetNameScreen(TrustedContactData data, QWidget* parent = nullptr);

    void checkCode();

private:
    TrustedContactData m_data;
    FreezeSafeTextFormField* m_name;
};

// Opens the acceptance with a code from a link or elsewhere: the code page filled with it.
void openContactInvitationCode(const QString& code);
// Opens the name choice for an invitation already read (the link handler's success).
void openNewContactSetName(const TrustedContactData& data);

enum class ContactRestoreKind { dataBackup, masterPasswordBackup };

// The one-time recovery code the user gives a contact who lost their devices or password.
class ContactRestoreCodeScreen : public QWidget {
    Q_OBJECT
public:
    ContactRestoreCodeScreen(ContactRestoreKind kind, QString contactName, DateTime expiry, QString code,
                             QWidget* parent = nullptr);

    // The QR code's content.
    static QString restoreLink(ContactRestoreKind kind, const QString& code);
};

class ContactBackupToRestoreScreen : public ContactRestoreCodeScreen {
    Q_OBJECT
public:
    ContactBackupToRestoreScreen(QString contactName, DateTime expiry, QString code, QWidget* parent = nullptr)
        : ContactRestoreCodeScreen(ContactRestoreKind::dataBackup, std::move(contactName), expiry, std::move(code), parent)
    {
    }
};

class ContactMasterPasswordToRestoreScreen : public ContactRestoreCodeScreen {
    Q_OBJECT
public:
    ContactMasterPasswordToRestoreScreen(QString contactName, DateTime expiry, QString code, QWidget* parent = nullptr)
        : ContactRestoreCodeScreen(ContactRestoreKind::masterPasswordBackup, std::move(contactName), expiry,
                                   std::move(code), parent)
    {
    }
};

}  // namespace tessaly
