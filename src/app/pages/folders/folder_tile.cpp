/*
 * Builds and paints the row that stands for one folder, and turns clicks and keys on it into a
 * single callback. The constructor puts the chevron, picture, name, count and warning on one
 * fixed-height line, with optional trash details under it behind depth bars. Mouse and keyboard
 * both end in tap(), which checks the disabled state before the callback runs. folderRowTexts()
 * words the count and the warning: the count is fixed at construction, while retranslate() sets
 * the warning and sets it again on a language change.
 */
#include "app/pages/folders/folder_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "model/views/folder_for_display.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/icons/folder_icon.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/depth_bars.h"

namespace tessaly {

namespace {

constexpr int kTileHeight = 40;
constexpr int kDetailsIndent = 12;

QString colourStyle(QRgb colour)
{
    return QStringLiteral("color: %1;").arg(palette::css(colour));
}

}  // namespace

// A count of zero or below leaves separator and count empty, so suffix() adds nothing for an empty
// folder; 3 elements give " • " and "(3)".
FolderRowTexts folderRowTexts(std::int64_t elementCount, bool isInCycle)
{
    FolderRowTexts texts;
    if (elementCount > 0) {
        texts.separator = QStringLiteral(" \u2022 ");
        texts.count = QStringLiteral("(%1)").arg(elementCount);
    }
    if (isInCycle) texts.cycle = QStringLiteral(" \u2022 \u26a0\ufe0f ") + FolderTile::tr("Cyclic tree!");
    return texts;
}

FoldChevron::FoldChevron(bool isFolded, bool isDisabled, QWidget* parent)
    : QWidget(parent), m_folded(isFolded), m_disabled(isDisabled)
{
    setObjectName(QStringLiteral("folderFoldChevron"));
    setFixedSize(24, kTileHeight);
    // Presses fall through to the row behind and on to the tile, so a click on the chevron counts
    // as a tap on the folder.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FoldChevron::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette::color(m_disabled ? palette::kDisabledGrey : palette::kNearBlack);
    // Drawn pointing right, then turned a quarter for an unfolded folder.
    painter.save();
    // Moving the origin to the chevron's middle makes the quarter turn happen around it: the tip
    // at (2.5, 0) lands on (0, 2.5) and points down.
    painter.translate(12, 9);
    if (!m_folded) painter.rotate(90);
    QPainterPath chevron;
    chevron.moveTo(-2.5, -5);
    chevron.lineTo(2.5, 0);
    chevron.lineTo(-2.5, 5);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    painter.restore();
    // Back in widget coordinates after restore(): the line covers x 11 to 13, centred on the
    // chevron's 12, and y 14 to 40, so it reaches the bottom edge of the row.
    if (!m_folded) painter.fillRect(11, kTileHeight - 26, 2, 26, palette::color(palette::kDepthBar));
}

// The callback is moved out of the options here, so the body has to test m_onTap and not
// options.onTap.
FolderTile::FolderTile(const FolderForDisplay& folder, Options options, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(options.onTap)), m_disabled(options.isDisabled)
{
    setObjectName(QStringLiteral("folderTile_%1").arg(QString::fromStdString(folder.id())));
    // A disabled row takes no focus, so Tab skips it and its key handler is not reached from the
    // keyboard.
    setFocusPolicy(m_disabled ? Qt::NoFocus : Qt::StrongFocus);
    if (!m_disabled && m_onTap) setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(folder.name()));

    auto* row = new QWidget(this);
    row->setFixedHeight(kTileHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(new FoldChevron(options.isFolded, m_disabled, row));
    auto* icon = new FolderIcon(folder, m_disabled, row);
    icon->setObjectName(QStringLiteral("folderTileIcon"));
    line->addWidget(icon);
    line->addSpacing(8);

    const QRgb ink = m_disabled ? palette::kDisabledGrey : palette::kNearBlack;
    m_name = new ElidedLabel(QString::fromStdString(folder.name()), row);
    m_name->setObjectName(QStringLiteral("folderTileName"));
    m_name->setFont(QuorvelFont::bodyNormal().font);
    m_name->setStyleSheet(colourStyle(ink));
    // As wide as its text while there is room; the count and the warning follow it directly.
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->addWidget(m_name, 0);

    m_count = plainLabel({}, QuorvelFont::bodyNormal(), row);
    m_count->setObjectName(QStringLiteral("folderTileCount"));
    // The cycle flag is false here because the warning has its own label, filled by retranslate().
    const FolderRowTexts texts = folderRowTexts(folder.elementCount(), false);
    if (!texts.count.isEmpty()) {
        // The label receives markup, so the plain wording is kept apart for countText().
        m_countText = texts.separator + texts.count;
        // The separator in light grey, the count in the text colour.
        m_count->setTextFormat(Qt::RichText);
        m_count->setText(QStringLiteral("<span style=\"color:%1\">&nbsp;\u2022 </span><span style=\"color:%2\">%3</span>")
                             .arg(palette::css(palette::kSeparatorGrey), palette::css(ink), texts.count));
    }
    m_count->setVisible(folder.elementCount() > 0);
    line->addWidget(m_count);

    m_cycle = plainLabel({}, QuorvelFont::bodyMedium(), row);
    m_cycle->setObjectName(QStringLiteral("folderTileCycle"));
    m_cycle->setStyleSheet(colourStyle(palette::kErrorRed));
    // Visibility alone tells whether the folder lies on a cycle: the label holds the warning text
    // in both cases.
    m_cycle->setVisible(options.isInCycle);
    line->addWidget(m_cycle);
    line->addStretch(1);
    if (options.trailing) line->addWidget(options.trailing, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(row);
    if (options.trashDetails) {
        auto* indented = new QWidget(this);
        auto* indent = new QHBoxLayout(indented);
        indent->setContentsMargins(kDetailsIndent, 0, 0, 0);
        indent->addWidget(options.trashDetails);
        // The details hang one level below the folder: a tile at depth 2 draws its details with
        // depth 3.
        column->addWidget(new FolderDepthBars(options.depth + 1, indented, true, this));
    }
    retranslate();
}

void FolderTile::paintEvent(QPaintEvent*)
{
    if (!hasFocus()) return;
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), 6);
}

QString FolderTile::nameText() const
{
    return m_name->fullText();
}

QString FolderTile::countText() const
{
    return m_countText;
}

QString FolderTile::cycleText() const
{
    // isVisibleTo() asks whether the label would show with the tile, so the answer also holds
    // before the tile itself is on screen.
    return m_cycle->isVisibleTo(this) ? m_cycle->text() : QString();
}

void FolderTile::retranslate()
{
    // The name and the count contain no translated words, so the warning is the one text to set
    // again.
    m_cycle->setText(folderRowTexts(0, true).cycle);
}

void FolderTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void FolderTile::tap()
{
    if (!m_disabled && m_onTap) m_onTap();
}

void FolderTile::mousePressEvent(QMouseEvent* event)
{
    // A press with another button clears the flag. Accepting the event keeps the press from
    // travelling on to the parent widget, even on a disabled row.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void FolderTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared before the callback can run. A press dragged off the tile and released
    // outside gives no tap.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void FolderTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tessaly
