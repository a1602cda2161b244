#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QTimer>

#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

class ClampedTextLabel;

// A toast's body: a dark box 240 wide with the type's icon and the text, whose size shrinks from
// 14 to 12 to fit six lines; a text longer still wraps onto as many lines as it needs.
class ToastWidget : public QFrame {
    Q_OBJECT
public:
    ToastWidget(const QString& text, NotificationType type, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    NotificationType type() const noexcept { return m_type; }
    // The text as drawn, line by line, and its pixel size.
    QString shownText() const;
    int textPixelSize() const;

    static constexpr int kWidth = 240;
    // The lines the text may take before its size goes down to 12.
    static constexpr int kMaxLines = 6;

private:
    QString m_text;
    NotificationType m_type;
    ClampedTextLabel* m_label;
};

// Shows toasts over one window, near its bottom edge; created once by the shell (and by tests).
// Toasts are children of the window (or of the modal dialog in front of it); they take no focus
// and no click. Toasts whose place would hide a button or a field the user sees go up until they
// hide none.
class ToastHost : public QObject {
    Q_OBJECT
public:
    explicit ToastHost(QWidget* window);
    ~ToastHost() override;

    // The host of the app's window, or nothing.
    static ToastHost* current();

    void showSingle(const QString& text, NotificationType type);
    void showMultiple(const OrderedToasts& toasts);
    void clearAll();

    // Toasts on screen, oldest first.
    QList<ToastWidget*> toasts() const;
    // Distance from a toast's bottom to the window's bottom edge, as asked (a toast lifted over an
    // action lies higher).
    int bottomOffsetOf(const ToastWidget* toast) const;
    // Time left before a toast goes; tests scale every display time (1 = real time).
    std::chrono::milliseconds displayTimeOf(const ToastWidget* toast) const;
    void setTimeScale(double scale) { m_timeScale = scale; }

    static constexpr int kBottom = 30;
    static constexpr int kStackStep = 64;
    // Space kept between a toast lifted over an action and that action.
    static constexpr int kActionGap = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QPointer<ToastWidget> widget;
        QTimer* timer;
        int bottomOffset;
        std::chrono::milliseconds displayTime;
        // The toasts shown by one call share it.
        int group;
    };

    void show(const QString& text, NotificationType type, int bottomOffset, int group);
    QRect askedRect(const Shown& shown) const;
    void placeGroup(int group) const;
    void placeAll() const;
    void remove(ToastWidget* widget);

    QPointer<QWidget> m_window;
    QList<Shown> m_shown;
    double m_timeScale = 1.0;
    int m_lastGroup = 0;
};

}  // namespace tessaly
