#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;
class QLayout;

namespace tessaly {

// Material glyphs of the settings rows.
enum class SettingsGlyph : char16_t {
    lock = 0xe897,
    schedule = 0xe8b5,
    contentCopy = 0xe14d,
    label = 0xe892,
    download = 0xf090,
    support = 0xef73,
    delete_ = 0xe872,
    star = 0xe838,
    feedback = 0xe87f,
    checklist = 0xe6b1,
    upgrade = 0xf0fb,
    noPhotography = 0xf1a8,
    lockPerson = 0xf8f3,
    email = 0xe0be,
    info = 0xe88e,
    doneAll = 0xe877,
    check = 0xe5ca,
    close = 0xe5cd,
    settings = 0xe8b8,
    extension = 0xe87b,
};

QPixmap settingsGlyph(SettingsGlyph glyph, int size, QColor color);
// 24 pixels, in the icons' grey.
QPixmap greySettingsGlyph(SettingsGlyph glyph);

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

private:
    std::function<void()> m_onTap;
    QLabel* m_title;
    QLabel* m_note = nullptr;
};

// Deletes every widget and item of the layout: a rebuild starts from an empty one.
void clearLayout(QLayout* layout);

// Keeps the label's text on one line by shrinking its font, step by step, down to
// `minimumPixelSize` as the label narrows.
void shrinkFontToFit(QLabel* label, int minimumPixelSize);

// A thin horizontal line between rows.
QWidget* settingsDivider(QWidget* parent = nullptr);

// A switch row: the switch moves to the wanted value; a tap elsewhere asks for the other value.
SettingsRow* switchRow(const char* objectName, const QPixmap& icon, const QString& title, bool on,
                       std::function<void(bool wanted)> onChanged, QWidget* parent = nullptr);

}  // namespace tessaly
