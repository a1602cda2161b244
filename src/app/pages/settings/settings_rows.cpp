/*
 * Builds the pieces of the settings rows: a switch that does not flip itself when pressed, a row
 * with optional icon, note and trailing control, a divider and the emptying of a layout. switchRow
 * joins them, so that a press on the switch and a tap on the rest of the row both hand the
 * opposite of the shown value to one callback. Whoever owns the value then has to build a new row
 * to show the change.
 */
#include "app/pages/settings/settings_rows.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/focus_ring.h"
#include "ui/theme/material_icon.h"
#include "ui/widgets/labels/labels.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

QPixmap greySettingsGlyph(MaterialGlyph glyph)
{
    return materialIcon(glyph, 24, palette::color(palette::kIconGrey));
}

SettingsSwitch::SettingsSwitch(bool on, std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this, onChanged = std::move(onChanged)] {
        // nextCheckState does nothing, so at this point isChecked still holds the value shown: a
        // switch drawn on asks for false.
        if (onChanged) onChanged(!isChecked());
    });
}

QSize SettingsSwitch::sizeHint() const
{
    return {44, 24};
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted 44 by 24, the track runs from x 2 to 42 and is 16 high, with ends of radius 8;
    // the thumb is 20 wide and sits at x 2 when off and at 22 when on.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const QRgb trackColor = !isEnabled() ? palette::kSwitchDisabledTrack
                            : isChecked() ? palette::kSwitchOnTrack
                                          : palette::kSwitchOffTrack;
    const QRgb thumbColor = !isEnabled() ? palette::kSwitchDisabledThumb
                            : isChecked() ? palette::kSwitchOnThumb
                                          : palette::kSwitchOffThumb;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::color(trackColor));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal diameter = height() - 4;
    const qreal x = isChecked() ? width() - diameter - 2 : 2;
    painter.setBrush(palette::color(thumbColor));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawEllipse(QRectF(x, 2, diameter, diameter));
    if (hasFocus()) {
        painter.setPen(QPen(palette::color(palette::kSwitchOnThumb), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

SettingsRow::SettingsRow(const QPixmap& icon, const QString& title, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setMinimumHeight(56);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("settingsRowIcon"));
        iconLabel->setPixmap(icon);
        row->addWidget(iconLabel, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("settingsRowTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(QuorvelFont::bodySemiBold().font);
    texts->addWidget(m_title);
    row->addLayout(texts, 1);
}

QString SettingsRow::title() const
{
    return m_title->text();
}

void SettingsRow::setNote(const QString& note)
{
    // The label is made on the first call and only gets new text after that. It goes under the
    // title, in the layout that is the row's last item: index 1 with an icon, 0 without. Once
    // setTrailing has added a widget, the last item is no longer that layout, so the first note
    // has to come before it.
    if (!m_note) {
        m_note = new QLabel(this);
        m_note->setObjectName(QStringLiteral("settingsRowNote"));
        m_note->setTextFormat(Qt::PlainText);
        m_note->setWordWrap(true);
        m_note->setFont(QuorvelFont::hintItalic().font);
        auto* texts = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(layout())->itemAt(layout()->count() - 1)->layout());
        texts->addWidget(m_note);
    }
    m_note->setText(note);
}

void SettingsRow::setTrailing(QWidget* trailing)
{
    trailing->setParent(this);
    static_cast<QHBoxLayout*>(layout())->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SettingsRow::setTitleColor(const QColor& color)
{
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the row and released outside does nothing, as on a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}

void SettingsRow::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    if (!hasFocus()) return;
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), 6);
}

void clearLayout(QLayout* layout)
{
    // Taking an item out does not delete its widget, so both are deleted. A nested layout has no
    // widget of its own and the widgets in it are not reached here, so each row must be added as a
    // single widget.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QWidget* settingsDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(palette::css(palette::kFaintNavy)));
    return line;
}

SettingsRow* switchRow(const char* objectName, const QPixmap& icon, const QString& title, bool on,
                       std::function<void(bool)> onChanged, QWidget* parent)
{
    // The value is captured as it is at building time: on a row shown on, a tap asks for off, as
    // pressing the switch does. The row has to be rebuilt after a change, or taps keep asking for
    // the same value.
    auto* row = new SettingsRow(icon, title, [onChanged, on] { onChanged(!on); }, parent);
    row->setObjectName(QString::fromLatin1(objectName));
    auto* control = new SettingsSwitch(on, onChanged);
    control->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Switch"));
    control->setAccessibleName(title);
    row->setTrailing(control);
    return row;
}

}  // namespace tessaly
