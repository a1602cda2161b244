#pragma once

#include <QColor>
#include <functional>

#include <QLabel>
#include <QString>

#include "core/date_time.h"

// Small pieces shared by the fallback-recovery screens.

class QPushButton;
class QVBoxLayout;

namespace tessaly {

class AlertDialog;
struct TextStyle;
class TessalyException;

// A wrapped label of plain text in a style.
QLabel* shamirText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
// A wrapped label of rich text built by the caller (user data escaped there).
QLabel* shamirRichText(const QString& html, const TextStyle& style, QWidget* parent = nullptr);
// A line drawn struck through, in a half-transparent grey-blue.
QLabel* shamirStruckText(const QString& text, QWidget* parent = nullptr);

// The local date and hour-minute of a date in the interface's locale.
QString shamirLocalDate(const DateTime& date);
QString shamirLocalTime(const DateTime& date);
// Date and time in one text, or "--" for none.
QString shamirLocalDateTime(const std::optional<DateTime>& date);

// An item's row: the person avatar, 16 pixels, and the column returned, which takes the rest.
QVBoxLayout* shamirItemColumn(QWidget* item);
// The row of two equal buttons closing an item: the outlined refusal and the filled approval.
void addShamirDecisionButtons(QVBoxLayout* column, QWidget* parent, const QString& refuseText, const QString& refuseName,
                              std::function<void()> onRefuse, const QString& approveText, const QString& approveName,
                              std::function<void()> onApprove);
// 32 pixels, then the grey cancel (Rejected) and the purple confirm (Accepted) of a dialog;
// the confirm button.
QPushButton* addShamirDialogButtons(AlertDialog* dialog, const QString& cancelText, const QString& confirmText);
// A level's bar in its colour, 4 pixels, then its texts, the first in medium weight.
void addShamirLevel(QVBoxLayout* column, QRgb colour, const QStringList& texts, const QString& textName, QWidget* parent);

// The error toast of a failed story: the exception's translated message when it has one.
void showShamirStoryError(const TessalyException* error);

}  // namespace tessaly
