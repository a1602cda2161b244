#pragma once

// The app with its deep-link hub started as at start-up, links arriving through the platform's
// link source.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "app/pages/links/app_links_hub.h"
#include "platform/native/desktop.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/links/tessaly_app_links.h"
#include "support/connector_stories_callbacks.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "vault_pages_fixture.h"
#include "vaults/setup/perso_pairing_stories.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly::testing {

// Puts back every callback the hub installs, so that each test starts as the app does.
inline void forgetLinkCallbacks()
{
    ProSetupStory::onLinkParseSuccess = nullptr;
    contactProtocolHooks() = {};
    TotpLinkStory::callbacks() = {};
    forgetConnectorStoriesCallbacks();
    TessalyAppLinks::_appLinksService() = AppLinkSource{.focusWindow = focusAppWindow};
}

class AppLinksHubTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        forgetLinkCallbacks();
        ToastHost::current()->clearAll();
    }
    void TearDown() override
    {
        forgetLinkCallbacks();
        VaultPagesTest::TearDown();
    }

    // The hub as the app starts it, with `initial` as the link that launched the app.
    void startHub(std::optional<std::string> initial = std::nullopt)
    {
        AppLinkSource& source = TessalyAppLinks::_appLinksService();
        source.getInitialLink = [initial]() -> QCoro::Task<std::optional<std::string>> { co_return initial; };
        source.listen = [this](std::function<void(std::string)> onLink) { laterLink = std::move(onLink); };
        source.focusWindow = [] {};
        useAppLinks(window.get());
    }
    void listen()
    {
        startHub();
        spinUntil([this] { return static_cast<bool>(laterLink); });
        ASSERT_TRUE(laterLink);
    }

    QWidget* chooser() { return waitFor(QStringLiteral("chooseVaultToUnlockPage")); }
    // The chooser's rows, one per vault it offers.
    QList<ClickableArea*> chooserRows()
    {
        QWidget* page = chooser();
        if (!page) return {};
        return page->findChildren<ClickableArea*>(QRegularExpression(QStringLiteral("^chooserRow_")));
    }
    void chooseFirstVault()
    {
        const QList<ClickableArea*> rows = chooserRows();
        ASSERT_FALSE(rows.isEmpty());
        QTest::mouseClick(rows.front(), Qt::LeftButton, {}, QPoint(4, 4));
    }
    QString chooserMessage()
    {
        QWidget* dialog = chooser();
        if (!dialog) return {};
        QStringList texts;
        for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char('|'));
    }

    std::function<void(std::string)> laterLink;
};

}  // namespace tessaly::testing
