#pragma once

#include <QWidget>

#include "state/engine/listenable.h"
#include "ui/rebuild/rebuild_subscriber.h"

class QLabel;
class QVariantAnimation;

namespace tessaly {

// A spinner of two opposed arcs in one colour: line width 7, 50 across, one turn in 1.2 s, in a
// box 64 high.
class Loader : public QWidget {
    Q_OBJECT
public:
    explicit Loader(QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QVariantAnimation* m_turn;
};

// The app-wide veil over everything but the toasts while a story runs (loadingStateNotifier): it
// swallows every click and key, Escape included, and cannot be dismissed; only a work that can
// be cancelled shows a "Cancel" button under its text, and the button leaves the screen the
// moment the work stops offering it (the work that follows may hold the thread for a while: a
// button still shown then would take a click and do nothing). Covers its parent.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent);

    bool isLoading() const { return isVisible(); }
    QString text() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    RebuildSubscriber m_subscriber;
    Subscription m_withdrawnCancel;
    QLabel* m_text;
    QWidget* m_cancel;
};

}  // namespace tessaly
