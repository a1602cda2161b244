#include <QApplication>

#include "app/shell/main_window.h"
#include "platform/native/app_window.h"
#include "platform/native/native_services.h"
#include "state/credentials/element_lists.h"
#include "stories/strength/password_strength.h"
#include "stories/websites/perso_websites.h"
#include "ui/l10n/language.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/toasts/toast_host.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    const auto native = tessaly::NativeServices::start();
    tessaly::setPasswordStrengthEstimator(std::make_shared<tessaly::ZxcvbnPasswordStrengthEstimator>());
    tessaly::setPersoWebsitesProvider([] { return tessaly::persoWebsites(); });
    tessaly::applyTessalyTheme(app);
    tessaly::Language::installSystemLanguage();
    tessaly::MainWindow window;
    tessaly::ToastHost toasts(&window);
    window.show();
    tessaly::setAppWindow(window.windowHandle());
    return QApplication::exec();
}
