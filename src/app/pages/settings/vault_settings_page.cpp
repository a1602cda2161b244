/*
 * Builds the settings page of the current vault and runs the actions started from it. The screen
 * loads the auto-lock preferences, then stacks the vault's rows, the global settings and the legal
 * footer. The view draws its rows in one rebuild, which also subscribes it to the states it shows,
 * so a change in one of them redraws the whole list. Renaming, export and deletion run as
 * coroutines that outlive the press that starts them: they hand callbacks to a story, and these
 * callbacks ask the questions and report the outcome by toast or dialog.
 */
#include "app/pages/settings/vault_settings_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/pages/creation/vault_name_rules.h"
#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/session_and_capture_preferences.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/pages/settings/vault_password_page.h"
#include "app/shell/navigator.h"
#include "platform/async/frame_linkage.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/export/export_story.h"
#include "stories/preferences/autolock_preferences.h"
#include "stories/preferences/security_preferences.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/perso/vault_removal.h"
#include "vaults/shamir/shamir_screen_hooks.h"

namespace tessaly {
namespace {

// Stays unset until registerShamirApprovalPage() is called. rebuild() tests it before adding the
// row that calls it, so the press itself does not test again.
ShamirApprovalPageFactory shamirApprovalPage;

// Gives the free functions here a tr(). The class name is the translation context, so renaming the
// class would detach the existing translations.
class VaultSettingsTexts {
    Q_DECLARE_TR_FUNCTIONS(VaultSettingsTexts)
};

void pushPage(QWidget* page)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(page);
}

// Builds the drop-down with one item per platform option: the label is its text and the seconds
// are kept under Qt::UserRole. Selecting and storing both go by these seconds, so the options can
// be reordered freely. The result has no parent; the row that receives it takes it in.
QComboBox* autolockChoice(std::int64_t delay, std::int64_t maxDelay)
{
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("autolockDelayChoice"));
    choice->setAccessibleName(VaultSettingsTexts::tr("Auto-lock delay"));
    // Parented to the combo box because setModel() does not take ownership of the model.
    auto* model = new QStandardItemModel(choice);
    for (const AutolockDurationOption& option : platformDurationOptions) {
        auto* item = new QStandardItem(QString::fromLatin1(option.label.data(), static_cast<qsizetype>(option.label.size())));
        item->setData(QVariant::fromValue<qlonglong>(option.seconds), Qt::UserRole);
        if (option.seconds == platformDefaultDuration) {
            QFont font = choice->font();
            font.setWeight(QFont::DemiBold);
            item->setData(font, Qt::FontRole);
        }
        // An option refused for this maximum stays listed but cannot be picked. The faded colour
        // is set by hand on the item, at 20% opacity.
        if (!isAutolockChoiceEnabled(option.seconds, maxDelay)) {
            item->setEnabled(false);
            QColor faded = palette::color(palette::kNearBlack);
            faded.setAlphaF(0.2);
            item->setData(faded, Qt::ForegroundRole);
        }
        model->appendRow(item);
    }
    choice->setModel(model);
    // findData() returns -1 when no option has exactly this delay, and the box then shows no
    // selection. The value is wrapped as qlonglong, the type stored in the items.
    choice->setCurrentIndex(choice->findData(QVariant::fromValue<qlonglong>(delay), Qt::UserRole));
    // activated comes from a user's pick only, so setting the index from code never stores a
    // delay.
    QObject::connect(choice, &QComboBox::activated, choice, [choice](int row) {
        storySetAutolockDelay(choice->itemData(row, Qt::UserRole).toLongLong());
    });
    return choice;
}

// Asks for a new name and passes it to the rename story. The vault and its name are read once,
// before the dialog: the index given to the story is that of the vault that was current at the
// press, even if another one becomes current during the wait.
QCoro::Task<> renameVault(QPointer<QWidget> context)
{
    const std::optional<CurrentVault> vault = currentVault().value();
    if (!vault) co_return;
    const QString current = QString::fromStdString(currentVaultNameState().value());
    // A returned text is the reason for refusal, nothing means the name is accepted. The present
    // name is let through although it is in the list: with a vault "Home", typing "Home" passes
    // here and then ends below without a rename, while the name of another vault, "Work", is
    // refused.
    std::function<std::optional<QString>(const QString&)> validator = [current](const QString& text) -> std::optional<QString> {
        if (text != current && vaultListOrchestrator().isVaultNameTaken(text.toStdString())) return vaultNameTakenText(text);
        return std::nullopt;
    };
    // Every argument is named before its wait: GCC 12 destroys temporaries of a co_await twice.
    const QString title = VaultSettingsTexts::tr("New name of the vault");
    auto editing = showTextEditionDialog(context, title, current, validator);
    const std::optional<QString> name = co_await std::move(editing);
    if (!name || *name == current) co_return;
    std::function<void()> onError = [] { TessalyNotifications::error(VaultSettingsTexts::tr("An error occured.")); };
    std::function<void()> onRenamed = [] { TessalyNotifications::success(VaultSettingsTexts::tr("Vault edited")); };
    std::function<void()> onNameTaken = [taken = *name] { TessalyNotifications::error(vaultNameTakenText(taken)); };
    auto renaming = storyRenamePersoVault(name->toStdString(), std::move(onError), std::move(onRenamed),
                                          std::move(onNameTaken), vault->index);
    co_await std::move(renaming);
}

// Describes the whole export as one request whose callbacks supply the dialogs and toasts. The
// callbacks copy the QPointer, which turns null if the view is destroyed in the meantime instead
// of dangling.
QCoro::Task<> exportVault(QPointer<QWidget> context)
{
    ExportStoryRequest request;
    request.dialogTitle = VaultSettingsTexts::tr("Tessaly CSV export").toStdString();
    request.onNoFileSelected = [] { TessalyNotifications::info(VaultSettingsTexts::tr("No file selected")); };
    request.onError = [] { TessalyNotifications::error(VaultSettingsTexts::tr("Cannot generate export")); };
    request.onExportNotAllowed = [context] {
        showInformationDialog(context, VaultSettingsTexts::tr("You are not authorized to export the data. Contact your administrator."),
                              VaultSettingsTexts::tr("You are not allowed to export data. Contact your administrator."));
    };
    // A plain lambda that returns the dialog's task, not a coroutine itself: the captured context
    // is read during the call, so the task does not depend on the lambda staying alive.
    request.chooseFormat = [context] { return showExportFormatDialog(context); };
    request.onExported = [](std::string path) { TessalyNotifications::success(exportSavedText(QString::fromStdString(path))); };
    request.onElementsNotReadBack = [context](ExportNotReadBack notReadBack) {
        showInformationDialog(context, exportNotReadBackText(notReadBack.names, notReadBack.paymentMethods), exportNotReadBackTitle());
    };
    auto exporting = storyExportVault(std::move(request));
    co_await std::move(exporting);
}

// isPro only selects the warning; the dialog and the meaning of its answer are the same for both
// kinds of vault.
QCoro::Task<bool> confirmVaultDeletion(QPointer<QWidget> context, bool isPro)
{
    const QString message =
        isPro ? VaultSettingsTexts::tr("You will loose the ability to use the password forgotten procedure if this is your last authorized device.")
              : VaultSettingsTexts::tr("Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever.");
    const QString title = VaultSettingsTexts::tr("Remove this vault?");
    auto confirming = showDeletionConfirmationDialog(context, message, title);
    co_return co_await std::move(confirming);
}

QCoro::Task<> deleteVault(QPointer<QWidget> context)
{
    const std::optional<CurrentVault> vault = currentVault().value();
    if (!vault) co_return;
    const bool isPro = vault->isPro;
    std::function<void()> onError = [] { TessalyNotifications::error(VaultSettingsTexts::tr("The vault deletion failed")); };
    // Captures nothing from the view, because returning to the root page can destroy it before the
    // toast is shown.
    std::function<void()> onDeleted = [] {
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
        TessalyNotifications::success(VaultSettingsTexts::tr("Vault and associated data deleted"));
    };
    // The question is not asked here but handed over, so the story decides when to put it.
    ConfirmDeletion confirm = [context, isPro] { return confirmVaultDeletion(context, isPro); };
    auto deleting = storyDeleteUnlockedVault(std::move(onError), std::move(onDeleted), std::move(confirm));
    co_await std::move(deleting);
}

}  // namespace

// Replaces any earlier factory. No rebuild is started, so a view already on screen shows the row
// only after its next redraw.
void registerShamirApprovalPage(ShamirApprovalPageFactory factory)
{
    shamirApprovalPage = std::move(factory);
}

// The layout must exist before the first rebuild(), which fetches it with layout() and casts it to
// QVBoxLayout without a check.
VaultSettingsView::VaultSettingsView(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("vaultSettingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

// Redraws everything from the current states. Old subscriptions are dropped first and taken again
// below, so they do not pile up from one redraw to the next. A state newly read by a row must also
// be listened to here, or the row keeps its old value until something else triggers a redraw.
void VaultSettingsView::rebuild()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    auto* column = static_cast<QVBoxLayout*>(layout());
    clearLayout(column);
    const std::optional<CurrentVault> vault = useCurrentVault(&subscriber);
    subscriber.listen(currentVaultNameState());
    subscriber.listen(autolockDelayNotifier());
    subscriber.listen(autolockMaxDelayNotifier());
    subscriber.listen(SecureClipboardPreferenceStories::shouldUseSecureClipboardState());
    // Without a current vault this is false and the list is drawn as for a personal vault; the
    // rename row is then present, but renameVault() returns at once.
    const bool isPro = vault && vault->isPro;
    const bool trustedPerson = useIsShamirTrustedPerson(&subscriber);

    auto addRow = [column](QWidget* row) {
        column->addWidget(row);
        column->addWidget(settingsDivider());
    };
    auto* heading = new QLabel(vaultSettingsHeading(QString::fromStdString(currentVaultNameState().value())));
    heading->setObjectName(QStringLiteral("vaultSettingsHeading"));
    // The heading contains a name typed by the user. Left to detect the format itself, QLabel
    // could render tags in that name as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFont(QuorvelFont::elementTitle().font);
    heading->setContentsMargins(16, 16, 16, 16);
    addRow(heading);

    // The page is created at each press, not with the row, so a redraw costs no hidden page.
    auto* password = new SettingsRow(greySettingsGlyph(MaterialGlyph::lock), VaultSettingsTexts::tr("Vault's password & biometry"),
                                     [] { pushPage(new VaultPassword); });
    password->setObjectName(QStringLiteral("vaultPasswordRow"));
    addRow(password);

    // Has no press action: the drop-down at its end is the control.
    auto* autolock = new SettingsRow(greySettingsGlyph(MaterialGlyph::schedule), VaultSettingsTexts::tr("Auto-lock delay"), {});
    autolock->setObjectName(QStringLiteral("autolockDelayRow"));
    autolock->setNote(VaultSettingsTexts::tr("(Activated when the app window is minimized or closed. This delay is reset with each action in the browser extensions.)"));
    autolock->setTrailing(autolockChoice(autolockDelayNotifier().value(), autolockMaxDelayNotifier().value()));
    addRow(autolock);

    addRow(new AutolockWithSessionPreference);

    // The 45 seconds are only wording here; no delay is passed on, so editing the title does not
    // alter it.
    addRow(switchRow("secureClipboardRow", greySettingsGlyph(MaterialGlyph::contentCopy),
                     VaultSettingsTexts::tr("Automatically clear clipboard 45 seconds after a copy"),
                     SecureClipboardPreferenceStories::shouldUseSecureClipboardState().value(),
                     [](bool wanted) { SecureClipboardPreferenceStories::changePref(wanted); }));

    // Renaming goes through the story for personal vaults, hence no such row for a pro one.
    if (!isPro) {
        auto* rename = new SettingsRow(greySettingsGlyph(MaterialGlyph::label), VaultSettingsTexts::tr("Rename vault"), [this] { onRenameVaultPressed(); });
        rename->setObjectName(QStringLiteral("renameVaultRow"));
        addRow(rename);
    }
    auto* exportRow = new SettingsRow(greySettingsGlyph(MaterialGlyph::download), VaultSettingsTexts::tr("Export data"), [this] { onExportDataPressed(); });
    exportRow->setObjectName(QStringLiteral("exportDataRow"));
    addRow(exportRow);
    // The factory test guards the call in the press handler, which would otherwise invoke an unset
    // factory.
    if (isPro && trustedPerson && shamirApprovalPage) {
        auto* shamir = new SettingsRow(greySettingsGlyph(MaterialGlyph::support), VaultSettingsTexts::tr("Fallback unlocking requests"),
                                       [] { pushPage(shamirApprovalPage()); });
        shamir->setObjectName(QStringLiteral("shamirRequestsRow"));
        addRow(shamir);
    }
    auto* remove = new SettingsRow(materialIcon(MaterialGlyph::delete_, 24, palette::color(palette::kErrorRed)),
                                   VaultSettingsTexts::tr("Delete vault on this device"), [this] { onDeleteVaultPressed(); });
    remove->setObjectName(QStringLiteral("deleteVaultRow"));
    remove->setTitleColor(palette::color(palette::kErrorRed));
    addRow(remove);
}

// The returned task is dropped on purpose in this handler and the two below: a QCoro task starts
// at once and carries on after its object is gone. The view is passed, not the pressed row, since
// a redraw during the wait replaces the rows.
void VaultSettingsView::onRenameVaultPressed()
{
    renameVault(this);
}

void VaultSettingsView::onExportDataPressed()
{
    exportVault(this);
}

void VaultSettingsView::onDeleteVaultPressed()
{
    deleteVault(this);
}

// Texts are translated when the rows are built, so a new language needs a full redraw.
void VaultSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

VaultSettingsScreen::VaultSettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vaultSettingsPage"));
    // The rows show what is stored for this vault, whoever loaded the preferences before.
    storyInitAutolockDelay();
    storyInitShouldAutolockWithSession();
    QVBoxLayout* column = settingsPageColumn(this, VaultSettingsTexts::tr("Settings"));
    // Created after the two loading calls above, because its constructor already draws the rows
    // from the auto-lock state.
    column->addWidget(new VaultSettingsView);
    column->addSpacing(24);
    auto* global = new QLabel(VaultSettingsTexts::tr("Global settings"));
    global->setObjectName(QStringLiteral("globalSettingsHeading"));
    global->setFont(QuorvelFont::elementTitle().font);
    global->setContentsMargins(16, 8, 16, 8);
    column->addWidget(global);
    column->addWidget(new GlobalSettingsView);
    addLegalFooter(column);
}

// Shows the formats as rows and returns the chosen one, or nothing on cancel. The choice travels
// in the dialog's result code as 10 plus the enum value: a format of value 2 closes with 12, and
// 12 - 10 gives it back. Without the offset, a format of value 0 would look like Cancel, which
// closes with 0.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<std::optional<ExportFormat>> showExportFormatDialog(QWidget* context)
{
    auto* dialog = new AlertDialog(context, true, 0);
    dialog->setObjectName(QStringLiteral("exportFormatDialog"));
    dialog->setTitle(VaultSettingsTexts::tr("Choose an export format"));
    // The object name is a fixed identifier, apart from the translated texts; an empty note adds
    // none to the row.
    struct Row {
        ExportFormat format;
        const char* objectName;
        QString label;
        QString note;
    };
    const Row rows[] = {
        {ExportFormat::xlsx, "exportFormatXlsx", QStringLiteral("XLSX"), {}},
        {ExportFormat::csv, "exportFormatCsv", QStringLiteral("CSV"), VaultSettingsTexts::tr("(incompatible with Excel)")},
        {ExportFormat::json, "exportFormatJson", QStringLiteral("JSON"), {}},
        {ExportFormat::pdf, "exportFormatPdf", QStringLiteral("PDF"), {}},
    };
    // Dividers go between the options only, so none precedes the first.
    bool first = true;
    for (const Row& row : rows) {
        if (!first) dialog->content()->addWidget(settingsDivider());
        first = false;
        // The format is copied into the handler, which runs long after the loop variable has gone.
        auto* option = new SettingsRow({}, row.label, [dialog, format = row.format] {
            dialog->done(10 + static_cast<int>(format));
        });
        option->setObjectName(QString::fromLatin1(row.objectName));
        if (!row.note.isEmpty()) option->setNote(row.note);
        dialog->content()->addWidget(option);
    }
    dialog->addAction(dialogButtonText(VaultSettingsTexts::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"));
    auto shown = execDialog(dialog);
    const int result = co_await std::move(shown);
    // Codes under 10 are not formats, so every other way of closing with a small code counts as no
    // choice.
    if (result < 10) co_return std::nullopt;
    co_return static_cast<ExportFormat>(result - 10);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly
