/*
 * Shows an urgent-message banner and a socket-error bar above the app's pages. The banner's
 * toggle() changes only the shared emergencyMessageBannerState; the widgets follow when rebuild()
 * reads that state again. BannerContainer listens to the same state, but only to decide whether
 * the banner is visible, and to a second notifier for the error bar. Both rebuild() methods drop
 * their subscriptions and take them anew on each run.
 */
#include "ui/widgets/banners/emergency_message_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>

#include "browser/pairing/browser_extension_config_stories.h"
#include "model/server/emergency_message.h"
#include "state/app/emergency_message_banner_state.h"
#include "ui/l10n/language.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/misc/web_link.h"

namespace tessaly {

namespace {

// A label that runs an action when clicked.
class BannerClickableLabel : public QLabel {
public:
    BannerClickableLabel(std::function<void()> action, QWidget* parent = nullptr)
        : QLabel(parent), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release, and only while the pointer is still over the label, so pressing and
        // then dragging away cancels the click as it does on a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_action();
    }

private:
    std::function<void()> m_action;
};

QString lightGreyCss()
{
    return QStringLiteral("color: %1; background: transparent;").arg(palette::css(palette::kLightGrey));
}

}  // namespace

QString emergencyMessageText(const EmergencyMessage& message, const QString& languageCode)
{
    if (message.texts) {
        const std::string keys[] = {languageCode.toStdString(), "en"};
        // Only a missing key moves the search on. For "fr" with texts for "de" and "en", the first
        // lookup misses and the second returns the English text; without "en" the loop ends and
        // the fixed text below is used.
        for (const std::string& key : keys) {
            const auto found = message.texts->find(key);
            if (found != message.texts->end()) return QString::fromStdString(found->second);
        }
    }
    return EmergencyMessageBanner::tr("The Tessaly team is currently working on the resolution of an incident.");
}

EmergencyMessageBanner::EmergencyMessageBanner(QWidget* parent)
    : QFrame(parent), m_subscriber(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("emergencyMessageBanner"));
    setStyleSheet(QStringLiteral("#emergencyMessageBanner { background: %1; }").arg(palette::css(palette::kErrorRed)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 8, 0);
    layout->setSpacing(0);

    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 24, 8);
    column->setSpacing(6);
    m_text = plainLabel({}, QuorvelFont::elementTitle());
    m_text->setObjectName(QStringLiteral("emergencyMessageText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(lightGreyCss());
    column->addWidget(m_text);
    // The link is read from the state at click time, not when the label is built, so the click
    // opens the link of the message current at that moment.
    auto* link = new BannerClickableLabel([] {
        const auto& message = emergencyMessageBannerState().value().message;
        if (message && message->link) openWebLink(QString::fromStdString(*message->link));
    });
    m_link = link;
    m_link->setObjectName(QStringLiteral("emergencyMessageLink"));
    m_link->setTextFormat(Qt::PlainText);
    m_link->setFont(QuorvelFont::bodySemiBold().font);
    m_link->setStyleSheet(lightGreyCss());
    column->addWidget(m_link);
    column->addStretch();
    m_scroll = plainScrollArea(new QScrollArea);
    m_scroll->setWidget(content);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 128); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The viewport is a widget of its own with its own background; without this it could cover the
    // banner's red.
    m_scroll->viewport()->setAutoFillBackground(false);
    // The stretch gives the scroll area the height that the tab row leaves free within the
    // banner's fixed height.
    layout->addWidget(m_scroll, 1);

    auto* tab = new QHBoxLayout;
    tab->setContentsMargins(0, 0, 0, 0);
    tab->addStretch();
    m_tabLabel = new BannerClickableLabel([] { toggle(); });
    m_tabLabel->setObjectName(QStringLiteral("emergencyMessageTab"));
    m_tabLabel->setTextFormat(Qt::PlainText);
    m_tabLabel->setFont(QuorvelFont::elementTitle().font);
    m_tabLabel->setStyleSheet(lightGreyCss());
    tab->addWidget(m_tabLabel);
    m_arrow = new QPushButton;
    m_arrow->setObjectName(QStringLiteral("emergencyMessageToggle"));
    m_arrow->setFlat(true);
    m_arrow->setCursor(Qt::PointingHandCursor);
    m_arrow->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 4px; }"
                                          "QPushButton:focus { %1 border-radius: 4px; padding: 2px; }")
                               .arg(focusRing()));
    m_arrow->setIconSize(QSize(24, 24));
    connect(m_arrow, &QPushButton::clicked, this, [] { toggle(); });
    tab->addWidget(m_arrow);
    layout->addLayout(tab);
    // Has to come last: rebuild() uses the widgets created above. It also sets the texts and the
    // arrow, which is why they are left empty until here, and it takes the first subscription.
    rebuild();
}

void EmergencyMessageBanner::toggle()
{
    // Works on a copy and stores it through setValue, so the change goes through the notifier that
    // the banner and its container listen to.
    EmergencyMessageBannerState state = emergencyMessageBannerState().value();
    state.isExpanded = !state.isExpanded;
    emergencyMessageBannerState().setValue(std::move(state));
}

void EmergencyMessageBanner::changeEvent(QEvent* event)
{
    // tr() gives the text for the language of the moment it is called, so the texts must be
    // fetched again. rebuild() also picks the message's text for the new language.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QFrame::changeEvent(event);
}

void EmergencyMessageBanner::rebuild()
{
    // Dropping the old subscriptions first keeps repeated rebuilds from piling them up.
    m_subscriber.clear();
    m_subscriber.subscriber().listen(emergencyMessageBannerState());
    const EmergencyMessageBannerState& state = emergencyMessageBannerState().value();
    const bool expanded = state.isExpanded;
    m_scroll->setVisible(expanded);
    // Without a message the previous text and link visibility simply stay; BannerContainer hides
    // the whole banner in that case.
    if (state.message) {
        m_text->setText(emergencyMessageText(*state.message, Language::localeName()));
        m_link->setVisible(state.message->link.has_value());
    }
    m_link->setText(tr("Click here for more information."));
    m_tabLabel->setText(tr("Urgent message"));
    // Unfolded, the message takes the place of the tab's words, and the arrow alone remains to
    // fold the banner.
    m_tabLabel->setVisible(!expanded);
    // A left-pointing arrow turned a quarter turn: up when unfolded, down when folded.
    const QPixmap arrow = materialIcon(MaterialGlyph::arrowBack, 24, Qt::white, devicePixelRatioF());
    m_arrow->setIcon(arrow.transformed(QTransform().rotate(expanded ? 90 : -90)));
    // The button has only an icon, so it borrows the tab's words for screen readers, even while
    // that label is hidden.
    m_arrow->setAccessibleName(m_tabLabel->text());
    // The height depends only on the flag, not on the text: 164 unfolded, 48 folded. A longer
    // message scrolls inside m_scroll.
    setFixedHeight(expanded ? kExpandedHeight : kCollapsedHeight);
    // Folded, the top margin goes too, so the tab row has the full 48 pixels to itself.
    layout()->setContentsMargins(16, expanded ? 16 : 0, 8, 0);
}

// The bar has no state of its own; BannerContainer decides when it is visible.
SocketErrorBar::SocketErrorBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("socketErrorBar"));
    setStyleSheet(QStringLiteral("#socketErrorBar { background: %1; }").arg(palette::css(palette::kWarningOrange)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(MaterialGlyph::warning, 24, Qt::white, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text = plainLabel({}, QuorvelFont::bodyNormal());
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(m_text, 1);
    m_text->setText(tr("Failed to setup socket server. Browser extension communication will not work. Try to restart your computer."));
}

void SocketErrorBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_text->setText(tr("Failed to setup socket server. Browser extension communication will not work. Try to restart your computer."));
    QFrame::changeEvent(event);
}

// Takes over pages: adding it to the layout makes this container its parent and thus its owner.
// The two bars are created without a parent and get theirs the same way.
BannerContainer::BannerContainer(QWidget* pages, QWidget* parent)
    : QWidget(parent), m_subscriber(this, [this] { rebuild(); }), m_banner(new EmergencyMessageBanner),
      m_socketError(new SocketErrorBar)
{
    setObjectName(QStringLiteral("bannerContainer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_socketError);
    column->addWidget(m_banner);
    // Hidden widgets take no room in a box layout, so with both bars hidden the pages get the full
    // height.
    column->addWidget(pages, 1);
    rebuild();
}

void BannerContainer::rebuild()
{
    m_subscriber.clear();
    m_subscriber.subscriber().listen(emergencyMessageBannerState());
    m_subscriber.subscriber().listen(BrowserExtensionConfigStories::showSocketErrorBannerNotifier());
    // Folding the banner also leads here, since the flag lives in the same state, but the message
    // is still set and the visibility doesn't change.
    m_banner->setVisible(emergencyMessageBannerState().value().message.has_value());
    m_socketError->setVisible(BrowserExtensionConfigStories::showSocketErrorBannerNotifier().value());
}

}  // namespace tessaly
