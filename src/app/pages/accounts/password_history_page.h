#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "model/elements/password_history_entry.h"

class QLabel;

namespace tessaly {

template <class T>
class ValueNotifier;

// One past password: its date, the password hidden until asked, copy and restore (not for the
// last entry, the current password).
class PasswordHistoryTile : public QWidget {
    Q_OBJECT
public:
    PasswordHistoryTile(PasswordHistoryEntry entry, bool isLast, std::function<void(QString)> onRestorePassword,
                        QWidget* parent = nullptr);
    ~PasswordHistoryTile() override;

    QString shownPassword() const;

private:
    void rebuild();

    PasswordHistoryEntry m_entry;
    std::unique_ptr<ValueNotifier<bool>> m_obscured;
    QLabel* m_password;
};

// The page of an account's past passwords, in the order given.
class PasswordHistory : public QWidget {
    Q_OBJECT
public:
    PasswordHistory(std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestorePassword,
                    QWidget* parent = nullptr);
};

}  // namespace tessaly
