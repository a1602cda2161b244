#pragma once

#include <chrono>
#include <optional>

#include <QWidget>
#include <qcorotask.h>

namespace tessaly {

class RebuildSubscriber;

// Whether this desktop can keep the app window out of screen captures. None of the Linux
// desktops offers it, so there the capture row says so instead of showing a protection that
// does nothing.
bool screenCaptureProtectionAvailable();
// Tests only: answers `available` from now on; none restores the platform's answer.
void setScreenCaptureProtectionAvailableForTesting(std::optional<bool> available);

// The current vault's "lock with the session" switch.
class AutolockWithSessionPreference : public QWidget {
    Q_OBJECT
public:
    explicit AutolockWithSessionPreference(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RebuildSubscriber* m_subscriber;
};

// The screen-capture protection switch: switching it off asks how long captures are allowed.
class ScreenCapturePreferenceWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScreenCapturePreferenceWidget(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RebuildSubscriber* m_subscriber;
};

// The duration picker: the validated allowance, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<std::chrono::seconds>> showScreenCaptureDurationPicker(QWidget* context);

}  // namespace tessaly
