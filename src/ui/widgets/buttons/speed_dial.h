#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QToolButton>

#include "state/engine/value_notifier.h"

class QFrame;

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
// The open state is the caller's flag: anything setting it opens the menu; a tap outside, an entry
// or the button again closes it. An entry closes the menu before running its action.
class SpeedDial : public QToolButton {
    Q_OBJECT
public:
    SpeedDial(ValueNotifier<bool>& open, std::vector<SpeedDialEntry> entries, QWidget* parent = nullptr);
    ~SpeedDial() override;

    // The unfolded menu while it is open, else null.
    QFrame* menu() const { return m_menu; }

private:
    void follow();
    void showMenu();
    void hideMenu();

    ValueNotifier<bool>& m_open;
    std::vector<SpeedDialEntry> m_entries;
    RebuildSubscriber* m_subscriber;
    QFrame* m_menu = nullptr;
};

}  // namespace tessaly
