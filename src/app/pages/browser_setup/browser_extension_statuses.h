#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>
#include <qcorotask.h>

#include "browser/browser_app.h"

namespace tessaly {

class RebuildSubscriber;
class Subscriber;

// Where the dialog finds the browsers detected on this computer, installed by the browser
// detection: the list (followed through the subscriber) and the detection to run when the
// dialog opens. Without them no browser is listed.
struct BrowserDetectionHooks {
    std::function<std::vector<BrowserApp>(Subscriber*)> useAvailableBrowsers;
    std::function<QCoro::Task<>()> loadAvailableBrowsers;
};
void setBrowserDetectionHooks(BrowserDetectionHooks hooks);

// The installed browsers with the state of their extension, the unidentified paired sessions,
// the strengthened security switch and the port of the local server.
class BrowserExtensionStatuses : public QWidget {
    Q_OBJECT
public:
    explicit BrowserExtensionStatuses(QWidget* parent = nullptr);

    void onPressBrowser(BrowserApp browser);
    void onPressUnknownBrowser(const std::string& sessionId);
    void onSwitchSecureMode(bool value);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RebuildSubscriber* m_subscriber;
    bool m_detectionStarted = false;
};

}  // namespace tessaly
