#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "model/views/internet_account_state.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;
template <class T>
class ValueNotifier;

// What an opened internet-account tile shows: login, password (history, show, copy), password
// advice, one-time password, each web address and the note, each on its own card. Without access
// to the secrets the password, key and note are "Forbidden access." cards.
class InternetAccountTileContent : public QWidget {
    Q_OBJECT
public:
    // Follows the account of the current vault; nothing while that vault is not current.
    InternetAccountTileContent(std::string accountId, std::int64_t vaultIndex, QWidget* parent = nullptr);
    // One fixed account, with the access given.
    InternetAccountTileContent(InternetAccountState account, bool hasAccess, QWidget* parent = nullptr);
    ~InternetAccountTileContent() override;

    QString displayedPassword() const { return m_displayedPassword; }

private:
    void follow();
    void showAccount(std::shared_ptr<const InternetAccountState> account, bool hasAccess);
    void clearCards();
    QWidget* passwordCard(const InternetAccountState& account);
    QWidget* passwordAdvice(const InternetAccountState& account);
    QWidget* linkCard(const InternetAccountState& account, int index, const std::string& url);
    void openHistory();
    void restorePassword(QString password);

    std::string m_accountId;
    std::optional<std::int64_t> m_vaultIndex;
    std::shared_ptr<const InternetAccountState> m_account;
    bool m_hasAccess = false;
    std::unique_ptr<ValueNotifier<bool>> m_obscured;
    QString m_displayedPassword;
    std::string m_lastAccountPassword;
    QWidget* m_passwordText = nullptr;
    QVBoxLayout* m_column;
    RebuildSubscriber* m_subscriber = nullptr;
};

}  // namespace tessaly
