#pragma once

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "ui/rebuild/rebuild_subscriber.h"

class QLabel;

namespace tessaly {

// "!!! OFFLINE MODE !!!" in red at the top of a professional vault's page while the device is
// offline, and what becomes of the changes made meanwhile; it takes no room otherwise.
class OfflineWarning : public QWidget {
    Q_OBJECT
public:
    explicit OfflineWarning(QWidget* parent = nullptr);

    // With `changesKept`, where the organisation lets the vault keep an offline copy.
    static QString text(bool changesKept = false);
    // Its two lines, each on its own: also the question before a lock or a quit that would lose
    // unsent changes.
    static QString heading();
    static QString consequence();
    // The second line where the offline copy keeps the changes.
    static QString keptConsequence();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RebuildSubscriber m_subscriber;
    QLabel* m_label;
    bool m_changesKept = false;
};

// A frame of orange diagonal warning stripes around a white box with an information icon and the
// content; `percent` of the window's width wide.
class WarningContainer : public QWidget {
    Q_OBJECT
public:
    WarningContainer(double percent, QWidget* content, QWidget* parent = nullptr);

    // The frame's width for a window width, and its number of stripe pairs.
    static int frameWidth(int windowWidth, double percent);
    static int stripePairs(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitWindow();
    double m_percent;
};

enum class RoundedColoredBoxVariant { blue, red };

// Turns the box's mini-markup into rich text: the text is escaped first, then "<bold>" and
// "<opacity08>" spans become styled spans and line breaks become breaks. Nothing else is markup.
QString roundedColoredBoxHtml(const QString& text, RoundedColoredBoxVariant variant);

// A rounded box in blue or red with an icon disc and a marked-up text.
class RoundedColoredBox : public QFrame {
    Q_OBJECT
public:
    RoundedColoredBox(const QString& text, RoundedColoredBoxVariant variant, QWidget* parent = nullptr);
};

enum class SecurityAlertType { shamirConfigChainIntegrityBroken, sharingPublicKeyChanged, signingPublicKeyChanged };

// The type's text, beginning with its own separator.
QString securityAlertTrad(SecurityAlertType type);

// "Security alert" followed by the type's text, in dark red.
class SecurityAlertText : public QLabel {
    Q_OBJECT
public:
    explicit SecurityAlertText(SecurityAlertType type, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    SecurityAlertType m_type;
};

}  // namespace tessaly
