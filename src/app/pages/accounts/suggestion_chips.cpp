/*
 * Shows suggestions for a form field as a sideways scrolling row of chips. setInput() stores the
 * typed text and rebuild() looks up the matches, then hands their texts to setChips() in the
 * shared base, which replaces the buttons and hides an empty row. Each rebuild also renews its
 * subscriptions, so a change in the underlying lists refreshes the chips without new typing.
 */
#include "app/pages/accounts/suggestion_chips.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

#include "app/pages/accounts/account_widgets.h"
#include "state/credentials/element_lists.h"
#include "stories/websites/perso_websites.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/layout/scroll_area.h"

namespace tessaly {

namespace {
constexpr int kRowHeight = 48;
}

SuggestionChipRow::SuggestionChipRow(const char* chipPrefix, QWidget* parent)
    : QScrollArea(parent), m_prefix(QString::fromLatin1(chipPrefix)), m_strip(new QWidget), m_row(new QHBoxLayout(m_strip))
{
    plainScrollArea(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(kRowHeight);
    // The row comes and goes as the user types: the fields under it stay where they are.
    keepRoomWhenHidden(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setAlignment(Qt::AlignTop);
    m_row->setSpacing(4);
    // This stretch remains the layout's last item for good: setChips() inserts chips before it and
    // counts on it when clearing.
    m_row->addStretch();
    setWidget(m_strip);
    hide();
}

void SuggestionChipRow::setChips(const QStringList& texts, std::function<void(int)> onPressed)
{
    // Equal texts keep the existing buttons and their first callback, so a callback must look up
    // its data when pressed rather than hold a snapshot. An empty list goes on, to reach the
    // hiding below.
    if (texts == m_texts && !texts.isEmpty()) return;
    m_texts = texts;
    // Stops at one item, the stretch. Deleting the layout item does not delete its widget, hence
    // the separate discardWidget() call.
    while (m_row->count() > 1) {
        QLayoutItem* item = m_row->takeAt(0);
        // The chip being pressed may be the one that asked for this rebuild.
        discardWidget(item->widget());
        delete item;
    }
    for (int i = 0; i < texts.size(); ++i) {
        auto* chip = new FilledPurpleButton([onPressed, i] { onPressed(i); }, texts[i]);
        chip->setObjectName(m_prefix + QString::number(i));
        chip->setAccessibleName(texts[i]);
        // A press must not pull the keyboard focus out of the field being typed in.
        chip->setFocusPolicy(Qt::NoFocus);
        // Room under the chips for the sideways scrollbar within the row's 48 pixels.
        chip->setFixedHeight(32);
        chip->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; }"));
        m_row->insertWidget(i, chip);
        chip->show();
    }
    setVisible(!texts.isEmpty());
}

WebsiteSuggestions::WebsiteSuggestions(std::function<void(const WebsiteConfig&)> onSelect, QWidget* parent)
    : SuggestionChipRow("websiteChip_", parent),
      m_onSelect(std::move(onSelect)),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("websiteSuggestions"));
    rebuild();
}

void WebsiteSuggestions::setInput(const QString& input)
{
    m_input = input;
    rebuild();
}

void WebsiteSuggestions::rebuild()
{
    // Dropped and listened to afresh on each run, so subscriptions do not pile up with every typed
    // letter.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(websiteListState());
    const std::vector<WebsiteConfig>& sites = websiteListState().value();
    m_shown = websitesMatching(sites, m_input.toStdString());
    QStringList names;
    for (const WebsiteConfig& site : m_shown) names << QString::fromStdString(site.name);
    setChips(names, [this](int index) {
        // Passes a copy, because the callback may lead back to setInput(), which replaces m_shown
        // while the callback still uses its argument.
        if (index < static_cast<int>(m_shown.size()) && m_onSelect) m_onSelect(WebsiteConfig(m_shown[static_cast<std::size_t>(index)]));
    });
}

LoginSuggestionRow::LoginSuggestionRow(std::function<void(const QString&)> onSelect, QWidget* parent)
    : SuggestionChipRow("loginChip_", parent),
      m_onSelect(std::move(onSelect)),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("loginSuggestions"));
    rebuild();
}

void LoginSuggestionRow::setInput(const QString& input)
{
    m_input = input;
    rebuild();
}

void LoginSuggestionRow::rebuild()
{
    m_subscriber->clear();
    const std::vector<std::string>& found = m_suggestions.use(m_input.toStdString(), m_subscriber->subscriber());
    QStringList texts;
    for (const std::string& text : found) texts << QString::fromStdString(text);
    setChips(texts, [this](int index) {
        // chipTexts() returns its own copy of the list, so the text stays valid during the
        // callback even if that changes the chips.
        if (index < chipTexts().size() && m_onSelect) m_onSelect(chipTexts().at(index));
    });
}

}  // namespace tessaly
