#pragma once

#include <array>
#include <cstdint>

#include <QToolButton>
#include <QWidget>

#include "state/engine/value_notifier.h"

namespace tessaly {

class CredentialListArea;
class CredentialListFolded;
class RebuildSubscriber;
class SpeedDial;

// The three segments of the strength bar, weak first: each count's share of the total in
// hundredths, remainders dropped.
std::array<int, 3> shieldFlexFactors(std::int64_t weak, std::int64_t medium, std::int64_t strong);

// The strength bar over the current vault's passwords, whatever the search and filters; empty
// while no account has a password. Each segment tells its count in its tooltip.
class ShieldStatistics : public QWidget {
    Q_OBJECT
public:
    explicit ShieldStatistics(QWidget* parent = nullptr);

    const std::array<std::int64_t, 3>& counts() const noexcept { return m_counts; }
    // Whether its owner wants it at all; it still hides while no account has a password.
    void setShown(bool shown);
    // The tooltip of the segment under that point, or nothing.
    QString tooltipAt(const QPoint& position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    std::array<QRect, 3> segments() const;

    RebuildSubscriber* m_subscriber;
    std::array<std::int64_t, 3> m_counts{};
    bool m_shown = true;
};

// Folds every folder of the tree, or unfolds them all when all are folded; absent while the tree
// has a single folder.
class BulkFoldingStateButton : public QToolButton {
    Q_OBJECT
public:
    explicit BulkFoldingStateButton(bool isInTrash, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    bool m_isInTrash;
    bool m_expands = false;
    RebuildSubscriber* m_subscriber;
};

// The body of the credentials tab: the strength bar, the fold button, the folded list (or the
// help text of an empty vault, or the no-match text) and the search footer with the filter button
// and the add menu.
class CredentialsView : public QWidget {
    Q_OBJECT
public:
    // `isPro`: the current vault's kind, which decides how shared folders are created.
    explicit CredentialsView(bool isPro, QWidget* parent = nullptr);

    CredentialListFolded* list() const;
    bool isAddMenuOpen() const { return m_addMenuOpen.value(); }
    void setAddMenuOpen(bool open) { m_addMenuOpen.setValue(open); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    // The room above the list: the strength bar's, and the fold button's while it shows.
    void keepListTop();
    // Tab follows the screen: the fold button, the list, the footer.
    void chainTabStopsAsShown();
    // The texts of the add menu and the buttons in the current language.
    void retranslate();

    bool m_isPro;
    ValueNotifier<bool> m_addMenuOpen{false};
    CredentialListArea* m_area;
    ShieldStatistics* m_shield;
    BulkFoldingStateButton* m_fold;
    QWidget* m_footer = nullptr;
    QToolButton* m_filterButton = nullptr;
    SpeedDial* m_addButton;
};

// The vault page's credentials and trash tabs show these views.
void installCredentialPages();

}  // namespace tessaly
