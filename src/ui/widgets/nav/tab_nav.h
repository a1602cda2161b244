#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace tessaly {

// One tab of a TabNav.
struct NavItemDescriptor {
    QString label;
    QIcon icon;  // null: none
    QString shortLabel;  // empty: none
    bool isSelected = false;
    std::function<void()> onPressed;
    bool hasBadge = false;
    QString objectName;
};

// One tab: its icon or its text (at most two lines), the badge dot, the selected look.
class NavTab : public QAbstractButton {
    Q_OBJECT
public:
    NavTab(NavItemDescriptor item, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const noexcept { return m_compact; }
    // What the tab shows in text, empty when it shows its icon.
    QString shownText() const;
    bool showsIcon() const;
    bool badgeVisible() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    NavItemDescriptor m_item;
    QLabel* m_text;
    QLabel* m_icon;
    QWidget* m_badge;
    bool m_compact = false;
};

// The segmented bar of tabs. Compact (icons, labels as tooltips) while the window is narrower
// than `compactBelowWidth`.
class TabNav : public QWidget {
    Q_OBJECT
public:
    TabNav(std::vector<NavItemDescriptor> items, int compactBelowWidth, QWidget* parent = nullptr);

    bool isCompact() const noexcept { return m_compact; }
    const std::vector<NavTab*>& tabs() const noexcept { return m_tabs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    std::vector<NavTab*> m_tabs;
    QWidget* m_row;
    QPointer<QWidget> m_watched;
    int m_compactBelowWidth;
    bool m_compact = false;
};

}  // namespace tessaly
