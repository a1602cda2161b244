/*
 * Puts the content in a layout without margins and, at the first show event, starts a coroutine
 * that is not awaited here.
 */
#include "ui/widgets/misc/jailbreak_warning.h"

#include <QVBoxLayout>

#include "platform/async/attempt.h"
#include "state/app/app_flags.h"

namespace tessaly {

namespace {

QCoro::Task<> initialiseIntegrityQuietly()
{
    // Nothing depends on the outcome; a failure leaves the content shown.
    co_await attempt(Jailbroken::init());
}

}  // namespace

JailbreakWarning::JailbreakWarning(QWidget* content, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jailbreakWarning"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void JailbreakWarning::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_initialised) return;
    // Show events come again after each hide, so the flag is what keeps this to one start.
    m_initialised = true;
    initialiseIntegrityQuietly();
}

}  // namespace tessaly
