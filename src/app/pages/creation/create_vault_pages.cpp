/*
 * Builds the pages that lead to a new vault: the choice between personal and pro, the ways to get
 * a personal vault, and the form that creates an empty one. The scaffold gives each page a close
 * button, a scrolling body and a bottom bar; the page fills the body and sets the continue action.
 * An option card only reports a click: the page stores the choice and redraws all its cards. Two
 * coroutines run the creation stories, and a flag on the page blocks a second start until they
 * end. Some form parts are also offered to other pages.
 */
#include "app/pages/creation/create_vault_pages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/creation/recover_vault_pages.h"
#include "app/pages/creation/vault_name_rules.h"
#include "app/pages/pairing/pairing_pages.h"
#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/vault_page.h"
#include "app/shell/navigator.h"
#include "ui/l10n/exception_messages.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/labels/vault_kind_label.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/misc/version_label.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/setup/create_perso_vault_story.h"
#include "vaults/setup/pro_vault_creation_stories.h"

namespace tessaly {
namespace {

// Leaves the whole creation flow, however many pages are stacked above the root.
void popToHome()
{
    if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
}

// Acts only while `page` is on top. With A below B, a first Back press on B removes it; a second
// one still in the queue finds A on top and does nothing, where an unconditional pop would close A
// as well.
void popCreationPage(QWidget* page)
{
    if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == page) navigator->maybePop();
}

void pushCreationPage(QWidget* page)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(page);
}

// A text followed by an underlined link text, as one clickable area.
QWidget* linkSentence(const QString& text, const QString& link, std::function<void()> onTap, const char* objectName)
{
    // Both texts are escaped because the label reads rich text; a translation with an ampersand or
    // an angle bracket would otherwise be taken as markup. The underline is only for show: the
    // label holds no anchor, and the surrounding area takes the tap.
    QLabel* label = new QLabel(QStringLiteral("%1<u>%2</u>").arg(text.toHtmlEscaped(), link.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(QuorvelFont::bodyNormal().font);
    auto* area = new ClickableArea(std::move(onTap), label, {}, true);
    area->setObjectName(QString::fromLatin1(objectName));
    // Built from the plain texts, so a screen reader gets the sentence without the markup.
    area->setAccessibleName(text + link);
    return area;
}

// Runs the creation story and turns each outcome into a notification or a page change. The
// parameters are taken by value because the coroutine outlives the statement that starts it. None
// of the story's callbacks touches the page, so they still work after the user has left it.
QCoro::Task<> createVirginVault(QPointer<CreateVirginVaultScreen> page, QString name, std::function<void()> onEnd)
{
    CreatePersoVaultRequest request;
    request.name = name.toStdString();
    request.onNameTaken = [](const std::string& taken) {
        TessalyNotifications::error(vaultNameTakenText(QString::fromStdString(taken)));
    };
    request.onCreated = [](const std::string& created) {
        TessalyNotifications::success(vaultCreatedText(QString::fromStdString(created)));
        popToHome();
    };
    // Replaces whatever lies above the root, so Back from the vault leads to the home page and not
    // into the creation forms.
    request.onFinished = [] {
        if (Navigator* navigator = Navigator::root()) navigator->replaceAboveRoot(new VaultScreen(true, false));
    };
    // Not every exception has a text of its own; the generic message stands in for those.
    request.onError = [](const TessalyException& error) {
        TessalyNotifications::error(exceptionMessage(error).value_or(genericErrorMessage()));
    };
    request.onUnexpectedError = [] { TessalyNotifications::error(genericErrorMessage()); };
    auto running = storyCreatePersoVault(std::move(request));
    co_await std::move(running);
    // `onEnd` uses the page through a raw pointer, and the callbacks above may already have
    // removed the page from the navigator, so it runs only while the page exists.
    if (page) onEnd();
}

// Pages pushed once the checks end go above this page only while it is still shown, so that
// their back action returns to it.
QCoro::Task<> createProVaultWithPreconfig(QPointer<CreateVaultScreen> page, std::function<void()> onEnd)
{
    // The fallback for two outcomes: no preconfiguration, and a preconfigured server that is not
    // found. In the second case an error notification comes first, so that the user knows why the
    // page opens.
    const auto pushUrlPage = [page] {
        if (page) pushCreationPage(new CreateProVaultScreen);
    };
    ProVaultCreationCallbacks callbacks;
    callbacks.onOtherError = [] { TessalyNotifications::error(genericErrorMessage()); };
    // Shows the error and pushes nothing, as do the callbacks for an unregistered user and for
    // other errors: the user stays on the choice and can press Continue again.
    callbacks.onDnsFailure = [] {
        TessalyNotifications::error(QCoreApplication::translate("ProSetup", "This URL cannot be resolved (failed DNS lookup)."));
    };
    callbacks.onMissingPreconfig = pushUrlPage;
    callbacks.onServerNotFound = [pushUrlPage](const ProServerNotFoundException& notFound) {
        TessalyNotifications::error(exceptionMessage(notFound).value_or(genericErrorMessage()));
        pushUrlPage();
    };
    callbacks.onConfigReady = [page](ProVaultConfig bankConfig, std::string url) {
        if (page) pushProSetupNextPage(bankConfig, QString::fromStdString(url));
    };
    callbacks.loaderText = verifyingLoaderText;
    callbacks.onNotRegistered = [] { TessalyNotifications::error(notRegisteredMessage()); };
    auto verifying = storyCreateProVaultWithPreconfig(std::move(callbacks));
    co_await std::move(verifying);
    // Releases the page's guard against a second press, once the story has ended and if the page
    // is still there.
    if (page) onEnd();
}

}  // namespace

// `onBack` matters only together with a `backLabel`. The scaffold is complete before a derived
// constructor's body runs, so pages can fill body() and set the continue action right away.
CreateVaultScaffold::CreateVaultScaffold(std::optional<QString> backLabel, std::function<void()> onBack,
                                         QString continueLabel, QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(20, 20, 20, 0);
    top->addStretch(1);
    // Unlike Back, which may go up one page, this always leaves for home.
    top->addWidget(pageIconButton("closeCreationButton", QCoreApplication::translate("CreateVaultScaffold", "Close"),
                                  materialButtonIcon(MaterialGlyph::close, 24, palette::color(palette::kIconGrey)),
                                  [] { popToHome(); }));
    outer->addLayout(top);

    auto* bodyWidget = new QWidget;
    auto* bodyColumn = new QVBoxLayout(bodyWidget);
    bodyColumn->setContentsMargins(24, 0, 24, 24);
    // Pages add to this inner layout, while the stretch below it in `bodyColumn` keeps their
    // content at the top. A page can therefore append widgets at any time without placing them
    // after the stretch.
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    bodyColumn->addLayout(m_body);
    bodyColumn->addStretch(1);
    QScrollArea* scroll = verticalScrollArea(bodyWidget);
    capContentWidth(scroll, 48);
    // The scroll area takes all the height left over, and the bar is added outside it, so Back and
    // Continue stay in view however long the body is.
    outer->addWidget(scroll, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("creationBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the border to the bar; a bare rule would be inherited by the
    // buttons inside it.
    bar->setStyleSheet(QStringLiteral("#creationBottomBar { border-top: 1px solid %1; }").arg(palette::css(palette::kFaintNavy)));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 12, 12, 12);
    if (backLabel) {
        auto* back = new TextButton(std::move(onBack), QStringLiteral("\u2039 ") + *backLabel);
        back->setObjectName(QStringLiteral("creationBackButton"));
        back->setAccessibleName(*backLabel);
        barRow->addWidget(back, 1);
    } else {
        // Takes the place of the missing Back button with the same stretch, so Continue keeps its
        // share of the row. At 1 to 3, 400 pixels of room split into about 100 and 300.
        barRow->addStretch(1);
    }
    // Created without an action; until the page calls setContinueAction() a press has nothing to
    // run.
    m_continue = new FilledPurpleButton({}, continueLabel + QStringLiteral(" \u203A"));
    m_continue->setObjectName(QStringLiteral("creationContinueButton"));
    // The accessible name leaves out the arrow, which is decoration, as it does for the Back
    // button.
    m_continue->setAccessibleName(continueLabel);
    barRow->addWidget(m_continue, 3);
    outer->addWidget(bar);
}

// The cast is unchecked and relies on the constructor having made `m_continue` a
// FilledPurpleButton; any replacement must also be an ActionButton. An empty function takes the
// current action away.
void CreateVaultScaffold::setContinueAction(std::function<void()> onContinue)
{
    static_cast<ActionButton*>(m_continue)->setAction(std::move(onContinue));
}

// A radio button beside a framed card, acting as one option. It reports clicks through `onChosen`
// and waits for the page to answer with setChosen(); it never decides on its own that it is
// chosen.
VaultSetupRadio::VaultSetupRadio(const QString& objectName, QWidget* content, std::function<void()> onChosen, QWidget* parent)
    : QFrame(parent), m_radio(new QRadioButton), m_card(new QFrame), m_onChosen(std::move(onChosen))
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_radio->setObjectName(objectName + QStringLiteral("Radio"));
    // Read once, here: the caller must name `content` before constructing the option, as a later
    // change would not reach the radio button.
    m_radio->setAccessibleName(content->accessibleName());
    // Each radio sits alone in its card: the page, not Qt's exclusivity, keeps one option
    // chosen, or the first choice could never be unchecked.
    m_radio->setAutoExclusive(false);
    // Listens to clicked and not toggled, because setChosen() also toggles the radio and would
    // call back into the page. With exclusivity off, a click on the option already chosen first
    // unchecks it; the page's answer then checks it again.
    connect(m_radio, &QRadioButton::clicked, this, [this] { m_onChosen(); });
    row->addWidget(m_radio, 0, Qt::AlignVCenter);
    m_card->setObjectName(QStringLiteral("setupCard"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    cardLayout->addWidget(content);
    row->addWidget(m_card, 1);
    setChosen(false);
}

// Changes only the appearance and does not report a choice, so the page can call it on every
// option in a loop. The chosen card differs in border width as well as colour: 3 pixels against 2.
void VaultSetupRadio::setChosen(bool chosen)
{
    m_radio->setChecked(chosen);
    m_card->setStyleSheet(QStringLiteral("#setupCard { background: white; border-radius: 8px; border: %1; }")
                              .arg(chosen ? QStringLiteral("3px solid %1").arg(palette::css(palette::kPrimaryPurple))
                                          : QStringLiteral("2px solid %1").arg(palette::css(palette::kFaintNavy))));
}

// Makes the whole card clickable: its labels leave mouse events unhandled, so they travel up to
// this frame, while the radio button deals with its own. A press that is dragged off the frame
// before release chooses nothing.
void VaultSetupRadio::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) m_onChosen();
    QFrame::mouseReleaseEvent(event);
}

CreateVaultScreen::CreateVaultScreen(QWidget* parent)
    : CreateVaultScaffold(QCoreApplication::translate("CreateVaultScreen", "Back"), [] { popToHome(); }, QCoreApplication::translate("CreateVaultScreen", "Continue"), parent)
{
    setObjectName(QStringLiteral("createVaultPage"));
    body()->addSpacing(48);
    QLabel* title = plainLabel(QCoreApplication::translate("CreateVaultScreen", "Vault setup"), QuorvelFont::subTitle());
    title->setWordWrap(true);
    body()->addWidget(title);
    body()->addSpacing(4);
    // Options must be added in the order of the values of CreateVaultChoice, because choose()
    // compares a card's position in `m_options` with the value of the choice.
    const auto option = [this](const char* objectName, bool isPro, const QString& kind, const QString& text, CreateVaultChoice choice) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new VaultKindLabel(isPro, true));
        QLabel* description = plainLabel(text, QuorvelFont::hintRegular());
        description->setWordWrap(true);
        description->setContentsMargins(2, 0, 0, 0);
        column->addWidget(description);
        content->setAccessibleName(kind);
        auto* radio = new VaultSetupRadio(QString::fromLatin1(objectName), content, [this, choice] { choose(choice); });
        m_options.push_back(radio);
        body()->addWidget(radio);
    };
    option("personalVaultOption", false, QCoreApplication::translate("CreateVaultScreen", "PERSONAL vault"),
           QCoreApplication::translate("CreateVaultScreen", "Free of charge and with no registration required, the PERSONAL vault stores your data on your devices.") +
               QLatin1Char('\n') +
               QCoreApplication::translate("CreateVaultScreen", "You can synchronise your vault on all your devices thanks to an end-to-end encrypted cloud system that is totally inviolable and completely confidential. By design, not even Tessaly employees can decrypt it."),
           CreateVaultChoice::personal);
    option("proVaultOption", true, QCoreApplication::translate("CreateVaultScreen", "PRO vault"),
           QCoreApplication::translate("CreateVaultScreen", "Administered and monitored by your employer, this vault is intended for corporate use. Your data remains private and extremely secure, but your employer can see statistics on your usage to better support you."),
           CreateVaultChoice::pro);
    // Has to follow the calls that add the options, as it marks only the cards already in the
    // list.
    choose(CreateVaultChoice::personal);
    // Set once and for all: the action reads `m_choice` when pressed, so a change of option needs
    // no new action.
    setContinueAction([this] {
        switch (m_choice) {
        case CreateVaultChoice::personal: pushCreationPage(new CreatePersoVaultScreen); break;
        case CreateVaultChoice::pro: onChooseCreateProVault(); break;
        }
    });
}

// One pass marks the new card and clears the others. With two cards and a choice of value 1, index
// 0 gets false and index 1 gets true.
void CreateVaultScreen::choose(CreateVaultChoice choice)
{
    m_choice = choice;
    for (std::size_t i = 0; i < m_options.size(); ++i) m_options[i]->setChosen(static_cast<std::size_t>(choice) == i);
}

void CreateVaultScreen::onChooseCreateProVault()
{
    // A second press while the organisation is being checked would open its pages twice.
    if (m_checking) return;
    // Set before the call, since the coroutine starts running at once and could end before the
    // call returns; setting it afterwards could leave the flag on for good. The returned task is
    // dropped, which does not stop a QCoro task.
    m_checking = true;
    createProVaultWithPreconfig(this, [this] { m_checking = false; });
}

// Back closes this page alone and returns to the choice of vault kind. The lambda captures `this`
// before the page is fully built, which works because the scaffold only stores it for a later
// press.
CreatePersoVaultScreen::CreatePersoVaultScreen(QWidget* parent)
    : CreateVaultScaffold(QCoreApplication::translate("CreateVaultScreen", "Back"), [this] { popCreationPage(this); }, QCoreApplication::translate("CreateVaultScreen", "Continue"), parent)
{
    setObjectName(QStringLiteral("createPersoVaultPage"));
    body()->addSpacing(48);
    QLabel* heading = plainLabel(QCoreApplication::translate("CreateVaultScreen", "New to Tessaly"), QuorvelFont::subTitle());
    heading->setWordWrap(true);
    body()->addWidget(heading);
    // Only options enter `m_options`; headings go straight to the body. The recovery option thus
    // has index 2 although a second heading stands before it, and headings can be added or moved
    // without upsetting choose().
    const auto option = [this](const char* objectName, const QString& text, PersoVaultCreationChoice choice) {
        QLabel* label = plainLabel(text, QuorvelFont::bodyMedium());
        label->setWordWrap(true);
        label->setAccessibleName(text);
        auto* radio = new VaultSetupRadio(QString::fromLatin1(objectName), label, [this, choice] { choose(choice); });
        m_options.push_back(radio);
        body()->addWidget(radio);
    };
    option("virginVaultOption", QCoreApplication::translate("CreateVaultScreen", "Create a new virgin vault"), PersoVaultCreationChoice::virgin);
    QLabel* already = plainLabel(QCoreApplication::translate("CreateVaultScreen", "Already a Tessaly user"), QuorvelFont::subTitle());
    already->setWordWrap(true);
    body()->addSpacing(12);
    body()->addWidget(already);
    option("syncVaultOption", QCoreApplication::translate("CreateVaultScreen", "Synchronize my existing vault from another device"), PersoVaultCreationChoice::sync);
    option("recoverVaultOption", QCoreApplication::translate("CreateVaultScreen", "Recover my vault that was backed up at one of my trusted contacts"), PersoVaultCreationChoice::recover);
    choose(PersoVaultCreationChoice::virgin);
    // Only the first choice continues with a form built here; the other two hand over to the
    // pairing and recovery pages.
    setContinueAction([this] {
        switch (m_choice) {
        case PersoVaultCreationChoice::virgin: pushCreationPage(new CreateVirginVaultScreen); break;
        case PersoVaultCreationChoice::sync: pushCreationPage(new VaultPairingScreen); break;
        case PersoVaultCreationChoice::recover: pushCreationPage(new RecoverVaultScreen); break;
        }
    });
}

// Relies on the same match of position and value as the page before: the third option added is
// marked only if its enumerator has the value 2.
void CreatePersoVaultScreen::choose(PersoVaultCreationChoice choice)
{
    m_choice = choice;
    for (std::size_t i = 0; i < m_options.size(); ++i) m_options[i]->setChosen(static_cast<std::size_t>(choice) == i);
}

// Gives pages outside this unnamed namespace the same check before closing.
void popPageIfTop(QWidget* page) { popCreationPage(page); }

// The form field and its inner line edit get separate object names, so each can be found on its
// own. `options` is passed without a move because its label is read again below for the accessible
// name.
FreezeSafeTextFormField* vaultNameFormField(const QString& hint, std::function<void(const QString&)> onSubmitted)
{
    FreezeSafeTextFormField::Options options;
    options.label = QCoreApplication::translate("CreateVaultScreen", "Name of your vault");
    options.hint = hint;
    options.validator = vaultNameValidator;
    options.autoValidate = FreezeSafeTextFormField::AutoValidate::onUserInteraction;
    options.capitalization = FreezeSafeTextFormField::Capitalization::sentences;
    options.onSubmitted = std::move(onSubmitted);
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(QStringLiteral("vaultNameFormField"));
    field->lineEdit()->setObjectName(QStringLiteral("vaultNameField"));
    field->lineEdit()->setAccessibleName(options.label);
    return field;
}

// Sideways scrolling is switched off, so the content has to fit the width; this is why the long
// labels on these pages wrap.
QScrollArea* verticalScrollArea(QWidget* content)
{
    auto* scroll = plainScrollArea(new QScrollArea);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QWidget* privacyPolicyTile()
{
    auto* tile = new QWidget;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    // Rendered for the tile's device pixel ratio, so the icon stays sharp on a scaled display.
    icon->setPixmap(materialIcon(MaterialGlyph::info, 24, palette::color(palette::kIconGrey), tile->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(linkSentence(QCoreApplication::translate("CreateVaultScreen", "You can also read our "), QCoreApplication::translate("CreateVaultScreen", "privacy policy"), [] { openPrivacyPolicy(); },
                                "privacyPolicyLink"),
                   1);
    return tile;
}

// Finish needs three things: a name that is not empty, the accepted terms, and no creation under
// way. The page keeps the first and last as flags and reads the second from the check box.
CreateVirginVaultScreen::CreateVirginVaultScreen(QWidget* parent)
    : CreateVaultScaffold(QCoreApplication::translate("CreateVaultScreen", "Back"), [this] { popCreationPage(this); }, QCoreApplication::translate("CreateVaultScreen", "Finish"), parent)
{
    setObjectName(QStringLiteral("createVirginVaultPage"));
    body()->addSpacing(48);
    // Enter reaches onFinishPressed() without going through the button, so the conditions that
    // updateFinish() applies to the button are repeated here. `m_terms` does not exist yet at this
    // point; the lambda reads it only when the user submits.
    m_name = vaultNameFormField(QCoreApplication::translate("CreateVaultScreen", "Eg. ") + QStringLiteral("Alice"), [this](const QString&) {
        if (m_nameFilled && m_terms->isChecked() && !m_running) onFinishPressed();
    });
    body()->addWidget(m_name);
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // Tracks only whether there is text. Whether the name is acceptable is checked on pressing
        // Finish, so a bad name gets an explanation instead of a button that does nothing.
        m_nameFilled = !text.isEmpty();
        updateFinish();
    });
    auto* termsRow = new QHBoxLayout;
    m_terms = new QCheckBox;
    m_terms->setObjectName(QStringLiteral("termsCheckBox"));
    m_terms->setAccessibleName(QCoreApplication::translate("CreateVaultScreen", "I agree to the ") + QCoreApplication::translate("CreateVaultScreen", "terms and conditions of use"));
    connect(m_terms, &QCheckBox::toggled, this, [this] { updateFinish(); });
    termsRow->addWidget(m_terms);
    // The sentence is a separate widget from the check box, so tapping it opens the terms without
    // ticking the box.
    termsRow->addWidget(
        linkSentence(QCoreApplication::translate("CreateVaultScreen", "I agree to the "), QCoreApplication::translate("CreateVaultScreen", "terms and conditions of use"), [] { openTOS(); }, "termsLink"),
        1);
    body()->addLayout(termsRow);
    body()->addWidget(privacyPolicyTile());
    // Must come after the check box is created, because updateFinish() reads it.
    updateFinish();
    m_name->lineEdit()->setFocus();
}

// To be called after each change to one of the three conditions, since the action is replaced and
// not re-evaluated on press. With "Alice" typed and the terms unticked the action is empty;
// ticking them installs it; starting the creation removes it again.
void CreateVirginVaultScreen::updateFinish()
{
    setContinueAction(m_nameFilled && m_terms->isChecked() && !m_running ? std::function<void()>([this] { onFinishPressed(); })
                                                                          : std::function<void()>());
}

// A refused name returns before `m_running` is set, so the form stays usable. Otherwise the flag
// goes up before updateFinish(), which then takes the action off the button for the duration of
// the creation.
void CreateVirginVaultScreen::onFinishPressed()
{
    if (m_running || !m_name->validate()) return;
    m_running = true;
    updateFinish();
    // `this` is converted to a QPointer for the coroutine, which calls the lambda only if the page
    // still exists. After a failure such as a name already taken, the page is still open and gets
    // its Finish action back.
    createVirginVault(this, m_name->text(), [this] {
        m_running = false;
        updateFinish();
    });
}

}  // namespace tessaly
