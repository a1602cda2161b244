#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "browser/browser_app.h"

class QTimer;

namespace tessaly {

class RebuildSubscriber;

// Pairs one browser's extension by hand: the six-digit code of the secure set-up with its live
// steps, or the set-up address to open in an unlisted browser. Pops with true once paired; the
// set-up is reset whenever the page goes.
class BrowserManualSetupScreen : public QWidget {
    Q_OBJECT
public:
    BrowserManualSetupScreen(BrowserApp browser, bool quickMode, QWidget* parent = nullptr);
    ~BrowserManualSetupScreen() override;

    void pressContinue();
    void copyUrl();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void start();
    void closeWithSuccess();

    BrowserApp m_browser;
    bool m_quickMode;
    std::optional<std::string> m_code;
    std::optional<std::string> m_urlToCopy;
    QTimer* m_continueGuard;
    RebuildSubscriber* m_subscriber;
    QWidget* m_content = nullptr;
    bool m_started = false;
};

}  // namespace tessaly
