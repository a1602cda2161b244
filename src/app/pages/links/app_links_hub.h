#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <qcorotask.h>

#include "model/connectors/button_field_declaration.h"
#include "model/perso/trusted_contact_data.h"
#include "stories/totp/totp_link_story.h"
#include "stories/totp/totp_stories.h"

namespace tessaly {

class MainWindow;

// The pages a link leads to. Each is one function so that a page can be pointed at its final
// screen without touching the link handling; the defaults are what the app has today.
struct AppLinkPages {
    // The vault chooser over the navigator with `message`; the chosen vault is unlocked (and
    // current) before it is returned. No index when the user cancelled.
    std::function<QCoro::Task<ChosenVault>(QString message, bool personalOnly)> chooseVault;
    // The naming page of an accepted trusted-contact invitation; completes once it is shown.
    std::function<QCoro::Task<>(TrustedContactData data)> openNewContact;
    // The title of a connector account to import, offered the partner's host; none when cancelled.
    std::function<QCoro::Task<std::optional<std::string>>(std::optional<std::string> host)> askConnectorAccountTitle;
    std::function<void(std::string url, std::string buttonId, std::vector<ButtonFieldDeclaration> fields)>
        openConnectorAccountCreation;
    std::function<void(TotpInitialData data)> openInternetAccountCreation;
};
AppLinkPages& appLinkPages();

// Installs every callback through which the link stories reach the screens, then starts reading
// the links: the connector callbacks at once (the pairing page's comes with installVaultPages); the contact, professional set-up and
// one-time-password callbacks and the reading of links once the window drew its first frame, so
// that no link is handled before its callbacks exist. Once per run.
void useAppLinks(MainWindow* window);

// The confirmation texts of a one-time-password link that matches existing accounts.
QString totpSeveralAccountsMessage(const QString& accountList);
QString totpOneAccountMessage(const QString& name, const QString& login);

}  // namespace tessaly
