/*
 * Builds the page that lists an account's past passwords as a scrolling column of tiles, one per
 * entry. Each tile owns a boolean notifier that says whether its password is hidden. The eye
 * button works on that flag, the card's own action flips it, and a listener then rewrites the
 * label through rebuild(). Restoring is left to the callback given to the page, which every tile
 * passes the plain password.
 */
#include "app/pages/accounts/password_history_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/account_widgets.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "state/engine/value_notifier.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/language.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"

namespace tessaly {

PasswordHistoryTile::PasswordHistoryTile(PasswordHistoryEntry entry, bool isLast,
                                         std::function<void(QString)> onRestorePassword, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)), m_obscured(std::make_unique<ValueNotifier<bool>>(true))
{
    setObjectName(QStringLiteral("passwordHistoryTile"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString date = QString::fromStdString(
        getLocalizedYMDHmDateTimeString(m_entry.date, Language::locale().name().toStdString()));
    // Created empty, because rebuild() at the end of this constructor writes the first text,
    // hidden or not.
    m_password = TileCardTextSubtitle({});
    m_password->setObjectName(QStringLiteral("historyPassword"));
    auto* eye = new ObscureTextButton(*m_obscured, 20, QCoreApplication::translate("PasswordHistory", "password"));
    eye->setObjectName(QStringLiteral("historyEye"));
    // Gets the real password rather than the label's text, so copying works while the tile still
    // shows the masked form.
    auto* copy = new ClipboardButton(QString::fromStdString(m_entry.password), QCoreApplication::translate("PasswordHistory", "Password"), true);
    copy->setObjectName(QStringLiteral("historyCopy"));
    const QString password = QString::fromStdString(m_entry.password);
    // The callback and the password are captured by value, so this handler reads nothing from the
    // tile.
    QToolButton* restore = cardIconButton("historyRestore", MaterialGlyph::restore, QCoreApplication::translate("PasswordHistory", "Restore password"),
                                          [onRestorePassword, password] { onRestorePassword(password); });
    restore->setEnabled(!isLast);
    auto* card = new TileCard(date, m_password, [this] { m_obscured->setValue(!m_obscured->value()); }, {eye, copy, restore});
    card->textArea()->setObjectName(QStringLiteral("historyCardText"));
    layout->addWidget(card);
    // The listener covers later flips of the flag; the direct call after it fills the label for
    // the starting, hidden state.
    m_obscured->addListener([this] { rebuild(); });
    rebuild();
}

// Members are destroyed before the QWidget base deletes its children, so without this step the eye
// buttons would outlive m_obscured, which they were given by reference.
PasswordHistoryTile::~PasswordHistoryTile()
{
    // The eye listens to the flag this tile owns: it goes first.
    qDeleteAll(findChildren<ObscureTextButton*>());
}

QString PasswordHistoryTile::shownPassword() const
{
    return m_password->text();
}

void PasswordHistoryTile::rebuild()
{
    const QString password = QString::fromStdString(m_entry.password);
    m_password->setText(m_obscured->value() ? obscuredText(password) : password);
}

PasswordHistory::PasswordHistory(std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestorePassword,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("passwordHistoryPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(QCoreApplication::translate("PasswordHistory", "Password history"), [this] {
        // Pops only while this page is on top, so a press that arrives when another page covers it
        // cannot close that other page.
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->maybePop();
    }));
    auto* scroll = plainScrollArea(new QScrollArea);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 24, 12, 24 + 128);
    column->setSpacing(8);
    // With three entries only i = 2 is marked last, which turns its restore button off. An empty
    // list makes no tiles.
    for (std::size_t i = 0; i < entries.size(); ++i)
        column->addWidget(new PasswordHistoryTile(entries[i], i + 1 == entries.size(), onRestorePassword));
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch();
    scroll->setWidget(body);
    capContentWidth(scroll, 24);
    outer->addWidget(scroll, 1);
}

}  // namespace tessaly
