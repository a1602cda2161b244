#pragma once

#include <cstdint>

#include <QWidget>

#include "model/elements/totp_url_descriptor.h"

class QLabel;
class QTimer;
class QStackedLayout;

namespace tessaly {

class ClipboardButton;

// A ring that empties as a countdown runs out, with the whole seconds left (rounded up) inside.
class CountdownRing : public QWidget {
    Q_OBJECT
public:
    explicit CountdownRing(QWidget* parent = nullptr);

    // A cycle of `periodSeconds` of which `elapsedSeconds` already ran; onDone when it ends.
    void start(int periodSeconds, int elapsedSeconds);
    void stop();
    int secondsLeft() const;

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_period = 30;
    std::int64_t m_endMs = 0;
    QTimer* m_end;
    QTimer* m_tick;
};

// The one-time password of an account on request: the current code for the rest of its 30-second
// window, then the next one for a whole period of the key, then nothing until asked again.
class TotpCard : public QWidget {
    Q_OBJECT
public:
    TotpCard(TotpUrlDescriptor totp, bool hasAccess, QWidget* parent = nullptr);

    // The generate button, a tap without a code, and the end of each countdown.
    void makeCode();

    QString shownCode() const { return m_shownCode; }
    int step() const { return m_step; }
    CountdownRing* countdown() const { return m_ring; }

private:
    void showState();

    TotpUrlDescriptor m_totp;
    QString m_shownCode;
    int m_step = 0;
    int m_firstRemaining = 0;
    bool m_busy = false;
    int m_period;
    QLabel* m_code = nullptr;
    CountdownRing* m_ring = nullptr;
    QWidget* m_generate = nullptr;
    ClipboardButton* m_copy = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace tessaly
