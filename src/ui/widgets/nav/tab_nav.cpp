#include "ui/widgets/nav/tab_nav.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/theme/focus_ring.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

namespace {
constexpr int kTabIconSize = 24;
constexpr int kBadgeSize = 8;
}  // namespace

NavTab::NavTab(NavItemDescriptor item, QWidget* parent)
    : QAbstractButton(parent), m_item(std::move(item))
{
    setObjectName(m_item.objectName);
    setAccessibleName(m_item.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFont(QuorvelFont::tag().font);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!m_item.icon.isNull()) m_icon->setPixmap(m_item.icon.pixmap(kTabIconSize, kTabIconSize));
    column->addWidget(m_text);
    column->addWidget(m_icon);
    m_badge = new QWidget(this);
    m_badge->setObjectName(QStringLiteral("tabBadge"));
    m_badge->setFixedSize(kBadgeSize, kBadgeSize);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                               .arg(palette::css(palette::kWarningOrange))
                               .arg(kBadgeSize / 2));
    m_badge->setVisible(m_item.hasBadge);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_item.onPressed) m_item.onPressed();
    });
    setCompact(false);
}

void NavTab::setCompact(bool compact)
{
    m_compact = compact;
    const bool icon = showsIcon();
    m_icon->setVisible(icon);
    m_text->setVisible(!icon);
    m_text->setText(icon ? QString() : (compact && !m_item.shortLabel.isEmpty() ? m_item.shortLabel : m_item.label));
    setToolTip(compact ? m_item.label : QString());
    updateGeometry();
    update();
}

QString NavTab::shownText() const
{
    return m_text->isVisibleTo(this) ? m_text->text() : QString();
}

bool NavTab::showsIcon() const
{
    return m_compact && !m_item.icon.isNull();
}

bool NavTab::badgeVisible() const
{
    return m_badge->isVisibleTo(this);
}

void NavTab::paintEvent(QPaintEvent*)
{
    m_badge->move(width() - kBadgeSize - 4, 4);
    if (!hasFocus() && !m_item.isSelected) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (m_item.isSelected) {
        // A faint shadow under the white selected tab.
        painter.fillPath(shape.translated(0, 1), palette::color(palette::kFaintNavy));
        painter.fillPath(shape, Qt::white);
    }
    if (hasFocus()) paintFocusRing(painter, QRectF(rect()), 6);
}

void NavTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        focusNextChild();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

TabNav::TabNav(std::vector<NavItemDescriptor> items, int compactBelowWidth, QWidget* parent)
    : QWidget(parent), m_compactBelowWidth(compactBelowWidth)
{
    setObjectName(QStringLiteral("tabNav"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("tabNavRow"));
    m_row->setAttribute(Qt::WA_StyledBackground);
    m_row->setStyleSheet(QStringLiteral("#tabNavRow { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(palette::css(palette::kLightGrey), palette::css(palette::kFaintNavy)));
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(1);
    for (NavItemDescriptor& item : items) {
        auto* tab = new NavTab(std::move(item), m_row);
        row->addWidget(tab, 1);
        m_tabs.push_back(tab);
    }
    outer->addStretch(5);
    outer->addWidget(m_row, 90);
    outer->addStretch(5);
    // Made on a narrow window (a rebuild after a change of language), the bar is compact from the
    // start: with its full labels for a moment, it would hold the window wider than they allow.
    if (parent) follow();
}

bool TabNav::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(watched, event);
}

void TabNav::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void TabNav::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    follow();
}

void TabNav::follow()
{
    // The threshold is the window's width, not the bar's.
    QWidget* top = window();
    if (top != m_watched) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = top;
        if (top != this) top->installEventFilter(this);
    }
    const bool compact = top->width() < m_compactBelowWidth;
    if (compact == m_compact && !m_tabs.empty() && m_tabs.front()->isCompact() == compact) return;
    m_compact = compact;
    for (NavTab* tab : m_tabs) tab->setCompact(compact);
    // The bar's least width follows its tabs' (icons or short labels are narrower): the window
    // may then be as narrow as they allow, not as the full labels did. Under another page, Qt
    // would pass the change up only once this page shows again, after the window took the old
    // width: it is passed up at once.
    for (NavTab* tab : m_tabs) tab->updateGeometry();
    for (QWidget* widget = m_row; widget && !widget->isWindow(); widget = widget->parentWidget()) widget->updateGeometry();
}

}  // namespace tessaly
