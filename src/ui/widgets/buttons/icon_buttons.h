#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <qcorotask.h>

#include "state/engine/value_notifier.h"
#include "ui/widgets/buttons/basic_buttons.h"

class QAction;
class QMenu;

namespace tessaly {

class RebuildSubscriber;

// Shows or hides a secret: an open eye while it is hidden, a crossed-out eye while it is shown.
// Pressing it flips the shared flag (true while hidden); the field owning the flag follows it.
// The vertical dots that open a popup menu of 48-pixel entries; the menu starts empty.
QToolButton* popupMenuButton(const QString& objectName, const QString& accessibleName, QWidget* parent = nullptr);

class ObscureTextButton : public QToolButton {
    Q_OBJECT
public:
    ObscureTextButton(ValueNotifier<bool>& obscured, std::optional<int> iconSize = std::nullopt,
                      const QString& label = {}, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ValueNotifier<bool>& m_obscured;
    int m_iconSize;
    QString m_label;
    RebuildSubscriber* m_subscriber;
};

// The copy operation: does nothing (and calls nothing) without a text, else copies it (sensitive
// texts through the secure clipboard) and calls onSuccess, or onError when the copy fails.
using CopyToClipboard = std::function<QCoro::Task<>(std::optional<std::string> text, bool isSensitive,
                                                    std::function<void()> onError, std::function<void()> onSuccess)>;
// The one the clipboard buttons use; replaceable (by the app, or a test).
void setCopyToClipboard(CopyToClipboard copy);
const CopyToClipboard& copyToClipboard();

// Copies a value: an icon button (tooltip "Copy " + label) or, with a button text, an elevated
// button with the copy icon. Success shows label + " copied to clipboard", failure the shared
// copy-failure toast; without a value nothing happens.
class ClipboardButton : public WrappingPushButton {
    Q_OBJECT
public:
    ClipboardButton(std::optional<QString> value, const QString& label, bool sensitive,
                    std::optional<QString> buttonText = std::nullopt, QWidget* parent = nullptr);

    void setValue(std::optional<QString> value) { m_value = std::move(value); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void copy();

    std::optional<QString> m_value;
    QString m_label;
    bool m_sensitive;
    std::optional<QString> m_buttonText;
};

// The theme's outlined button "Add a field"; pressing it opens its menu of entries, pressing it
// again closes the menu.
class AddFieldButton : public QPushButton {
    Q_OBJECT
public:
    explicit AddFieldButton(const QList<QAction*>& entries, QWidget* parent = nullptr);

    QMenu* entriesMenu() const { return m_menu; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QMenu* m_menu;
};

}  // namespace tessaly
