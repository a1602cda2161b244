#pragma once

#include <functional>

#include <QToolButton>

class QVariantAnimation;

namespace tessaly {

class RebuildSubscriber;

// The cloud button of the vault page: the synchronisation indicator and the network, and a
// forced synchronisation when pressed (not while syncing, never offline).
class SyncButton : public QToolButton {
    Q_OBJECT
public:
    explicit SyncButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    std::function<void()> m_onPressed;
    RebuildSubscriber* m_subscriber;
    QVariantAnimation* m_turn;
    bool m_online = true;
};

}  // namespace tessaly
