/*
 * Builds the page that stands in for the app when start-up fails, with a translated message above
 * the raw error and stack trace. The constructor lays out the labels in a scroll area and leaves
 * the message empty; retranslate fills it, then and again on each language change. The support
 * address in it comes from supportEmailAddress, which prefers the environment to the value
 * compiled in.
 */
#include "app/shell/app_start_error.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"

#ifndef TESSALY_SUPPORT_EMAIL
// A build may define its own; it must be a string literal, since QStringLiteral takes nothing
// else.
#define TESSALY_SUPPORT_EMAIL "support@tessaly.com"
#endif

namespace tessaly {

QString supportEmailAddress()
{
    // Blank counts as unset: a value of two spaces trims to nothing and the built-in address is
    // used.
    const QString configured = qEnvironmentVariable("TESSALY_SUPPORT_EMAIL").trimmed();
    return configured.isEmpty() ? QStringLiteral(TESSALY_SUPPORT_EMAIL) : configured;
}

AppStartError::AppStartError(QString error, QString stackTrace, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appStartError"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(new QScrollArea);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(16);
    column->addStretch();
    m_message = plainLabel({}, QuorvelFont::bodyNormal());
    m_message->setObjectName(QStringLiteral("startErrorMessage"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    const QString red = QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed));
    for (const auto& [name, text] : {std::pair{QStringLiteral("startErrorText"), error},
                                     std::pair{QStringLiteral("startErrorStackTrace"), stackTrace}}) {
        QLabel* label = plainLabel(text, QuorvelFont::hintRegular());
        label->setObjectName(name);
        label->setStyleSheet(red);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    }
    column->addStretch();
    // Set once its layout is in place, as QScrollArea requires; the scroll area then owns the
    // body.
    scroll->setWidget(body);
    retranslate();
}

QString AppStartError::message() const
{
    return m_message->text();
}

void AppStartError::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void AppStartError::retranslate()
{
    // All three are replaced in one pass, so a percent sign and digit inside a translation or the
    // address is left alone.
    m_message->setText(QStringLiteral("%1\n\n%2\n\n%3")
                           .arg(tr("The app could not initialize."),
                                tr("Do not uninstall the app because that would remove your data."),
                                tr("Write to %1.").arg(supportEmailAddress())));
}

}  // namespace tessaly
