#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// The devices tab of a personal vault: every device holding a synchronised copy, with the status
// the server last reported for it, and the danger notice while the vault lives on one device.
class PersoDeviceListView : public QWidget {
    Q_OBJECT
public:
    explicit PersoDeviceListView(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_rows;
};

}  // namespace tessaly
