#pragma once

#include <functional>
#include <optional>

#include <QToolButton>
#include <QString>
#include <QWidget>

namespace tessaly {

class FreezeSafeTextFormField;

// "This field is required" for no text; valid for three "-"-separated parts: the transfer's
// identifier, then two of eight characters; "Wrong format" otherwise.
std::optional<QString> transferCodeValidator(const QString& code);
// The code field's hint, shaped as the codes are: the server's 32-character identifier of the
// transfer, then the two 8-character secrets.
QString transferCodeHint();
// What a code can hold: ASCII letters, digits and "-"; everything else is dropped.
QString transferCodeCharacters(const QString& text);

// "Scanning with a camera is not available on this computer: type the code."
QString noCameraText();

// The scan button: this desktop has no camera scanner, so it is drawn disabled and never reacts.
class QrScanButton : public QToolButton {
    Q_OBJECT
public:
    explicit QrScanButton(QWidget* parent = nullptr);
};

// The code entry row of the one-time transfers: the scan button and the masked code field.
class PhysicalDataTransferCodeInput : public QWidget {
    Q_OBJECT
public:
    PhysicalDataTransferCodeInput(const QString& initialCode, std::function<void(const QString&)> onSubmitted,
                                  QWidget* parent = nullptr);

    FreezeSafeTextFormField* field() const { return m_field; }
    QString code() const;
    bool validate();

private:
    FreezeSafeTextFormField* m_field;
};

}  // namespace tessaly
