#pragma once

#include <QWidget>

namespace tessaly {

// The guides of a nested row: per level an 11-unit gap and a 2-unit line in the guide colour,
// then the child. Lines are as high as the rows they go with, so consecutive rows join them.
class DepthBars : public QWidget {
    Q_OBJECT
public:
    int depth() const noexcept { return m_depth; }
    int lineHeight() const noexcept { return m_lineHeight; }
    // Distance from the left edge to the child.
    int indent() const noexcept { return m_indent; }
    QWidget* child() const { return m_child; }

    static constexpr int kGap = 11;
    static constexpr int kLineWidth = 2;

protected:
    DepthBars(int depth, int lineHeight, int gapAfter, QWidget* child, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    int m_depth;
    int m_lineHeight;
    int m_indent;
    QWidget* m_child;
};

// A credential tile: lines 56 high and an 8-unit gap before the tile; none at depth 0 or when
// the bars are off (an open tile).
class CredentialDepthBars : public DepthBars {
    Q_OBJECT
public:
    CredentialDepthBars(int depth, bool showBars, QWidget* child, QWidget* parent = nullptr);
};

// A folder row (lines 40 high), or an empty-folder row or trash details (18 high when short).
class FolderDepthBars : public DepthBars {
    Q_OBJECT
public:
    FolderDepthBars(int depth, QWidget* child, bool isShort, QWidget* parent = nullptr);
};

}  // namespace tessaly
