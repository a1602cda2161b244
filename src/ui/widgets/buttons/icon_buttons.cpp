/*
 * Buttons that show an icon and act on a secret, a value or a menu, together with the copy
 * operation behind the clipboard button. A press on that button goes through one replaceable
 * function, which by default reads the vault's preference, fills the clipboard and reports back
 * through callbacks that show a toast. The eye button keeps no state of its own: it flips a shared
 * flag and redraws itself when the flag changes. Texts made with tr() are set again on a language
 * change.
 */
#include "ui/widgets/buttons/icon_buttons.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

#include "core/error_reporter_interface.h"
#include "platform/native/secure_clipboard.h"
#include "platform/settings/secure_clipboard_pref_persistor.h"
#include "state/vaults/current_vault.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/menus/window_menu.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

constexpr int kCopyIconSize = 20;
constexpr int kDefaultIconSize = 24;

// The copy story as the clipboard buttons need it, until the stories offer it: a sensitive text is
// cleared after a while when the current vault's self-clearing preference is on (on when unset,
// and when no vault is current).
QCoro::Task<> copyThroughSecureClipboard(std::optional<std::string> text, bool isSensitive,
                                         std::function<void()> onError, std::function<void()> onSuccess)
{
    // Parameters are held by value because the coroutine may be suspended below while its caller
    // goes on.
    if (!text) co_return;
    std::exception_ptr failure;
    try {
        // Stays true unless a sensitive text is copied while a vault is current; only then is the
        // preference read.
        bool useSecureClipboard = true;
        const std::optional<CurrentVault> vault = currentVault().value();
        if (isSensitive && vault) {
            useSecureClipboard = co_await SecureClipboardPrefPersistor::isSecureClipboardActivated(vault->index);
        }
        co_await SecureClipboard::set(std::move(*text), isSensitive, useSecureClipboard);
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled after the try block, so an exception thrown by onSuccess is not taken for a failed
    // copy and does not lead to onError as well.
    if (failure) {
        errorReporter().reportException(failure, "storyCopyToClipboard");
        if (onError) onError();
    } else if (onSuccess) {
        onSuccess();
    }
}

// The one place where the current copy function is kept. It is created at the first call, so it
// does not depend on the order in which other globals are set up.
CopyToClipboard& copier()
{
    static CopyToClipboard copy = copyThroughSecureClipboard;
    return copy;
}

}  // namespace

void setCopyToClipboard(CopyToClipboard copy)
{
    // An empty function brings back the default, so copyToClipboard() always returns one that can
    // be called.
    copier() = copy ? std::move(copy) : CopyToClipboard(copyThroughSecureClipboard);
}

const CopyToClipboard& copyToClipboard()
{
    return copier();
}

// The flag is held by reference, so its notifier has to outlive the button.
ObscureTextButton::ObscureTextButton(ValueNotifier<bool>& obscured, std::optional<int> iconSize, const QString& label,
                                     QWidget* parent)
    : QToolButton(parent),
      m_obscured(obscured),
      m_iconSize(iconSize.value_or(kDefaultIconSize)),
      m_label(label),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(m_iconSize, m_iconSize));
    // The press only writes the flag; the new icon and tooltip come from rebuild(), which listens
    // to it.
    connect(this, &QToolButton::clicked, this, [this] { m_obscured.setValue(!m_obscured.value()); });
    rebuild();
}

void ObscureTextButton::rebuild()
{
    // Each run drops the earlier subscription before listening again, so they do not pile up. The
    // constructor's call makes the first one.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(m_obscured);
    const bool hidden = m_obscured.value();
    setIcon(materialButtonIcon(hidden ? MaterialGlyph::visibility : MaterialGlyph::visibilityOff, m_iconSize,
                               palette::color(palette::kIconGrey)));
    // With the label "password", a hidden secret gives "Show password" and a shown one "Hide
    // password". Without a label there is no tooltip, and the accessible name falls back to the
    // bare verb.
    const QString tip = m_label.isEmpty() ? QString() : hidden ? tr("Show %1").arg(m_label) : tr("Hide %1").arg(m_label);
    setToolTip(tip);
    setAccessibleName(tip.isEmpty() ? (hidden ? tr("Show") : tr("Hide")) : tip);
}

void ObscureTextButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) rebuild();
    QToolButton::changeEvent(event);
}

ClipboardButton::ClipboardButton(std::optional<QString> value, const QString& label, bool sensitive,
                                 std::optional<QString> buttonText, QWidget* parent)
    : WrappingPushButton(parent),
      m_value(std::move(value)),
      m_label(label),
      m_sensitive(sensitive),
      m_buttonText(std::move(buttonText))
{
    setCursor(Qt::PointingHandCursor);
    if (m_buttonText) {
        setProperty(kButtonStyleProperty, QStringLiteral("elevated"));
        setIcon(materialButtonIcon(MaterialGlyph::contentCopy, kCopyIconSize, Qt::white));
        // What it shows is what it copies: an address, a link, whole on a narrow window.
        setWrap(Wrap::anywhere);
    } else {
        setProperty(kButtonStyleProperty, QStringLiteral("icon"));
        setIcon(materialButtonIcon(MaterialGlyph::contentCopy, kCopyIconSize, palette::color(palette::kIconGrey)));
    }
    setIconSize(QSize(kCopyIconSize, kCopyIconSize));
    connect(this, &QPushButton::clicked, this, &ClipboardButton::copy);
    retranslate();
}

void ClipboardButton::retranslate()
{
    // A given button text is shown as it is, so only the icon form has a text to translate here.
    if (m_buttonText) {
        setText(*m_buttonText);
        setAccessibleName(*m_buttonText);
    } else {
        setToolTip(tr("Copy %1").arg(m_label));
        setAccessibleName(toolTip());
    }
}

void ClipboardButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QPushButton::changeEvent(event);
}

void ClipboardButton::copy()
{
    std::optional<std::string> text;
    if (m_value) text = m_value->toStdString();
    // Composed now and captured by value: the callbacks hold nothing of the button, which may be
    // gone by the time the copy ends.
    const QString success = tr("%1 copied to clipboard").arg(m_label);
    copyToClipboard()(std::move(text), m_sensitive, [] { TessalyNotifications::copyFailed(); },
                      [success] { TessalyNotifications::success(success); });
}

AddFieldButton::AddFieldButton(const QList<QAction*>& entries, QWidget* parent)
    : QPushButton(parent), m_menu(new QMenu(this))
{
    setProperty(kButtonStyleProperty, QStringLiteral("outlined"));
    setObjectName(QStringLiteral("addFieldButton"));
    setCursor(Qt::PointingHandCursor);
    for (QAction* entry : entries) {
        // The menu adopts entries without a parent and deletes them with itself; the others stay
        // with their owner, which must keep them alive as long as the menu offers them.
        if (!entry->parent()) entry->setParent(m_menu);
        m_menu->addAction(entry);
    }
    keepInsideWindow(m_menu);
    setMenu(m_menu);
    setText(tr("Add a field"));
    setAccessibleName(text());
}

void AddFieldButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setText(tr("Add a field"));
        setAccessibleName(text());
    }
    QPushButton::changeEvent(event);
}

QToolButton* popupMenuButton(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialButtonIcon(MaterialGlyph::moreVert, 24, palette::color(palette::kIconGrey)));
    button->setIconSize(QSize(24, 24));
    // The menu opens at the press itself, with no delay and no click signal needed. The style
    // sheet rule below removes the small arrow that a tool button with a menu would otherwise draw
    // over the dots.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    QMenu* menu = windowMenu(button);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px; }"));
    button->setMenu(menu);
    return button;
}

}  // namespace tessaly
