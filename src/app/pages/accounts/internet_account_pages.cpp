/*
 * Joins the account form to the stories that save it, with one page for a new account and one for
 * an existing one. On a submit the page switches submitting off, moves the values into a request
 * and starts a coroutine; the callback given to setSaveFailureToasts() switches it on again.
 * Callbacks hold the page through a QPointer, since it can be closed while a save still runs. Both
 * pages hand framePage() a check for changes, taken as soon as the form is built.
 */
#include "app/pages/accounts/internet_account_pages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/internet_account_form.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/save_failure_toasts.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "state/credentials/element_lookups.h"
#include "state/folder_tree/folder_trees.h"
#include "stories/credentials/credential_stories.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// The fields both account stories take, as the form gave them.
template <class Request>
void fillAccountRequest(Request& request, InternetAccountFormValues& values)
{
    // Moves out of values, so these fields must not be read afterwards. parentID is left in place,
    // and addAccount() takes it next.
    request.name = std::move(values.name);
    request.login = std::move(values.login);
    request.password = std::move(values.password);
    request.urls = std::move(values.urls);
    request.note = std::move(values.note);
    request.totp = std::move(values.totp);
}

QCoro::Task<> addAccount(QPointer<InternetAccountCreationScreen> page, std::function<void(bool)> setCanSubmit,
                         InternetAccountFormValues values)
{
    // The parameters are taken by value because the coroutine has to own them across the wait
    // below: the caller does not keep the task it gets back.
    AddInternetAccountRequest request;
    fillAccountRequest(request, values);
    request.parentID = std::move(values.parentID);
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("InternetAccountPages", "An error occured."),
                         [page, setCanSubmit] {
                             if (page) setCanSubmit(true);
                         });
    // Uses nothing of the page, so it works even when the page is already gone.
    request.callbacks.onSuccess = [] {
        TessalyNotifications::success(QCoreApplication::translate("InternetAccountPages", "Account created"));
        finishToVaultPage();
    };
    co_await storyAddInternetAccount(std::move(request));
}

QCoro::Task<> editAccount(QPointer<InternetAccountEditionScreen> page, std::function<void(bool)> setCanSubmit,
                          std::string id, InternetAccountFormValues values)
{
    EditInternetAccountRequest request;
    request.id = std::move(id);
    // The folder id is not passed on: the edition page does not show the folder field.
    fillAccountRequest(request, values);
    // Leaving the page and reporting success are separate callbacks here. An edit that changed
    // nothing shows no toast.
    request.leaveScreen = [] { finishToVaultPage(); };
    request.callbacks.onSuccess = [](bool hasChange) {
        if (hasChange) TessalyNotifications::success(QCoreApplication::translate("InternetAccountPages", "Account edited"));
    };
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("InternetAccountPages", "An error occured."),
                         [page, setCanSubmit] {
                             if (page) setCanSubmit(true);
                         });
    co_await storyEditInternetAccount(std::move(request));
}

// What would be saved differs from what the form first held: an address field added and left
// empty, or a list of suggestions shown, changes nothing.
std::function<bool()> changedSinceNow(InternetAccountForm* form)
{
    const auto saved = [](const InternetAccountForm& shown) {
        InternetAccountFormValues values = shown.values();
        // An address list of "a.com" and "" becomes just "a.com", equal to a form opened with
        // "a.com" alone.
        std::erase(values.urls, std::string());
        return values;
    };
    // The starting values are read when this lambda is made, so the call has to come after the
    // form is filled and before the user types. If the form is gone, the answer is "not changed".
    return [form = QPointer<InternetAccountForm>(form), initial = saved(*form), saved] {
        return form && !(saved(*form) == initial);
    };
}

}  // namespace

// The subscriber's callback uses m_form, which is set only in the body, so it must not run before
// then. It only shows or hides the folder field, so what the user has typed stays.
InternetAccountCreationScreen::InternetAccountCreationScreen(std::optional<std::string> initialParentID,
                                                             std::optional<AccountCreationPrefill> totpInitialData,
                                                             QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] {
          m_subscriber->clear();
          m_form->setShowFolderField(vaultHasFolders(m_subscriber->subscriber()));
      }))
{
    setObjectName(QStringLiteral("internetAccountCreationPage"));
    InternetAccountState::Fields fields;
    if (totpInitialData) {
        fields.login = totpInitialData->login;
        fields.name = totpInitialData->issuer;
        fields.totp = totpInitialData->key;
    }
    fields.parentID = initialParentID.value_or("0_0");
    InternetAccountForm::Settings settings;
    // Always given, even without prefilled data, because the starting folder reaches the form
    // through this account.
    settings.initialAccount.emplace(std::move(fields));
    settings.isCreation = true;
    settings.showWebsiteSuggestions = true;
    settings.showFolderField = vaultHasFolders(m_subscriber->subscriber());
    QPointer<InternetAccountCreationScreen> self(this);
    m_form = new InternetAccountForm(std::move(settings), [self](InternetAccountFormValues values) {
        if (!self) return;
        // Comes before the coroutine starts: that one runs at once up to its first wait, so a
        // failure there can already switch submitting on again.
        self->setCanSubmit(false);
        addAccount(self, [self](bool can) { if (self) self->setCanSubmit(can); }, std::move(values));
    });
    framePage(this, QCoreApplication::translate("InternetAccountPages", "New account"), m_form,
              changedSinceNow(m_form));
}

void InternetAccountCreationScreen::setCanSubmit(bool canSubmit)
{
    m_form->setCanSubmit(canSubmit);
}

InternetAccountEditionScreen::InternetAccountEditionScreen(std::string internetAccountID, QWidget* parent)
    : QWidget(parent), m_id(std::move(internetAccountID))
{
    setObjectName(QStringLiteral("internetAccountEditionPage"));
    // Only the first look matters: the form keeps what it was first given.
    Subscriber once([] {});
    const std::shared_ptr<const InternetAccountState> account = useInternetAccount(m_id, once);
    InternetAccountForm::Settings settings;
    // Copied into the settings, so the form does not depend on the shared state afterwards.
    if (account) settings.initialAccount.emplace(*account);
    settings.isCreation = false;
    QPointer<InternetAccountEditionScreen> self(this);
    m_form = new InternetAccountForm(std::move(settings), [self](InternetAccountFormValues values) {
        if (!self) return;
        self->setCanSubmit(false);
        // The id is copied for each submit and m_id stays intact, so the user can try again after
        // a failure.
        editAccount(self, [self](bool can) { if (self) self->setCanSubmit(can); }, self->m_id, std::move(values));
    });
    framePage(this, QCoreApplication::translate("InternetAccountPages", "Account edition"), m_form,
              changedSinceNow(m_form));
}

void InternetAccountEditionScreen::setCanSubmit(bool canSubmit)
{
    m_form->setCanSubmit(canSubmit);
}

void openInternetAccountCreation(std::optional<std::string> initialParentID, std::optional<AccountCreationPrefill> totpInitialData)
{
    // Without a root navigator no page is created and the call does nothing.
    if (Navigator* navigator = Navigator::root())
        navigator->push(new InternetAccountCreationScreen(std::move(initialParentID), std::move(totpInitialData)));
}

void openInternetAccountEdition(const std::string& internetAccountID)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(new InternetAccountEditionScreen(internetAccountID));
}

}  // namespace tessaly
