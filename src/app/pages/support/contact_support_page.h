#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace tessaly {

class FreezeSafeTextFormField;
class RebuildSubscriber;

// The support request form: the vault concerned (when it must be asked), the subject, the reply
// address, the message, and what the request carries besides.
class ContactSupportForm : public QWidget {
    Q_OBJECT
public:
    explicit ContactSupportForm(QWidget* parent = nullptr);

    std::optional<std::int64_t> selectedVault() const { return m_selectedVault; }
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildVaultChoice();
    void selectVault(std::optional<std::int64_t> index);
    bool validateMessage();

    RebuildSubscriber* m_subscriber;
    QWidget* m_vaultQuestion;
    QComboBox* m_vaults = nullptr;
    QComboBox* m_subject;
    FreezeSafeTextFormField* m_email;
    QPlainTextEdit* m_message;
    QLabel* m_messageError;
    std::optional<std::int64_t> m_selectedVault;
};

// "Need to be recontacted?": the title, the form and the help box, side by side from 900 pixels.
class ContactSupportPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactSupportPage(QWidget* parent = nullptr);

    bool isTwoColumns() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    QBoxLayout* m_arrangement;
    QWidget* m_main;
    QWidget* m_help;
};

}  // namespace tessaly
