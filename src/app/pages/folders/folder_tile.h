#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

class QLabel;

namespace tessaly {

class ElidedLabel;
class FolderForDisplay;

// What a folder row shows after the folder's name, wherever folders are listed: a light grey
// " • " and the element count in parentheses when the folder holds elements, and the red
// " • ⚠️ Cyclic tree!" when it lies on a cycle of parents; each empty when absent.
struct FolderRowTexts {
    QString separator;
    QString count;
    QString cycle;

    QString suffix() const { return separator + count + cycle; }
};
FolderRowTexts folderRowTexts(std::int64_t elementCount, bool isInCycle);

// One folder row, 40 high: the fold chevron (down with a connector line toward the children when
// unfolded), the folder picture, the name with its element count and the cyclic-tree warning,
// then `trailing` at the right end. A disabled row is grey and ignores taps; with trash details
// the details row stands under the tile, one level deeper.
class FolderTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int depth = 0;
        bool isFolded = false;
        bool isInCycle = false;
        bool isDisabled = false;
        std::function<void()> onTap;
        // Owned by the tile once given; nothing at the right end when null.
        QWidget* trailing = nullptr;
        QWidget* trashDetails = nullptr;
    };

    FolderTile(const FolderForDisplay& folder, Options options, QWidget* parent = nullptr);

    bool isDisabled() const noexcept { return m_disabled; }
    // The texts as the user reads them: the name, " • (n)" when the folder holds elements, and
    // " • ⚠️ Cyclic tree!" on a cycle (empty when absent).
    QString nameText() const;
    QString countText() const;
    QString cycleText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();
    void retranslate();

    std::function<void()> m_onTap;
    bool m_disabled;
    bool m_pressed = false;
    ElidedLabel* m_name;
    QLabel* m_count;
    QString m_countText;
    QLabel* m_cycle;
};

// The fold mark of a folder row: a chevron pointing right when folded, down otherwise, with a
// thin line down toward the children when unfolded.
class FoldChevron : public QWidget {
    Q_OBJECT
public:
    FoldChevron(bool isFolded, bool isDisabled, QWidget* parent = nullptr);
    bool isFolded() const noexcept { return m_folded; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_folded;
    bool m_disabled;
};

}  // namespace tessaly
