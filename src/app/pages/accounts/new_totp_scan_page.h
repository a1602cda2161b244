#pragma once

#include <optional>

#include <QWidget>
#include <qcorotask.h>

#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

class FreezeSafeTextFormField;

// The entry of a new one-time-password key, a bare key or a setup link, typed or pasted (this
// desktop has no camera scan, and the page says so). It pops with the key as a
// TotpUrlDescriptor, or nothing.
class NewTotpScanScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewTotpScanScreen(QWidget* parent = nullptr);

    void validate();

private:
    FreezeSafeTextFormField* m_key;
};

// Pushes the page and waits for its key.
QCoro::Task<std::optional<TotpUrlDescriptor>> askNewTotpKey();

}  // namespace tessaly
