/*
 * Shows who has access to a professional shared vault, in four groups by level, and lets the user
 * change, exclude or add recipients, or leave. rebuild() empties the body and fills it again from
 * the current vault, the recipient list and m_selection, and keeps what the handlers need later:
 * the reload callback, the user's recipient id, the last-owner flag and the addresses. The
 * handlers start coroutines that may outlive the page, so these hold it through a QPointer and
 * test it after a wait. A successful change comes back through afterChange(), an addition through
 * reload(), and leaving pops the page.
 */
#include "app/pages/pro_recipients/shared_vault_infos_screen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/pro_recipients/access_level_dialog.h"
#include "app/pages/pro_recipients/recipient_addition_screen.h"
#include "app/pages/pro_recipients/recipient_rules.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "state/sharing/shared_vault_recipients.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"
#include "state/vaults/vault_lookups.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/menus/window_menu.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/shared/pro_shared_vault_recipient_stories.h"

namespace tessaly {
namespace {

// Must keep the order of recipientGroupIndex(): rebuild() uses one index for this table, the group
// names and the groups of the overview.
constexpr AccessLevel::Kind kGroupLevels[] = {AccessLevel::OwnerAccess, AccessLevel::EditorAccess,
                                              AccessLevel::ReaderAccess, AccessLevel::BlindAccess};

// The cast holds only while the values 0 to 3 of EditAccessLevelResult stand for owner, editor,
// reader and blind, the order of recipientGroupIndex().
EditAccessLevelResult groupOf(AccessLevel level)
{
    return static_cast<EditAccessLevelResult>(recipientGroupIndex(level));
}

// The address comes from the orchestrator of the vault's index; none when the vault is not
// professional or has no orchestrator at the moment.
std::optional<std::string> ownEmail(const CurrentVault& vault)
{
    if (!vault.isPro) return std::nullopt;
    const auto orchestrator = proVault(vault.index);
    if (!orchestrator) return std::nullopt;
    return orchestrator->description().email();
}

// One popup menu entry of a recipient line.
struct RecipientMenuEntry {
    const char* objectName;
    // The untranslated source text; rebuild() translates it when it makes the menu, so a change of
    // language reaches it.
    const char* text;
    // The level the entry gives; none marks the exclusion entry, which gets a red icon and another
    // handler.
    std::optional<AccessLevel::Kind> level;
};
// In menu order. QT_TRANSLATE_NOOP only marks the texts for extraction, and its context must be
// the one passed to translate() in rebuild(), or the translation is not found.
constexpr RecipientMenuEntry kMenuEntries[] = {
    {"makeOwnerAction", QT_TRANSLATE_NOOP("tessaly::ProSharedVaultInfosScreen", "Make owner"), AccessLevel::OwnerAccess},
    {"makeEditorAction", QT_TRANSLATE_NOOP("tessaly::ProSharedVaultInfosScreen", "Make editor"), AccessLevel::EditorAccess},
    {"makeReaderAction", QT_TRANSLATE_NOOP("tessaly::ProSharedVaultInfosScreen", "Make reader"), AccessLevel::ReaderAccess},
    {"makeBlindAction", QT_TRANSLATE_NOOP("tessaly::ProSharedVaultInfosScreen", "Make blind"), AccessLevel::BlindAccess},
    {"excludeAction", QT_TRANSLATE_NOOP("tessaly::ProSharedVaultInfosScreen", "Delete"), std::nullopt},
};

// True only when the user accepts and the page still exists afterwards, so a caller may go on
// without a test of its own. A page that is already gone gives false and no dialog.
QCoro::Task<bool> confirmRecipientChange(QPointer<QWidget> page, std::optional<QString> title, QString message,
                                         QString confirm, DialogTone tone)
{
    if (!page) co_return false;
    DialogLabel cancel{dialogButtonText(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Cancel"))};
    DialogLabel accept{std::move(confirm), tone};
    QCoro::Task<bool> asking =
        showConfirmationDialog(page, std::move(cancel), std::move(message), std::move(accept), std::move(title));
    // co_await binds tighter than &&, so the page is tested after the dialog has closed, not
    // before it opens.
    co_return co_await std::move(asking) && page;
}

QCoro::Task<bool> confirmExclusion(QPointer<QWidget> page)
{
    co_return co_await confirmRecipientChange(page, QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Exclude these recipients from shared vault?"),
                                              QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "This action cannot be undone."),
                                              dialogButtonText(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Exclude")), DialogTone::destructive);
}

// Sends nothing unless the user confirms. The page serves only as the place of the dialog; what
// happens to it afterwards is left to onSuccess, which must cope with a page destroyed in the
// meantime. The ids are taken by value because the caller's list may be gone when the dialog
// closes.
QCoro::Task<> excludeAfterConfirmation(QPointer<ProSharedVaultInfosScreen> page, std::int64_t sharedVaultId,
                                       std::vector<std::int64_t> ids, std::function<void()> onSuccess)
{
    auto confirming = confirmExclusion(QPointer<QWidget>(page.data()));
    if (!co_await std::move(confirming)) co_return;
    ProSharedVaultExcludeRecipientsRequest request;
    request.sharedVaultId = sharedVaultId;
    request.recipientIds = std::move(ids);
    request.onError = [] { TessalyNotifications::error(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "The recipients exclusion failed.")); };
    // Holds its own copy of the callback, so it does not depend on the parameter of this
    // coroutine.
    request.onSuccess = [onSuccess] {
        TessalyNotifications::success(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Contact exluded"));
        onSuccess();
    };
    co_await storyProSharedVaultExcludeRecipients(std::move(request));
}

// Asks nothing and knows no page: editSelection() puts a confirmation before it for owner and
// editor, and the menu of a line calls it directly through onChangeRecipientAccess(). The callback
// runs only on success; an error shows the generic message and leaves the page and its selection
// as they were.
QCoro::Task<> changeAccess(std::int64_t sharedVaultId, AccessLevel level, std::vector<std::int64_t> ids,
                           std::function<void()> onSuccess)
{
    ProSharedVaultUpdateRecipientsAccessLevelRequest request;
    request.sharedVaultId = sharedVaultId;
    request.recipientIds = std::move(ids);
    request.accessLevel = level;
    request.onError = [](const TessalyException*) { TessalyNotifications::error(genericErrorMessage()); };
    request.onSuccess = [onSuccess] {
        TessalyNotifications::success(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Done"));
        onSuccess();
    };
    co_await storyProSharedVaultUpdateRecipientsAccessLevel(std::move(request));
}

// Changes several recipients at once: the user picks a level or the exclusion, confirms where that
// is asked, and one request goes out for all the ids. The ids are a copy, so ticks changed while a
// dialog is open do not alter what is sent.
QCoro::Task<> editSelection(QPointer<ProSharedVaultInfosScreen> page, std::int64_t sharedVaultId,
                            std::vector<std::int64_t> ids, std::function<void()> onSuccess)
{
    if (!page) co_return;
    const std::optional<EditAccessLevelResult> choice =
        co_await requestAccessLevelInput(page, static_cast<int>(ids.size()));
    // No choice means nothing is changed. The page is tested again because it may have been
    // destroyed while the dialog was open.
    if (!choice || !page) co_return;
    const QPointer<QWidget> context(page.data());
    // Owner and editor ask for a confirmation first; reader and blind are applied at once.
    switch (*choice) {
    case EditAccessLevelResult::owner: {
        auto confirming = confirmRecipientChange(context, std::nullopt, QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Give owner access level to these recipients?"),
                                                 dialogButtonText(QCoreApplication::translate("tessaly::ProSharedVaultLevelConfirmation", "Make owner")), DialogTone::warning);
        if (!co_await std::move(confirming)) co_return;
        co_await changeAccess(sharedVaultId, AccessLevel::OwnerAccess, std::move(ids), onSuccess);
        break;
    }
    case EditAccessLevelResult::editor: {
        auto confirming = confirmRecipientChange(context, std::nullopt, QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Give editor access level to these recipients?"),
                                                 dialogButtonText(QCoreApplication::translate("tessaly::ProSharedVaultLevelConfirmation", "Make editor")), DialogTone::warning);
        if (!co_await std::move(confirming)) co_return;
        co_await changeAccess(sharedVaultId, AccessLevel::EditorAccess, std::move(ids), onSuccess);
        break;
    }
    case EditAccessLevelResult::reader:
        co_await changeAccess(sharedVaultId, AccessLevel::ReaderAccess, std::move(ids), onSuccess);
        break;
    case EditAccessLevelResult::blind:
        co_await changeAccess(sharedVaultId, AccessLevel::BlindAccess, std::move(ids), onSuccess);
        break;
    case EditAccessLevelResult::exclude:
        // No confirmation here, since excludeAfterConfirmation() asks for its own.
        co_await excludeAfterConfirmation(page, sharedVaultId, std::move(ids), onSuccess);
        break;
    }
}

// Removes the user's own line from the vault after a confirmation. The caller has already refused
// the last owner, so that rule is not tested here.
QCoro::Task<> leaveAfterConfirmation(QPointer<ProSharedVaultInfosScreen> page, std::int64_t sharedVaultId,
                                     std::int64_t ownRecipientId)
{
    auto confirming = confirmRecipientChange(QPointer<QWidget>(page.data()), QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Leave this shared vault?"),
                                             QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "You will not be able to access it anymore."), QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Leave"),
                                             DialogTone::destructive);
    if (!co_await std::move(confirming)) co_return;
    Navigator* navigator = Navigator::root();
    // The page can exist and yet have left the navigator while the dialog was open; the request is
    // then not sent.
    if (!navigator || !navigator->isMounted(page)) co_return;
    ProSharedVaultLeaveRequest request;
    request.sharedVaultId = sharedVaultId;
    request.myRecipientId = ownRecipientId;
    request.onError = [] { TessalyNotifications::error(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Cannot leave shared vault")); };
    request.onSuccess = [page] {
        TessalyNotifications::success(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Shared vault left"));
        Navigator* navigator = Navigator::root();
        // pop() acts on the top page, so without this test a page opened above this one during the
        // request would be closed in its place. The navigator is fetched again because the request
        // may have taken a while.
        if (page && navigator && navigator->top() == page) navigator->pop();
    };
    co_await storyProSharedVaultLeave(std::move(request));
}

QCoro::Task<> addRecipients(QPointer<ProSharedVaultInfosScreen> page, QString name, std::int64_t sharedVaultId,
                            std::vector<std::string> emails, std::function<void()> reload)
{
    const bool added = co_await openProSharedVaultRecipientAdditionScreen(std::move(name), sharedVaultId, std::move(emails));
    // Reloads only when the addition screen reports that every address was added and this page is
    // still there to show it. The test of reload avoids the exception an empty std::function
    // throws when called.
    if (added && page && reload) reload();
}

// A wrapping label; without a colour the one of the text style stays.
QLabel* styledLine(const QString& text, const TextStyle& style, std::optional<QRgb> colour = std::nullopt)
{
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(true);
    if (colour) label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(*colour)));
    return label;
}

// Marks the user's own line. The radius of 7 is just under half of the 15 pixel side, which turns
// the square into a dot.
QWidget* ownDot()
{
    auto* dot = new QFrame;
    dot->setObjectName(QStringLiteral("ownRecipientDot"));
    dot->setFixedSize(15, 15);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(palette::css(palette::kTeal)));
    return dot;
}

}  // namespace

// Makes the parts that stay for the life of the page (bar, body layout, add button) and leaves the
// rest to rebuild(). An element id that holds no shared vault number gives the vault id 0.
ProSharedVaultInfosScreen::ProSharedVaultInfosScreen(QString elementId, QString name, QWidget* parent)
    : QWidget(parent),
      m_name(std::move(name)),
      m_sharedVaultId(sharedVaultIdOfElement(elementId.toStdString()).value_or(0)),
      m_list(std::make_unique<ProSharedVaultRecipientList>()),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("proSharedVaultInfosPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Acts only while this page is on top, so a late click cannot close another page.
    m_bar = new PageAppBar(tr("%1 accesses").arg(m_name), [this] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->maybePop();
    });
    outer->addWidget(m_bar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_body, 1);
    // A child of the page but in no layout, so that it floats over the list; placeAddButton()
    // gives it its position.
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("addRecipientsFab"));
    add->setToolTip(tr(" Add recipients"));
    add->setAccessibleName(tr(" Add recipients"));
    add->setCursor(Qt::PointingHandCursor);
    add->setIcon(materialButtonIcon(MaterialGlyph::add, 24, palette::color(palette::kWhite)));
    add->setIconSize(QSize(24, 24));
    add->setFixedSize(56, 56);
    add->setStyleSheet(filledRoundButtonStyle(palette::kPrimaryPurple, 16));
    connect(add, &QToolButton::clicked, this, [this] { onAddRecipientPressed(); });
    m_addButton = add;
    // Last, because rebuild() uses the bar, the body layout and the add button.
    rebuild();
}

// Defaulted here, where the type held by m_list is complete, as the deletion by its unique_ptr
// requires.
ProSharedVaultInfosScreen::~ProSharedVaultInfosScreen() = default;

// Uses the callback that came with the latest list result, whichever state it was in; does nothing
// before the first one.
void ProSharedVaultInfosScreen::reload()
{
    if (m_reload) m_reload();
}

// Ends a successful change of level or an exclusion. The selection is dropped because its ids may
// name excluded recipients or lines now in another group, and the explicit rebuild() takes the
// ticks and the edit button away without waiting for the new list.
void ProSharedVaultInfosScreen::afterChange()
{
    reload();
    m_selection.clear();
    rebuild();
}

// Builds the body from nothing, for one of five cases: no vault, loading, error, user not in the
// list, or the full page. Each of the first four returns early, so whatever must hold for them is
// set before the first return.
void ProSharedVaultInfosScreen::rebuild()
{
    // Before listen() and use(), which subscribe again for this pass; cleared after them, the page
    // would miss the next change.
    m_subscriber->clear();
    // takeAt() hands over the layout item but not its widget, so the two are deleted separately.
    // The widget is hidden at once, or it would stay visible beside the new content until the
    // event loop deletes it.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the rebuild may run from a click of one of these rows.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Reset before the early returns: while no list is shown the add button stays hidden, and
    // leaveSharedZone() finds no id and does nothing.
    m_addButton->hide();
    m_ownRecipientId.reset();
    m_subscriber->subscriber().listen(currentVault());
    const std::optional<CurrentVault> vault = currentVault().value();
    m_bar->setVisible(vault.has_value());
    if (!vault) return;

    const RecipientListResult result = m_list->use(m_sharedVaultId, *m_subscriber);
    if (const auto* loading = std::get_if<RecipientListLoading>(&result)) {
        // Kept in each of the three states, so that reload() works during loading and after an
        // error too.
        m_reload = loading->reload;
        auto* spinner = new Loader(palette::color(palette::kPrimaryPurple));
        spinner->setObjectName(QStringLiteral("recipientListSpinner"));
        m_body->addWidget(spinner, 1, Qt::AlignCenter);
        return;
    }
    if (const auto* failed = std::get_if<RecipientListError>(&result)) {
        m_reload = failed->reload;
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addStretch(1);
        QLabel* error = styledLine(genericErrorMessage(), QuorvelFont::bodyNormal());
        error->setObjectName(QStringLiteral("recipientListError"));
        column->addWidget(error, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        auto* retry = new OutlinedButton(failed->reload, tr("Retry"));
        retry->setObjectName(QStringLiteral("recipientListRetryButton"));
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        m_body->addWidget(box, 1);
        return;
    }
    // Loading and error have returned above; std::get would throw for anything but a list.
    const auto& list = std::get<RecipientList>(result);
    m_reload = list.reload;
    // Emptied first, as each rebuild would otherwise append the same addresses again. The list
    // goes to the addition screen.
    m_recipientEmails.clear();
    for (const auto& recipient : list.recipients) m_recipientEmails.push_back(recipient.email);

    const std::optional<std::string> email = ownEmail(*vault);
    const RecipientOverview overview = recipientOverview(list.recipients, email.value_or(std::string()));
    // Without the user's own line there is no role to derive and no id to leave with, so the page
    // shows an error in place of the groups and reports the case.
    if (!overview.ownEntry) {
        errorReporter().reportException(
            std::make_exception_ptr(StateError("The user is not among the recipients of the shared vault")),
            "RecipientList.Builder");
        QLabel* unknown = styledLine(tr("Unknown error"), QuorvelFont::bodyNormal());
        unknown->setObjectName(QStringLiteral("recipientListUnknownError"));
        m_body->addWidget(unknown, 1, Qt::AlignCenter);
        return;
    }
    // Kept for leaveSharedZone(), which runs from a later click, when the overview no longer
    // exists.
    m_ownRecipientId = overview.ownEntry->id;
    m_isLastOwner = overview.isLastOwner;

    // The action row.
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(16, 16, 16, 8);
    row->setSpacing(16);
    row->addStretch(1);
    auto* leave = new WrappingPushButton(tr(" Leave shared vault"));
    leave->setObjectName(QStringLiteral("leaveSharedVaultButton"));
    leave->setCursor(Qt::PointingHandCursor);
    const QColor red = QColor::fromRgba(palette::kErrorRed);
    // For the last owner the red is faded to 0.3 but the button stays enabled: the click reaches
    // leaveSharedZone(), which tells why leaving is refused.
    const QString redCss = overview.isLastOwner ? QStringLiteral("rgba(%1, %2, %3, 0.3)").arg(red.red()).arg(red.green()).arg(red.blue())
                                                : palette::css(palette::kErrorRed);
    // The two-argument arg() fills both places of %1 with the colour and %2 with the focus ring in
    // one pass.
    leave->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px; padding: 8px 16px;"
                                        " background: transparent; }"
                                        "QPushButton:focus { %2 padding: 7px 15px; }")
                             .arg(redCss, focusRing()));
    connect(leave, &QPushButton::clicked, this, [this] { leaveSharedZone(); });
    row->addWidget(leave);
    // Only an owner with at least one ticked line gets this button. One id gives "Edit 1
    // recipient", three give "Edit 3 recipients".
    if (overview.isOwner && !m_selection.empty()) {
        const int count = static_cast<int>(m_selection.size());
        auto* edit = new FilledPurpleButton([this] { onPressEditRecipients(); },
                                            tr("Edit %1").arg(count == 1 ? tr("1 recipient") : tr("%1 recipients").arg(count)));
        edit->setObjectName(QStringLiteral("editRecipientsButton"));
        row->addWidget(edit);
    }
    m_body->addWidget(actions);

    // The four groups.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The bottom margin keeps the end of the list clear of the floating button, which takes up the
    // lowest 72 pixels of the page (56 high, 16 from the edge).
    column->setContentsMargins(16, 8, 16, 128);
    column->setSpacing(16);
    static const char* const kGroupNames[] = {"ownersGroup", "editorsGroup", "readersGroup", "blindGroup"};
    // All four boxes are shown, an empty one with the line "None".
    for (int group = 0; group < 4; ++group) {
        const AccessLevel groupLevel(kGroupLevels[group]);
        auto* box = new QFrame;
        box->setObjectName(QString::fromLatin1(kGroupNames[group]));
        // The selector names the box because a plain QFrame rule would also draw the border around
        // the labels inside it: QLabel derives from QFrame.
        box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }")
                               .arg(box->objectName(), palette::css(palette::kOutlinedBorder)));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(16, 12, 16, 12);
        lines->setSpacing(4);
        QLabel* title = styledLine(accessGroupTitle(groupOf(groupLevel)), QuorvelFont::bodySemiBold());
        title->setObjectName(QStringLiteral("groupTitle"));
        lines->addWidget(title);
        lines->addWidget(styledLine(QStringLiteral("(") + accessGroupDescription(groupOf(groupLevel)) + QStringLiteral(")"),
                                    QuorvelFont::hintItalic()));
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(palette::css(palette::kFaintNavy)));
        lines->addWidget(divider);
        const auto& members = overview.groups[static_cast<std::size_t>(group)];
        if (members.empty()) {
            QLabel* none = styledLine(tr("None"), QuorvelFont::hintItalic(), palette::kMutedSlate);
            none->setObjectName(QStringLiteral("emptyGroup"));
            lines->addWidget(none);
        }
        // Depends on the level alone, so once per group is enough. For the last owner the owners'
        // lines get no check box and no menu while the other groups keep theirs; for a user who is
        // not an owner no line has them.
        const bool editable = mayEditRecipientLine(overview, groupLevel);
        for (const auto& recipient : members) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("recipientLine"));
            line->setAccessibleName(QString::fromStdString(recipient.email));
            auto* cells = new QHBoxLayout(line);
            cells->setContentsMargins(0, 4, 0, 4);
            cells->setSpacing(0);
            // Copied for the lambdas below, which outlive the overview that recipient refers to.
            const std::int64_t id = recipient.id;
            if (editable) {
                auto* check = new QCheckBox;
                check->setObjectName(QStringLiteral("recipientCheckBox"));
                check->setAccessibleName(QString::fromStdString(recipient.email));
                // The ticks live in m_selection, not in the check boxes, which are new at each
                // rebuild.
                check->setChecked(std::find(m_selection.begin(), m_selection.end(), id) != m_selection.end());
                // clicked() is emitted for the user's action and not for setChecked(), so
                // restoring a tick cannot start another toggle.
                connect(check, &QCheckBox::clicked, this, [this, id](bool checked) { onToggleRecipientSelect(id, checked); });
                cells->addWidget(check);
                cells->addSpacing(8);
            }
            // Compared by id, not by address, so the dot goes to the very line that
            // leaveSharedZone() would remove.
            if (overview.ownEntry->id == id) {
                cells->addWidget(ownDot());
                cells->addSpacing(12);
            }
            auto* address = new ElidedLabel(QString::fromStdString(recipient.email));
            address->setObjectName(QStringLiteral("recipientEmail"));
            // On one line, cut with an ellipsis; its tooltip holds it whole.
            address->setProperty(kCutByRuleProperty, true);
            cells->addWidget(address, 1);
            if (editable) {
                auto* more = new QToolButton;
                more->setObjectName(QStringLiteral("recipientMenuButton"));
                more->setAccessibleName(QString::fromStdString(recipient.email));
                more->setIcon(materialButtonIcon(MaterialGlyph::moreVert, 24, palette::color(palette::kIconGrey)));
                more->setPopupMode(QToolButton::InstantPopup);
                more->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
                more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
                QMenu* menu = windowMenu(more);
                menu->setObjectName(QStringLiteral("recipientMenu"));
                for (const RecipientMenuEntry& entry : kMenuEntries) {
                    QAction* action = entry.level ? menu->addAction(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", entry.text))
                                                  : menu->addAction(materialButtonIcon(MaterialGlyph::delete_, 24,
                                                                                       palette::color(palette::kErrorRed)),
                                                                    QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", entry.text));
                    action->setObjectName(QString::fromLatin1(entry.objectName));
                    if (entry.level) {
                        const AccessLevel level(*entry.level);
                        // The present level is shown but cannot be chosen: on a reader's line
                        // "Make reader" is disabled and the other three levels are enabled.
                        action->setEnabled(level != recipient.accessLevel);
                        // A list of this one id: the menu acts on its own line, whatever is
                        // ticked.
                        connect(action, &QAction::triggered, this, [this, level, id] { onChangeRecipientAccess(level, {id}); });
                        menu->addSeparator();
                    } else {
                        connect(action, &QAction::triggered, this, [this, id] { onExcludeRecipient({id}); });
                    }
                }
                more->setMenu(menu);
                cells->addWidget(more);
            }
            lines->addWidget(line);
        }
        column->addWidget(box);
    }
    // Takes up the spare height, so that short groups stay at the top and are not stretched.
    column->addStretch(1);
    QScrollArea* scroll = verticalScrollArea(content);
    capContentWidth(scroll, 32);
    m_body->addWidget(scroll, 1);

    m_addButton->setVisible(overview.isOwner);
    // The widgets just added to the body are newer children of the page and lie above the button,
    // so it must be raised again.
    placeAddButton();
}

// Handles a click on a check box. The list is read again because the rule needs the owners as they
// are now; when it is no longer loaded the click changes nothing in the selection.
void ProSharedVaultInfosScreen::onToggleRecipientSelect(std::int64_t recipientId, bool willBeSelected)
{
    const RecipientListResult result = m_list->use(m_sharedVaultId, *m_subscriber);
    const auto* list = std::get_if<RecipientList>(&result);
    if (!list) return;
    if (!toggleRecipientSelection(m_selection, list->recipients, recipientId, willBeSelected)) {
        TessalyNotifications::warning(tr("You cannot select all the owners."));
    }
    // Needed after a refusal too: the click has already ticked the box, and the rebuild sets it
    // back from m_selection. It also updates the count on the edit button.
    rebuild();
}

// The task is not awaited: a QCoro task starts at once and runs on after its handle is dropped.
// The outcome arrives through the callback, which skips a page destroyed meanwhile.
void ProSharedVaultInfosScreen::onChangeRecipientAccess(AccessLevel newAccessLevel, std::vector<std::int64_t> recipientIds)
{
    QPointer page(this);
    changeAccess(m_sharedVaultId, newAccessLevel, std::move(recipientIds), [page] {
        if (page) page->afterChange();
    });
}

void ProSharedVaultInfosScreen::onExcludeRecipient(std::vector<std::int64_t> recipientIds)
{
    QPointer page(this);
    excludeAfterConfirmation(page, m_sharedVaultId, std::move(recipientIds), [page] {
        if (page) page->afterChange();
    });
}

// Passes a copy of the selection, which stays as it is until afterChange() clears it, so a
// cancelled dialog keeps the ticks.
void ProSharedVaultInfosScreen::onPressEditRecipients()
{
    if (m_selection.empty()) return;
    QPointer page(this);
    editSelection(page, m_sharedVaultId, m_selection, [page] {
        if (page) page->afterChange();
    });
}

// Works on what the last rebuild() stored. No id means that no list with the user in it is shown;
// the last owner gets a message in place of the confirmation, as the vault would be left without
// an owner.
void ProSharedVaultInfosScreen::leaveSharedZone()
{
    if (!m_ownRecipientId) return;
    if (m_isLastOwner) {
        TessalyNotifications::error(tr("You are the last owner of this shared vault."));
        return;
    }
    leaveAfterConfirmation(QPointer(this), m_sharedVaultId, *m_ownRecipientId);
}

// Hands over the present addresses along with the vault. Success calls reload() and not
// afterChange(), so the ticks survive: an addition touches none of the lines they stand for.
void ProSharedVaultInfosScreen::onAddRecipientPressed()
{
    QPointer page(this);
    addRecipients(page, m_name, m_sharedVaultId, m_recipientEmails, [page] {
        if (page) page->reload();
    });
}

// Keeps the button 16 pixels from the right and bottom edges: on a page 400 wide its left side is
// at 400 - 56 - 16 = 328.
void ProSharedVaultInfosScreen::placeAddButton()
{
    m_addButton->move(width() - m_addButton->width() - 16, height() - m_addButton->height() - 16);
    m_addButton->raise();
}

// No layout holds the add button, so its position has to be worked out again for each new size.
void ProSharedVaultInfosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ProSharedVaultInfosScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts made in rebuild() are translated as they are built, so building them again is
    // enough. The test of m_body covers an event that comes before the layout exists.
    if (event->type() == QEvent::LanguageChange && m_body) rebuild();
}

// Without a root navigator no page is created.
void openProSharedVaultInfosScreen(const QString& elementId, const QString& name)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(new ProSharedVaultInfosScreen(elementId, name));
}

}  // namespace tessaly
