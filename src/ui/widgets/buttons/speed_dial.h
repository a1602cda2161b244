#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QPointer>
#include <QToolButton>

#include "state/engine/value_notifier.h"

namespace tessaly {

class RebuildSubscriber;

// One entry of an add menu: its icon, its label and what it does.
struct SpeedDialEntry {
    QIcon icon;
    QString label;
    std::function<void()> onTap;
    QString objectName;
};

// The round add button of a footer (plus sign, a cross while open) whose menu unfolds upwards.
// The menu is a child of `host` (an ancestor of the button), drawn over it: a separate window
// would need a compositor for its see-through background. The open state is the caller's flag:
// anything setting it opens the menu; a press outside, an entry or the button again closes it.
// An entry closes the menu before running its action.
class SpeedDial : public QToolButton {
    Q_OBJECT
public:
    SpeedDial(ValueNotifier<bool>& open, QWidget* host, std::vector<SpeedDialEntry> entries = {},
              QWidget* parent = nullptr);
    ~SpeedDial() override;

    // Replaces the entries, e.g. after a change of language; the menu keeps its open state.
    void setEntries(std::vector<SpeedDialEntry> entries);
    // The menu, hidden while closed.
    QWidget* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void fillMenu();
    void place();

    ValueNotifier<bool>& m_open;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_menu;
    std::vector<SpeedDialEntry> m_entries;
    RebuildSubscriber* m_subscriber = nullptr;
    int m_builtForWidth = -1;
};

}  // namespace tessaly
