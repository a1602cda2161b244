#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>
#include <qcorotask.h>

class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace tessaly {

class ProSharedVaultRecipientCandidateList;
class RebuildSubscriber;

// An owner picks colleagues of the organisation to add to a professional shared vault: a search
// of their addresses (at most one per pause of 200 ms in typing), a selection, a confirmation,
// then one addition per address at the blind level. Pops with true once every address was added.
class ProSharedVaultRecipientAdditionScreen : public QWidget {
    Q_OBJECT
public:
    ProSharedVaultRecipientAdditionScreen(QString sharedVaultName, std::int64_t sharedVaultId,
                                          std::vector<std::string> recipientEmails, QWidget* parent = nullptr);
    ~ProSharedVaultRecipientAdditionScreen() override;

    const std::vector<std::string>& selection() const noexcept { return m_selection; }
    const std::string& searchText() const noexcept { return m_searchText; }

    void onSelectEmail(const std::string& email);
    void onSubmit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onChanged(const QString& text);
    void clearSearch();
    void rebuild();
    void placeAddButton();
    void addRow(QWidget* row);

    QString m_name;
    std::int64_t m_sharedVaultId;
    std::vector<std::string> m_recipientEmails;
    std::vector<std::string> m_selection;
    std::string m_searchText;
    QString m_pendingText;
    std::unique_ptr<ProSharedVaultRecipientCandidateList> m_candidates;
    std::function<void()> m_refresh;
    RebuildSubscriber* m_subscriber;
    QTimer* m_debounce;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QPushButton* m_add = nullptr;
};

// Pushes the page on the app's navigator; true when every selected address was added.
QCoro::Task<bool> openProSharedVaultRecipientAdditionScreen(QString sharedVaultName, std::int64_t sharedVaultId,
                                                            std::vector<std::string> recipientEmails);

}  // namespace tessaly
