/*
 * Keeps a left margin free for the guide lines of a nested row and paints them there, with the
 * child laid out to their right. The subclasses only choose the line height and the gap before the
 * child.
 */
#include "ui/widgets/tiles/depth_bars.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/theme/palette.h"

namespace tessaly {

// The indent is computed from the clamped m_depth, which must stay declared before it. Depth 2
// with a gap of 8 gives 2 * 13 + 8 = 34.
DepthBars::DepthBars(int depth, int lineHeight, int gapAfter, QWidget* child, QWidget* parent)
    : QWidget(parent),
      m_depth(depth > 0 ? depth : 0),
      m_lineHeight(lineHeight),
      m_indent(m_depth > 0 ? m_depth * (kGap + kLineWidth) + gapAfter : 0),
      m_child(child)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_indent, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child, 1);
    if (m_depth > 0) setMinimumHeight(lineHeight);
}

void DepthBars::paintEvent(QPaintEvent*)
{
    if (m_depth == 0) return;
    QPainter painter(this);
    for (int level = 0; level < m_depth; ++level) {
        // Level 0 is drawn at x = 11, level 1 at x = 24.
        painter.fillRect(level * (kGap + kLineWidth) + kGap, 0, kLineWidth, m_lineHeight,
                         palette::color(palette::kDepthBar));
    }
}

CredentialDepthBars::CredentialDepthBars(int depth, bool showBars, QWidget* child, QWidget* parent)
    : DepthBars(showBars ? depth : 0, 56, 8, child, parent)
{
}

FolderDepthBars::FolderDepthBars(int depth, QWidget* child, bool isShort, QWidget* parent)
    : DepthBars(depth, isShort ? 18 : 40, 0, child, parent)
{
}

}  // namespace tessaly
