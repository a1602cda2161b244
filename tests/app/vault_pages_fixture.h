#pragma once

// The app started offscreen against the local personal server and the real stories, with helpers
// that click, type and read as a user would.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "app/shell/startup.h"
#include "app_test_support.h"
#include "model/vault_list/persistable_vault_list.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/native/device_metadata_service.h"
#include "state/app/loading_state.h"
#include "state/credentials/element_lists.h"
#include "stories/strength/password_strength.h"
#include "stories/websites/perso_websites.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/data_folder_fixture.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "ui/l10n/language.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/toast_host.h"
#include "vaults/initialize/vault_list_start.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly::testing {

using namespace std::chrono_literals;

inline QCoro::Task<bool> recordAppRestart(std::shared_ptr<int> restarts)
{
    ++*restarts;
    co_return true;
}

inline void forgetVaults()
{
    currentVault().setValue(std::nullopt);
    auto& list = vaultListOrchestrator();
    for (const auto& vault : list.persoVaults().values()) list.removePersoVault(vault->vaultIndex());
    list.setRawVaultList(PersistableVaultList::defaultList());
    list.recomputeState();
}

class VaultPagesTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        createFolder();
        nativePath.emplace();
        TessalyCryptographyV2::init();
        setAppVersionCacheForTesting("7.5.0");
        setOperatingSystemInfoReaderForTesting(
            [] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "test-pc"}; });
        server = std::make_unique<LocalPersonalServer>();
        registerTessalyApi(std::make_shared<TessalyApi>("7.5.0", server->baseUrl()));
        savedHooks = vaultAppHooks();
        vaultAppHooks().restartApp = [restarts = restarts] { return recordAppRestart(restarts); };
        // As the program does: the vault page fills the website suggestions when it opens.
        setPersoWebsitesProvider([] { return persoWebsites(); });
        // As the program does: the credential list rates every password.
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        forgetVaults();
        start();
    }

    void TearDown() override
    {
        // A vault page synchronises on entry: let that end, or it would hold the global sync
        // lock past this test.
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        window.reset();
        hideLoader();
        forgetVaults();
        vaultAppHooks() = savedHooks;
        registerTessalyApi(nullptr);
        setPersoWebsitesProvider({});
        setPasswordStrengthEstimator(nullptr);
        server.reset();
        setOperatingSystemInfoReaderForTesting({});
        nativePath.reset();
        DataFolderTest::TearDown();
    }

    // A start of the app: the vault list read from the data folder, the vault list page at home.
    void start()
    {
        window.reset();
        forgetVaults();
        window = std::make_unique<MainWindow>();
        window->resize(800, 700);
        window->show();
        StartupBody body;
        body.startBusinessLogic = [] { return _initVaultList(); };
        body.rootPage = [] { return new VaultListScreen; };
        ASSERT_TRUE(runTask(runStartup(window.get(), body)));
        installVaultPages();
        ToastHost::current()->setTimeScale(1000);
    }

    Navigator& navigator() const { return *window->navigator(); }
    QString topPage() const { return navigator().top() ? navigator().top()->objectName() : QString(); }

    template <class T = QWidget>
    T* find(const QString& name) const
    {
        // Pages and dialogs (children of the window) alike.
        return window->findChild<T*>(name);
    }

    template <class T = QWidget>
    T* waitFor(const QString& name)
    {
        spinUntil([&] {
            T* widget = find<T>(name);
            return widget && widget->isVisible();
        });
        T* widget = find<T>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    void click(const QString& name) { clickAsUser(waitFor<QAbstractButton>(name), name); }

    // A widget of the page on top (pages that left may linger until deleted).
    template <class T = QWidget>
    T* onTop(const QString& name)
    {
        return navigator().top() ? navigator().top()->findChild<T*>(name) : nullptr;
    }
    void clickOnTop(const QString& name) { clickAsUser(onTop<QAbstractButton>(name), name); }

    void type(const QString& name, const QString& text)
    {
        auto* field = waitFor<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        typeOver(field, text);
    }

    // Into a field of the page on top (pages that left may linger until deleted).
    void typeOnTop(const QString& name, const QString& text)
    {
        auto* field = navigator().top()->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        typeOver(field, text);
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (ToastWidget* toast : ToastHost::current()->toasts()) texts << toast->text();
        return texts;
    }

    // Until a toast says `text` (a save that reaches the server may take a while).
    void waitForToast(const QString& text)
    {
        spinUntil([&] { return toastTexts().contains(text); }, 60s);
        EXPECT_TRUE(toastTexts().contains(text)) << text.toStdString() << " among " << toastTexts().join(QLatin1Char('|')).toStdString();
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (auto* label : find(QStringLiteral("vaultListView"))->findChildren<ElidedLabel*>(QStringLiteral("vaultTileName")))
            names << label->fullText();
        return names;
    }

    // From the vault list to the new vault's page, answering the password proposal with "Later".
    void createVault(const QString& name)
    {
        click(QStringLiteral("addVaultButton"));
        ASSERT_EQ(topPage(), QStringLiteral("createVaultPage"));
        click(QStringLiteral("creationContinueButton"));
        ASSERT_EQ(topPage(), QStringLiteral("createPersoVaultPage"));
        auto* perso = find<QWidget>(QStringLiteral("createPersoVaultPage"));
        QTest::mouseClick(perso->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
        ASSERT_EQ(topPage(), QStringLiteral("createVirginVaultPage"));
        auto* page = navigator().top();
        auto* finish = page->findChild<QPushButton*>(QStringLiteral("creationContinueButton"));
        type(QStringLiteral("vaultNameField"), name);
        EXPECT_FALSE(finish->isEnabled()) << "terms not accepted yet";
        QTest::mouseClick(page->findChild<QCheckBox*>(QStringLiteral("termsCheckBox")), Qt::LeftButton,
                          {}, QPoint(4, 4));
        ASSERT_TRUE(finish->isEnabled());
        QTest::mouseClick(finish, Qt::LeftButton);
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
        ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
        EXPECT_EQ(navigator().depth(), 2) << "the home page and the vault page";
    }

    // A new vault's page with the password proposal answered "Later" and its first
    // synchronisation over.
    void openNewVault(const QString& name)
    {
        createVault(name);
        passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    }

    // Until no synchronisation runs and nothing is loading.
    void waitIdle()
    {
        spinUntil([] { return synchronizationState().value() != SyncState::syncing && !loadingStateNotifier().value().isLoading; });
    }

    // Enter in the open dialog of that name, as the user presses it there; until the dialog went
    // and what its answer started ended.
    void pressEnterInDialog(const QString& name)
    {
        QWidget* dialog = waitFor(name);
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        pressEnterIn(dialog);
        spinUntil([&] { return find(name) == nullptr; });
        ASSERT_EQ(find(name), nullptr) << "Enter answered " << name.toStdString();
        waitIdle();
    }

    // The password proposal a new vault page makes.
    QWidget* passwordProposal() { return waitFor(QStringLiteral("confirmationDialog")); }

    void lockAndRestart()
    {
        const int before = *restarts;
        // The page synchronises on entry, and a lock waits for the end of a synchronisation.
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        click(QStringLiteral("lockVaultButton"));
        spinUntil([&] { return *restarts > before; });
        ASSERT_EQ(*restarts, before + 1) << "locking an unlocked vault restarts the app";
        start();
    }

    // The index of the only vault of the list.
    static std::int64_t onlyVault()
    {
        const auto& vaults = vaultListOrchestrator().value();
        EXPECT_EQ(vaults.size(), 1u);
        return vaults.empty() ? -1 : vaultIndex(vaults.front());
    }

    PasswordDialog* openPasswordDialog(std::int64_t index)
    {
        click(QStringLiteral("vaultTile_%1").arg(index));
        return waitFor<PasswordDialog>(QStringLiteral("passwordDialog"));
    }

    std::optional<PluginNativePath> nativePath;
    std::unique_ptr<LocalPersonalServer> server;
    std::shared_ptr<int> restarts = std::make_shared<int>(0);
    VaultAppHooks savedHooks;
    ScopedRecordingReporter reporter;
    std::unique_ptr<MainWindow> window;
};

}  // namespace tessaly::testing
