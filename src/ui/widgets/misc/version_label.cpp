/*
 * Fills a label from the cached version, and opens the legal pages at addresses built from the
 * locale name read at each call.
 */
#include "ui/widgets/misc/version_label.h"

#include "platform/app_version/app_version.h"
#include "platform/native/legal_urls.h"
#include "platform/native/open_url.h"
#include "ui/l10n/language.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

Version::Version(bool onDarkBackground, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("version"));
    setTextFormat(Qt::PlainText);
    setFont(QuorvelFont::bodyNormal().font);
    // The cache is read once, at construction. Without a cached value the label shows just the
    // word and its trailing space.
    setText(QStringLiteral("Version ") + QString::fromStdString(appVersionCache().value_or(std::string())));
    if (onDarkBackground) setStyleSheet(QStringLiteral("color: white;"));
}

void openTOS()
{
    serviceOpenUrl(getTermsOfServiceUrl(Language::localeName().toStdString()));
}

void openPrivacyPolicy()
{
    serviceOpenUrl(getPrivacyPolicyUrl(Language::localeName().toStdString()));
}

}  // namespace tessaly
