#pragma once

#include <optional>

#include <QLabel>
#include <QWidget>

class QVBoxLayout;

namespace tessaly {

// The app-wide settings rows: rating (store installs), screen capture, support, release notes,
// update search (installer installs).
class GlobalSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit GlobalSettingsView(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
};

// Whether this system has an installer's own update check for "Search for updates" to run (only
// Windows has one); elsewhere updates come with the package or installer the app came from.
bool installerUpdateCheckAvailable();
void setInstallerUpdateCheckAvailableForTesting(std::optional<bool> available);

// The global settings page opened from the vault list.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
};

// The privacy policy and terms links, then the version, centred; what both settings pages end with.
void addLegalFooter(QVBoxLayout* column);

// The page frame of the settings pages: a title bar with the back arrow over a scrolling
// column, which is returned. The back arrow pops `route` (the page itself by default) when it is
// the top page.
QVBoxLayout* settingsPageColumn(QWidget* page, const QString& title, QWidget* route = nullptr);

// The support page's title, the company name in light blue.
class ContactSupportTitle : public QLabel {
    Q_OBJECT
public:
    explicit ContactSupportTitle(QWidget* parent = nullptr);
};

// The grey box pointing to the help centre.
class ContactSupportHelpSection : public QWidget {
    Q_OBJECT
public:
    explicit ContactSupportHelpSection(QWidget* parent = nullptr);
};

}  // namespace tessaly
