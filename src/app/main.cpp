#include <QApplication>

#include "app/shell/main_window.h"
#include "platform/native/app_window.h"
#include "platform/native/native_services.h"
#include "ui/l10n/language.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/toasts/toast_host.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    const auto native = tessaly::NativeServices::start();
    tessaly::applyTessalyTheme(app);
    tessaly::Language::installSystemLanguage();
    tessaly::MainWindow window;
    tessaly::ToastHost toasts(&window);
    window.show();
    tessaly::setAppWindow(window.windowHandle());
    return QApplication::exec();
}
