#pragma once

#include <QFrame>

#include "ui/rebuild/rebuild_subscriber.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tessaly {

struct EmergencyMessage;

// The text the banner shows for the interface language: that language's text (even empty), else
// the English one, else the fixed incident text.
QString emergencyMessageText(const EmergencyMessage& message, const QString& languageCode);

// The red urgent-message banner, following emergencyMessageBannerState: unfolded, the server's
// text (plain text) and, with a link, "Click here for more information."; folded, only the tab.
class EmergencyMessageBanner : public QFrame {
    Q_OBJECT
public:
    explicit EmergencyMessageBanner(QWidget* parent = nullptr);

    static constexpr int kExpandedHeight = 164;
    static constexpr int kCollapsedHeight = 48;

    // Flips the folded flag, keeping the message.
    static void toggle();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    RebuildSubscriber m_subscriber;
    QScrollArea* m_scroll;
    QLabel* m_text;
    QLabel* m_link;
    QLabel* m_tabLabel;
    QPushButton* m_arrow;
};

// The orange bar shown when the browser-extension socket server could not start.
class SocketErrorBar : public QFrame {
    Q_OBJECT
public:
    explicit SocketErrorBar(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_text;
};

// Puts the urgent-message banner and the socket-error bar above the pages; with neither, the
// pages alone.
class BannerContainer : public QWidget {
    Q_OBJECT
public:
    explicit BannerContainer(QWidget* pages, QWidget* parent = nullptr);

    EmergencyMessageBanner* banner() const { return m_banner; }
    SocketErrorBar* socketErrorBar() const { return m_socketError; }

private:
    void rebuild();

    RebuildSubscriber m_subscriber;
    EmergencyMessageBanner* m_banner;
    SocketErrorBar* m_socketError;
};

}  // namespace tessaly
