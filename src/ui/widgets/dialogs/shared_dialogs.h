#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <qcorotask.h>

class QWidget;

namespace tessaly {

class InternetAccountState;

// What an answer does, which sets its colour: nothing to fear (the theme's), a warning (orange),
// or the loss of what it names with no way back (red).
enum class DialogTone { plain, warning, destructive };

// A button label: its text as shown, and its tone.
struct DialogLabel {
    QString text;
    DialogTone tone = DialogTone::plain;
};

// True when confirmed; false on the cancel label or any dismissal. Enter gives the confirming
// answer, unless it is destructive: the question then opens on the cancelling answer, which Enter
// gives, and the destructive one goes only when pressed itself.
QCoro::Task<bool> showConfirmationDialog(QWidget* context, DialogLabel cancelLabel, QString message,
                                         DialogLabel confirmLabel, std::optional<QString> title = std::nullopt,
                                         std::optional<QString> warningMessage = std::nullopt);

// "CANCEL" and a red "DELETE".
QCoro::Task<bool> showDeletionConfirmationDialog(QWidget* context, QString message,
                                                 std::optional<QString> title = std::nullopt);

// The text as typed (never trimmed), or nothing when cancelled. An empty text is refused with
// "This field is required"; any other goes to the validator, when there is one.
QCoro::Task<std::optional<QString>> showTextEditionDialog(
    QWidget* context, QString fieldLabel, std::optional<QString> initialValue = std::nullopt,
    std::function<std::optional<QString>(const QString&)> validator = {});

QCoro::Task<> showInformationDialog(QWidget* context, QString message, QString title);

// The URL as a QR code and as text, with a copy button.
QCoro::Task<> showUrlDialog(QWidget* context, QString url);

// The identifier of the chosen account, or nothing.
QCoro::Task<std::optional<std::string>> showInternetAccountPicker(QWidget* context,
                                                                  std::vector<InternetAccountState> accounts);

}  // namespace tessaly
