#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly {

class FreezeSafeTextFormField;

// The frame of every creation page: the scrolling body, the close cross that returns to the vault
// list, and the bottom bar with the back button (only with a back label) and the continue button
// (disabled without a continue action).
class CreateVaultScaffold : public QWidget {
    Q_OBJECT
public:
    CreateVaultScaffold(std::optional<QString> backLabel, std::function<void()> onBack, QString continueLabel,
                        QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_body; }
    QPushButton* continueButton() const { return m_continue; }
    void setContinueAction(std::function<void()> onContinue);

private:
    QVBoxLayout* m_body;
    QPushButton* m_continue;
    std::function<void()> m_onContinue;
};

// A selectable option card: a radio button and a card outlined in the primary colour when chosen.
class VaultSetupRadio : public QFrame {
    Q_OBJECT
public:
    VaultSetupRadio(const QString& objectName, QWidget* content, std::function<void()> onChosen, QWidget* parent = nullptr);

    void setChosen(bool chosen);
    QRadioButton* radio() const { return m_radio; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRadioButton* m_radio;
    QFrame* m_card;
    std::function<void()> m_onChosen;
};

// The kinds of vault a user can add, in the order the page shows them.
enum class CreateVaultChoice { personal, pro };

// The choice of the kind of vault to add.
class CreateVaultScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreateVaultScreen(QWidget* parent = nullptr);

    void choose(CreateVaultChoice choice);
    CreateVaultChoice choice() const { return m_choice; }
    // The administrator's pre-configured organisation, verified at once, or the set-up URL page.
    void onChooseCreateProVault();

private:
    CreateVaultChoice m_choice = CreateVaultChoice::personal;
    std::vector<VaultSetupRadio*> m_options;
    bool m_checking = false;
};

// The ways of creating a personal vault.
enum class PersoVaultCreationChoice { virgin, sync, recover };

class CreatePersoVaultScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreatePersoVaultScreen(QWidget* parent = nullptr);

    void choose(PersoVaultCreationChoice choice);

private:
    PersoVaultCreationChoice m_choice = PersoVaultCreationChoice::virgin;
    std::vector<VaultSetupRadio*> m_options;
};

// Names the new personal vault and takes the acceptance of the terms of use.
class CreateVirginVaultScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit CreateVirginVaultScreen(QWidget* parent = nullptr);

    void onFinishPressed();

private:
    void updateFinish();

    FreezeSafeTextFormField* m_name;
    QCheckBox* m_terms;
    bool m_nameFilled = false;
    bool m_running = false;
};

// Pops the page when it is the top page.
void popPageIfTop(QWidget* page);
// The vault name field of the creation pages: label, hint, the name rule checked as the user types.
FreezeSafeTextFormField* vaultNameFormField(const QString& hint, std::function<void(const QString&)> onSubmitted);
// A frameless vertical scroll area around the content.
QScrollArea* verticalScrollArea(QWidget* content);

// "You can also read our privacy policy", opening it in the browser.
QWidget* privacyPolicyTile();

}  // namespace tessaly
