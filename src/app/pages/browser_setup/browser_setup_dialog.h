#pragma once

#include <functional>

#include <QString>
#include <QWidget>
#include <qcorotask.h>

namespace tessaly {

// The one way to open "Your installed browsers": first closes the manual set-up page wherever it
// is in the stack; while the dialog is open, a second request only says "Page already opened".
// Completes when the dialog is closed, or at once for a refused request.
QCoro::Task<> showBrowserExtensionSetupsDialog(QWidget* context);
// Whether the installed-browsers dialog is open.
bool isBrowserExtensionSetupsDialogOpen();

// Hands the link stories the opening of that dialog (a browser set-up link).
void installBrowserSetupDialogHook();

// A set-up address to open in the targeted browser: the sentence, the address as a one-line button
// (cut with an ellipsis, whole in its tooltip) that opens it in the default browser, and a copy
// button that copies it whole.
class FallbackUrlCopyPasting : public QWidget {
    Q_OBJECT
public:
    explicit FallbackUrlCopyPasting(const QString& url, QWidget* parent = nullptr);
};

}  // namespace tessaly
