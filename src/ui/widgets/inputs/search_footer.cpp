#include "ui/widgets/inputs/search_footer.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"

namespace tessaly {

namespace {
double searchDebounceScale = 1.0;
constexpr int kFieldHeight = 48;
constexpr int kMagnifierSize = 24;
constexpr int kMagnifierLeft = 12;
// The box's right padding (the theme's), and where "Clear" stands within it.
constexpr int kFieldRightPadding = 12;
constexpr int kClearRight = 8;
constexpr int kClearGap = 4;
}  // namespace

SearchFooter::SearchFooter(const QString& query, std::function<void(const QString&)> onQueryChanged,
                           std::function<void()> onClear, QList<QWidget*> trailingButtons, QWidget* addMenu,
                           QWidget* parent)
    : QWidget(parent),
      m_onQueryChanged(std::move(onQueryChanged)),
      m_onClear(std::move(onClear)),
      m_debounce(new QTimer(this)),
      m_query(query)
{
    setObjectName(QStringLiteral("searchFooter"));
    // The band and the box come from the theme, whatever object names the callers give.
    setAttribute(Qt::WA_StyledBackground);
    setProperty(kButtonStyleProperty, QStringLiteral("searchFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    m_field = new QLineEdit(query, this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setProperty(kButtonStyleProperty, QStringLiteral("searchField"));
    m_field->setFixedHeight(kFieldHeight);
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // A line edit's own action icons are drawn at the small icon size: the magnifier is a picture
    // of the icons' size in front of the text, which the box's padding leaves room for.
    auto* magnifier = new QLabel(m_field);
    magnifier->setObjectName(QStringLiteral("searchMagnifier"));
    magnifier->setPixmap(materialIcon(MaterialGlyph::search, kMagnifierSize, palette::color(palette::kIconGrey),
                                      devicePixelRatioF()));
    magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
    magnifier->setGeometry(kMagnifierLeft, (kFieldHeight - kMagnifierSize) / 2, kMagnifierSize, kMagnifierSize);
    row->addWidget(m_field, 1);
    m_field->installEventFilter(this);
    // "Clear" lies over the right end of the field.
    m_clear = new QPushButton(m_field);
    m_clear->setObjectName(QStringLiteral("searchClearButton"));
    m_clear->setProperty(kButtonStyleProperty, QStringLiteral("text"));
    m_clear->setCursor(Qt::PointingHandCursor);
    auto* opacity = new QGraphicsOpacityEffect(m_clear);
    opacity->setOpacity(0.0);
    m_clear->setGraphicsEffect(opacity);
    m_clear->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clear->setEnabled(false);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_debounce->stop();
        m_field->clear();
        if (m_onClear) m_onClear();
    });
    if (!trailingButtons.isEmpty()) {
        for (QWidget* button : trailingButtons) {
            row->addSpacing(4);
            row->addWidget(button);
        }
        row->addSpacing(4);
    } else if (addMenu) {
        row->addSpacing(8);
    }
    if (addMenu) row->addWidget(addMenu);
    // Tab goes along the band as it shows, whoever made its buttons first.
    QWidget* previous = m_field;
    for (QWidget* next : trailingButtons) {
        setTabOrder(previous, next);
        previous = next;
    }
    if (addMenu) setTabOrder(previous, addMenu);
    m_debounce->setSingleShot(true);
    m_debounce->setTimerType(Qt::PreciseTimer);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        if (m_onQueryChanged) m_onQueryChanged(m_pendingText);
    });
    // Every edit restarts the wait, with the text of that edit.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_pendingText = text;
        m_debounce->start(std::chrono::milliseconds(
            static_cast<long long>(static_cast<double>(kDebounce.count()) / searchDebounceScale)));
    });
    retranslate();
}

void SearchFooter::setQuery(const QString& query)
{
    if (query == m_query) return;
    m_query = query;
    // The field shows the search in force, set elsewhere too (another tab's footer, a reset),
    // unless what is being typed is still to come.
    if (!m_debounce->isActive() && m_field->text() != query) m_field->setText(query);
    m_field->setFocus();
}

void SearchFooter::setShowClear(bool show)
{
    if (show == m_showClear) return;
    m_showClear = show;
    m_clear->setEnabled(show);
    m_clear->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
    placeClear();
    auto* fade = new QPropertyAnimation(m_clear->graphicsEffect(), "opacity", m_clear);
    fade->setDuration(100);
    fade->setEndValue(show ? 1.0 : 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SearchFooter::setTimeScale(double scale)
{
    searchDebounceScale = scale;
}

bool SearchFooter::debouncePending() const
{
    return m_debounce->isActive();
}

void SearchFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SearchFooter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeClear();
    if (!m_focused) {
        m_focused = true;
        m_field->setFocus();
    }
}

bool SearchFooter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_clear && watched == m_field && event->type() == QEvent::Resize) placeClear();
    return QWidget::eventFilter(watched, event);
}

void SearchFooter::placeClear()
{
    m_clear->adjustSize();
    m_clear->move(m_field->width() - m_clear->width() - kClearRight, (m_field->height() - m_clear->height()) / 2);
    // The text stops short of "Clear" only while it shows: the hint has the whole box otherwise.
    m_field->setTextMargins(0, 0, m_showClear ? m_clear->width() + kClearRight + kClearGap - kFieldRightPadding : 0, 0);
}

void SearchFooter::retranslate()
{
    m_field->setPlaceholderText(tr("Search a credential"));
    m_field->setAccessibleName(tr("Search a credential"));
    m_clear->setText(tr("Clear"));
    m_clear->setAccessibleName(tr("Clear"));
    placeClear();
}

}  // namespace tessaly
