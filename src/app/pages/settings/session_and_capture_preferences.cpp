/*
 * Draws two switch rows whose values live in shared state rather than in the widgets, and asks how
 * long captures may stay allowed. A rebuild drops the widget's subscriptions, listens again and
 * puts a fresh row in place of the old one; a press on the switch only starts a story, and the row
 * moves when the state it listens to changes. Switching protection off goes through the duration
 * picker first. The constructors must lay down the column before the first rebuild, because rows
 * are placed in it.
 */
#include "app/pages/settings/session_and_capture_preferences.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "stories/preferences/autolock_preferences.h"
#include "stories/preferences/security_preferences.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

// Empty means that the platform decides. The value is read when a row is rebuilt, so setting it
// leaves rows already on screen as they are.
std::optional<bool> availabilityForTesting;

class SettingsCaptureTexts {
    Q_DECLARE_TR_FUNCTIONS(SettingsCaptureTexts)
};

// The holder must already have its layout from bareColumn. The old row is deleted before the new
// one goes in, so the holder shows one row at a time.
void replaceContent(QWidget* holder, QWidget* content)
{
    QLayout* column = holder->layout();
    clearLayout(column);
    column->addWidget(content);
}

QVBoxLayout* bareColumn(QWidget* holder)
{
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Turning protection on goes straight to the story; turning it off waits for the picker first.
// When the picker gives nothing, allowance stays empty and the story is still called with prevent
// false, so it is the story that deals with a missing allowance.
QCoro::Task<> applyScreenCaptureProtection(QPointer<QWidget> context, bool prevent)
{
    std::optional<std::chrono::milliseconds> allowance;
    if (!prevent) {
        auto picking = showScreenCaptureDurationPicker(context);
        const std::optional<std::chrono::seconds> chosen = co_await std::move(picking);
        // Seconds widen to milliseconds without loss: one hour, 3600 s, becomes 3,600,000 ms.
        if (chosen) allowance = *chosen;
    }
    std::function<void()> onAllowed = [] {
        TessalyNotifications::success(SettingsCaptureTexts::tr("Screen capture temporarily allowed."));
    };
    std::function<void()> onPrevented = [] { TessalyNotifications::success(SettingsCaptureTexts::tr("Screen capture deactivated.")); };
    auto applying = ScreenCaptureStories::setPreventScreenCapture(allowance, std::move(onAllowed), std::move(onPrevented),
                                                                  prevent);
    co_await std::move(applying);
}

}  // namespace

bool screenCaptureProtectionAvailable()
{
    if (availabilityForTesting) return *availabilityForTesting;
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

void setScreenCaptureProtectionAvailableForTesting(std::optional<bool> available)
{
    availabilityForTesting = available;
}

AutolockWithSessionPreference::AutolockWithSessionPreference(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    bareColumn(this);
    rebuild();
}

void AutolockWithSessionPreference::rebuild()
{
    // Clearing first keeps one subscription per state, since rebuild runs again after each change.
    // Without the listen that follows, a press would store the value and the switch would go on
    // showing the old one.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(shouldAutolockWithSessionState());
    replaceContent(this, switchRow("autolockWithSessionRow",
                                   materialIcon(MaterialGlyph::lockPerson, 24, palette::color(palette::kIconGrey)),
                                   SettingsCaptureTexts::tr("Automatically lock vault when session gets locked"),
                                   shouldAutolockWithSessionState().value(),
                                   [](bool wanted) { storySetShouldAutolockWithSession(wanted); }));
}

void AutolockWithSessionPreference::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts are translated while the row is built, so a new language needs a new row.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

ScreenCapturePreferenceWidget::ScreenCapturePreferenceWidget(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    bareColumn(this);
    rebuild();
}

void ScreenCapturePreferenceWidget::rebuild()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(ScreenCaptureStories::preventScreenCaptureState());
    const QPixmap icon = materialIcon(MaterialGlyph::noPhotography, 24, palette::color(palette::kIconGrey));
    const QString title = SettingsCaptureTexts::tr("Prevent screenshots of Tessaly");
    if (!screenCaptureProtectionAvailable()) {
        // A disabled switch that is off, and why: nothing here can keep captures out.
        auto* row = new SettingsRow(icon, title, {});
        row->setObjectName(QStringLiteral("screenCaptureRow"));
        // The note has to be set before setTrailing, because setNote finds the title column as the
        // row's last item.
        row->setNote(SettingsCaptureTexts::tr("Screen capture protection is not available on this system."));
        auto* control = new SettingsSwitch(false, {});
        control->setObjectName(QStringLiteral("screenCaptureRowSwitch"));
        control->setAccessibleName(title);
        control->setEnabled(false);
        row->setTrailing(control);
        replaceContent(this, row);
        return;
    }
    QPointer<QWidget> self(this);
    replaceContent(this, switchRow("screenCaptureRow", icon, title, ScreenCaptureStories::preventScreenCaptureState().value(),
                                   [self](bool wanted) { applyScreenCaptureProtection(self, wanted); }));
}

void ScreenCapturePreferenceWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

QCoro::Task<std::optional<std::chrono::seconds>> showScreenCaptureDurationPicker(QWidget* context)
{
    auto* dialog = new AlertDialog(context, true, 0);
    dialog->setObjectName(QStringLiteral("screenCaptureDurationPicker"));
    dialog->setTitle(SettingsCaptureTexts::tr("Allow screenshots of Tessaly during:"));
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("screenCaptureDurationChoice"));
    choice->setAccessibleName(SettingsCaptureTexts::tr("Allow screenshots of Tessaly during:"));
    for (const std::chrono::seconds duration : screenCaptureDurationOptions()) {
        choice->addItem(screenCaptureDurationLabel(duration), QVariant::fromValue<qlonglong>(duration.count()));
        // The options of 300 s and 1800 s take indexes 0 and 1, so the default of 3600 s is
        // selected at index 2, just after it is added.
        if (duration == kDefaultScreenCaptureAllowance) choice->setCurrentIndex(choice->count() - 1);
    }
    dialog->content()->addWidget(choice);
    dialog->addAction(dialogButtonText(SettingsCaptureTexts::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"));
    dialog->addAction(dialogButtonText(SettingsCaptureTexts::tr("Validate")), [dialog] { dialog->done(1); }, QStringLiteral("validateButton"),
                      DialogActionRole::primary);
    QPointer<QComboBox> guard(choice);
    qlonglong chosen = 0;
    QObject::connect(choice, &QComboBox::currentIndexChanged, dialog,
                     [choice, &chosen] { chosen = choice->currentData().toLongLong(); });
    // The default was selected before the connection was made, so no signal reported it; without
    // this read, validating an untouched box would return 0 seconds instead of 3600.
    chosen = choice->currentData().toLongLong();
    const int result = co_await execDialog(dialog);
    if (result != 1) co_return std::nullopt;
    co_return std::chrono::seconds(chosen);
}

}  // namespace tessaly
