#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include "ui/theme/material_icon.h"

class QLabel;
class QLayout;

namespace tessaly {

// A settings row's glyph: 24 pixels, in the icons' grey.
QPixmap greySettingsGlyph(MaterialGlyph glyph);

// A switch that shows a value it does not own: a press asks for the other value through
// onChanged and leaves the drawing to the next state change.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSwitch(bool on, std::function<void(bool wanted)> onChanged, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
};

// One settings row: icon, semi-bold title (and an optional italic note), a trailing control.
// A tap anywhere on the row runs onTap when there is one.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QPixmap& icon, const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);

    void setNote(const QString& note);
    void setTrailing(QWidget* trailing);
    void setTitleColor(const QColor& color);
    QString title() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onTap;
    QLabel* m_title;
    QLabel* m_note = nullptr;
};

// Deletes every widget and item of the layout: a rebuild starts from an empty one.
void clearLayout(QLayout* layout);

// A thin horizontal line between rows.
QWidget* settingsDivider(QWidget* parent = nullptr);

// A switch row: the switch moves to the wanted value; a tap elsewhere asks for the other value.
SettingsRow* switchRow(const char* objectName, const QPixmap& icon, const QString& title, bool on,
                       std::function<void(bool wanted)> onChanged, QWidget* parent = nullptr);

}  // namespace tessaly
