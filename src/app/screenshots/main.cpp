// tessaly_screenshots: saves every page to review as PNG, in English and French, at a narrow and
// a wide window: the gallery of basic components, the shell's frame with its banners and veil,
// the start-up error screen, every shared dialog, the vault list, unlock, creation and master
// password pages, and the pages of vaults filled on the local test servers.
//
//   xvfb-run -a tessaly_screenshots [output folder]        (default: screenshots/)
//   tessaly_screenshots --check-layout                    (the narrow window's checks alone, no picture;
//                                                          exits 2 when a user could not read or reach something)
//   tessaly_screenshots --render-art <art folder> <assets folder>

#include <cstdio>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QSvgRenderer>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/internet_account_form.h"
#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/accounts/internet_account_tile_content.h"
#include "app/pages/accounts/new_totp_scan_page.h"
#include "app/pages/accounts/password_generator_sheet.h"
#include "app/pages/accounts/password_history_page.h"
#include "app/pages/accounts/totp_card.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/contacts/contact_list_view.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/creation/recover_vault_pages.h"
#include "app/pages/browser_setup/browser_manual_setup_page.h"
#include "app/pages/browser_setup/browser_setup_dialog.h"
#include "app/pages/import/import_credentials_screen.h"
#include "app/pages/pairing/pairing_pages.h"
#include "app/pages/payments/credit_card_pages.h"
#include "app/pages/payments/iban_pages.h"
#include "app/pages/payments/payments_view.h"
#include "app/pages/vault/shared_changes_not_kept_notice.h"
#include "app/pages/vault/unsent_changes_dialogs.h"
#include "app/pages/vault_chooser/choose_vault_to_unlock.h"
#include "app/pages/vault_list/recovery_request_summary.h"
#include "state/credentials/element_lists.h"
#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/pages/pro_setup/pro_vault_sso_page.h"
#include "state/devices/pairing_code_state.h"
#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/folders/folder_picker.h"
#include "app/pages/folders/shared_vault_creation_form.h"
#include "app/pages/vault/biometry_onboarding_sheet.h"
#include "app/pages/vault/app_rating_prompt.h"
#include "app/pages/vault/credential_filters.h"
#include "app/pages/vault/credentials/credential_actions.h"
#include "app/pages/connectors/connector_account_pages.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "app/pages/vault/vault_page.h"
#include "state/folder_tree/selected_credentials.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "state/app/sync_state.h"
#include "state/devices/pro_devices.h"
#include "state/credentials/search_state.h"
#include "app/services/app_services_wrapper.h"
#include "app/shell/navigator.h"
#include "model/vault_list/persistable_vault_list.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "app/pages/browser_setup/browser_extension_statuses.h"
#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/session_and_capture_preferences.h"
#include "app/pages/settings/settings_rules.h"
#include "app/pages/settings/vault_password_page.h"
#include "app/pages/settings/vault_settings_page.h"
#include "app/pages/support/contact_support_page.h"
#include "app/shell/app_start_error.h"
#include "app/shell/main_window.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/import_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "model/views/connector_account_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "platform/app_version/app_version.h"
#include "stories/import/import_errors.h"
#include "stories/websites/perso_websites.h"
#include "ui/l10n/display_formatters.h"
#include "ui/l10n/exception_messages.h"
#include "ui/l10n/language.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/banners/notices.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/app_update_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "model/server/emergency_message.h"
#include "state/app/emergency_message_banner_state.h"
#include "state/app/loading_state.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/current_vault.h"
#include "ui/widgets/icons/folder_icon.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/misc/version_label.h"
#include "ui/widgets/tiles/depth_bars.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "ui/widgets/toasts/toast_host.h"
#include "screenshot_support.h"
#include "vault_content_shots.h"

using namespace tessaly;
using namespace tessaly::screenshots;

namespace {

// Gallery headings are for the reviewer, not product texts.
QLabel* heading(const QString& text)
{
    // The text goes through plainLabel(), like most gallery texts. section() calls this for its
    // first row, so changing the font here changes the headings of the whole gallery.
    QLabel* label = plainLabel(text, QuorvelFont::elementTitle());
    // The rule has no selector, so it covers this label alone and leaves the application's own
    // sheet in force elsewhere. The 12 px top margin comes on top of the layout spacing and sets
    // one section apart from the previous one.
    label->setStyleSheet(QStringLiteral("color: %1; margin-top: 12px;").arg(palette::css(palette::kBrightBlue)));
    return label;
}

// Builds one titled block of the gallery. The items pass to the new box through its layout, so a
// caller hands over widgets without a parent and must not delete them. The returned box has no
// parent either until gallery() puts it in its grid. With horizontal set, the items share one line
// under the heading instead of taking a line each.
QWidget* section(const QString& title, const QList<QWidget*>& items, bool horizontal = false)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(title));
    if (horizontal) {
        // The row has no widget of its own while it is being filled. Adding it to the column below
        // is what gives the items their parent, box; a row left out of the column would leave them
        // as parentless windows.
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (QWidget* item : items) row->addWidget(item);
        // The stretch takes the width left over, so the items keep their own size at the left
        // instead of being spread across the line.
        row->addStretch();
        column->addLayout(row);
    } else {
        for (QWidget* item : items) column->addWidget(item);
    }
    return box;
}

// Wraps a pixmap in a label at its own size. The caption becomes a tooltip, so it takes no room in
// the layout and does not appear in a grabbed picture.
QLabel* picture(const QPixmap& pixmap, const QString& caption = {})
{
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    label->setToolTip(caption);
    return label;
}

QWidget* textStyles()
{
    // Each entry pairs a printed name with the address of the style it names. Taking the address
    // relies on the QuorvelFont functions returning references to lasting objects. A new style
    // must be added here by hand to appear in the gallery.
    const std::pair<const char*, const TextStyle*> styles[] = {
        {"title", &QuorvelFont::title()},
        {"subTitle", &QuorvelFont::subTitle()},
        {"elementTitle", &QuorvelFont::elementTitle()},
        {"elementSubTitle", &QuorvelFont::elementSubTitle()},
        {"bodyNormal", &QuorvelFont::bodyNormal()},
        {"bodyMedium", &QuorvelFont::bodyMedium()},
        {"bodySemiBold / tableHeader", &QuorvelFont::bodySemiBold()},
        {"bodyExtraBold", &QuorvelFont::bodyExtraBold()},
        {"bodyItalic", &QuorvelFont::bodyItalic()},
        {"hintRegular", &QuorvelFont::hintRegular()},
        {"hintMedium", &QuorvelFont::hintMedium()},
        {"hintItalic", &QuorvelFont::hintItalic()},
        {"tag", &QuorvelFont::tag()},
        {"xsSemiBold", &QuorvelFont::xsSemiBold()},
        {"codeMono 4F7Q-21XZ", &QuorvelFont::codeMono()},
    };
    QList<QWidget*> items;
    // Each name is written in the style it names, so the line is at once label and specimen.
    for (const auto& [name, style] : styles) items << plainLabel(QString::fromLatin1(name), *style);
    return section("Text styles", items);
}

QWidget* swatches()
{
    // The colours are shown in this order from left to right, without a caption. A colour added to
    // the palette appears here only once it is listed.
    const QRgb colors[] = {palette::kPrimaryPurple, palette::kSecondaryLavender, palette::kErrorRed,
                           palette::kNearBlack,     palette::kIconGrey,          palette::kTeal,
                           palette::kWarningOrange, palette::kLightBlue,         palette::kLightGrey,
                           palette::kBrightBlue,    palette::kMutedSlate,        palette::kNavy,
                           palette::kDisabledGrey,  palette::kDarkRed,           palette::kDepthBar};
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const QRgb color : colors) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(28, 28);
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px;")
                                  .arg(palette::css(color), palette::css(palette::kFaintNavy)));
        // One row, one column per colour: i goes from 0 to 14 for the fifteen colours and is 15
        // after the loop.
        layout->addWidget(swatch, 0, i++);
    }
    // Column 15, the first one without a swatch, takes the spare width. Without it the grid would
    // share that width among the swatches and space them out.
    layout->setColumnStretch(i, 1);
    return section("Palette", {grid});
}

// In rows 0 to 4 the left button has a callback and the right one an empty function, which is how
// the heading's "enabled, disabled" pairs are made. Row 5 breaks the pattern: it holds two
// different kinds, both with a callback.
QWidget* buttons()
{
    auto noop = [] {};
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    layout->addWidget(new FilledPurpleButton(noop, QStringLiteral("Save")), 0, 0);
    layout->addWidget(new FilledPurpleButton({}, QStringLiteral("Save")), 0, 1);
    layout->addWidget(new FilledGreyButton(noop, QStringLiteral("Cancel")), 1, 0);
    layout->addWidget(new FilledGreyButton({}, QStringLiteral("Cancel")), 1, 1);
    layout->addWidget(new OutlinedTightColoredButton(noop, "Connect"), 2, 0);
    layout->addWidget(new OutlinedTightColoredButton({}, "Connect"), 2, 1);
    // Without an alignment a grid cell may widen its widget to the column, and the wide buttons
    // above set that column's width. AlignLeft keeps these two at the width they ask for.
    layout->addWidget(new OutlinedTightSmallColoredButton(noop, "Details"), 3, 0, Qt::AlignLeft);
    layout->addWidget(new OutlinedTightSmallColoredButton({}, "Details"), 3, 1, Qt::AlignLeft);
    layout->addWidget(new ElevatedButton(noop, "Elevated"), 4, 0);
    layout->addWidget(new ElevatedButton({}, "Elevated"), 4, 1);
    layout->addWidget(new TextButton(noop, "Text button"), 5, 0);
    layout->addWidget(new OutlinedButton(noop, "Outlined (theme)"), 5, 1);
    return section("Buttons (enabled, disabled)", {grid});
}

QWidget* tiles(int width)
{
    auto* more = new QPushButton;
    more->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    more->setIcon(svgButtonIcon("assets/icons/more_vert.svg", 20, palette::color(palette::kIconGrey)));
    // The first card tries the fullest case: a text subtitle long enough to wrap, with two actions
    // at its right. The next has a URL subtitle, with a path too long for the card, and a single
    // action.
    auto* card1 = new TileCard(QStringLiteral("Login"), TileCardTextSubtitle(QStringLiteral(
                                   "alice.martin@example.org, a long value that wraps onto a second line")),
                               [] {}, {new ClipboardButton(QStringLiteral("alice"), QStringLiteral("login"), false), more});
    auto* card2 = new TileCard(QStringLiteral("Website"),
                               TileCardUrlSubtitle(QStringLiteral(
                                   "https://accounts.example.org/sign-in/with/a/very/long/path?and=query&that=never-ends")),
                               [] {}, {new ClipboardButton(QStringLiteral("https://accounts.example.org"),
                                                           QStringLiteral("URL"), false)});
    // The smallest card: no subtitle and no action. Its title carries markup characters, so the
    // picture shows at once whether a title is ever read as rich text.
    auto* card3 = new TileCard(QStringLiteral("<b>x</b> (plain text)"), nullptr, [] {}, {});
    (void)width;
    return section("Tile cards", {card1, card2, card3});
}

// The two notifiers belong to the caller and are handed to the buttons by reference, so they must
// outlive the returned widget. One starts true and the other false in renderGallery(), which gives
// a picture of both states of the same button.
QWidget* iconButtons(ValueNotifier<bool>& hidden, ValueNotifier<bool>& shown)
{
    auto* add = new AddFieldButton({new QAction(QStringLiteral("Note")), new QAction(QStringLiteral("Phone"))});
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ObscureTextButton(hidden, std::nullopt, QStringLiteral("password")));
    layout->addWidget(new ObscureTextButton(shown, 20, QStringLiteral("password")));
    layout->addWidget(new ClipboardButton(QStringLiteral("secret"), QStringLiteral("password"), true));
    layout->addWidget(new ClipboardButton(QStringLiteral("secret"), QStringLiteral("password"), true,
                                          QStringLiteral("Copy")));
    layout->addStretch();
    // A still picture cannot show tooltips, so their texts are read back from the finished buttons
    // and printed. The buttons must already be in the row, since findChildren() looks through its
    // children: index 0 is the hidden one, index 1 the shown one. The three values go into one
    // arg() call, so a percent sign in a tooltip is not taken for a place marker.
    auto* tips = plainLabel(
        QStringLiteral("%1  |  %2  |  %3")
            .arg(row->findChildren<ObscureTextButton*>().at(0)->toolTip(),
                 row->findChildren<ObscureTextButton*>().at(1)->toolTip(),
                 row->findChildren<ClipboardButton*>().at(0)->toolTip()),
        QuorvelFont::hintItalic());
    tips->setWordWrap(true);
    return section("Show/hide, clipboard and add-a-field buttons (tooltips below)", {row, tips, add});
}

// Shows the folder icons, one icon per kind of credential, then a line for each strength case. The
// states are built from fields alone and need no vault.
QWidget* icons()
{
    const FolderState folder(FolderState::Fields{.id = "f1", .name = "Bank", .parentID = "0_0"});
    const FolderState shared(FolderState::Fields{.id = "f2", .name = "Family", .parentID = "0_0", .isSharedVault = true});
    const SecureCodeState code(SecureCodeState::Fields{.id = "c", .name = "Door", .parentID = "0_0", .code = "1234"});
    const InternetAccountState account(InternetAccountState::Fields{.id = "a", .name = "Mail", .parentID = "0_0"});
    const ConnectorAccountState connector(ConnectorAccountState::Fields{.id = "k", .name = "Bank", .parentID = "0_0"});
    // Two folders, one ordinary and one shared, each drawn with the flag off and then on, which
    // gives the four combinations in one row.
    QList<QWidget*> row = {new FolderIcon(folder, false), new FolderIcon(shared, false), new FolderIcon(folder, true),
                           new FolderIcon(shared, true)};
    // The list type is spelled out because the three addresses have different types, and a bare
    // braced list would give the compiler no common type. Through the base class,
    // elementIconPath() picks the icon for the actual kind.
    for (const CredentialElementState* element : std::initializer_list<const CredentialElementState*>{&code, &account, &connector}) {
        row << picture(SvgIcon(elementIconPath(*element), QSize(24, 24), palette::color(palette::kIconGrey), 1.0));
    }
    auto* iconRow = new QWidget;
    auto* layout = new QHBoxLayout(iconRow);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : row) layout->addWidget(w);
    layout->addStretch();

    QList<QWidget*> items{iconRow};
    // The cases cross the overall colour with the entropy. Orange and red both appear with a
    // strong entropy, as in {red, 5, strong}, so the reader can check that the icon and the text
    // follow the whole triple and not the entropy alone.
    const DetailedStrength strengths[] = {
        {AggStrength::green, 0, EntropicStrength::strong},  {AggStrength::orange, 0, EntropicStrength::medium},
        {AggStrength::orange, 2, EntropicStrength::medium}, {AggStrength::orange, 3, EntropicStrength::strong},
        {AggStrength::red, 0, EntropicStrength::weak},      {AggStrength::red, 4, EntropicStrength::weak},
        {AggStrength::red, 2, EntropicStrength::medium},    {AggStrength::red, 5, EntropicStrength::strong},
        {AggStrength::unknown, 0, EntropicStrength::unknown},
    };
    for (const DetailedStrength& strength : strengths) {
        auto* line = new QWidget;
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        const StrengthIcon icon = strengthIconForList(strength);
        lineLayout->addWidget(picture(materialIcon(icon.glyph, 30, palette::color(icon.color))));
        // The icon and the text come from two functions fed with the same value, so a mismatch
        // between them is visible on the line. Word wrap, with the stretch of 1 given below, lets
        // a long description use the remaining width in the narrow gallery instead of widening the
        // page.
        QLabel* text = plainLabel(strengthDescription(strength), QuorvelFont::hintRegular());
        text->setWordWrap(true);
        lineLayout->addWidget(text, 1);
        items << line;
    }
    return section("Folder, element and strength icons", items);
}

// The width is the room the entries may use, worked out by gallery() from its columns.
QWidget* speedDial(int width)
{
    auto icon = svgButtonIcon("assets/icons/website.svg", 24, Qt::white);
    auto icon2 = svgButtonIcon("assets/icons/digicode.svg", 24, Qt::white);
    // One label is short and one is longer than its bubble can hold, so both the ordinary entry
    // and the cut text can be seen.
    return section("Speed-dial entries",
                   {new TessalySpeedDialChild(icon, QStringLiteral("Internet account"), [] {}, width),
                    new TessalySpeedDialChild(icon2,
                                              QStringLiteral("A much longer label that needs more than two lines in "
                                                             "its bubble and is therefore cut at the end"),
                                              [] {}, width)});
}

QWidget* inputs()
{
    TextInputOptions plain;
    plain.label = QStringLiteral("Name");
    auto* field = new FreezeSafeTextField(plain);
    // The tags are there to be read: a field that shows slanted text instead of them would be
    // treating its content as markup.
    field->setText(QStringLiteral("<i>not italic</i>"));

    FreezeSafeTextFormField::Options card;
    card.label = QStringLiteral("Card number");
    // The formatters are listed in the order digits, length, blanks: the letters are dropped
    // before the length is counted, and the blanks are put in last.
    card.formatters = {digitsOnlyFormatter(), lengthLimitFormatter(23), formatBlankSpaceEveryFourDigits};
    auto* cardField = new FreezeSafeTextFormField(card);
    // The number is passed through the formatter by hand, with an empty previous value and the
    // caret at the end. The field thus shows the grouped form whether or not setText() runs the
    // field's own formatters.
    cardField->setText(formatBlankSpaceEveryFourDigits({}, TextEditValue::collapsedAtEnd("4970101234567890")).text);

    FreezeSafeTextFormField::Options pairing;
    pairing.label = QStringLiteral("Pairing code");
    pairing.formatters = {maskFormatter(TessalyFormatters::pairingCodeFormatter())};
    auto* pairingField = new FreezeSafeTextFormField(pairing);
    // The code is given as 27 characters without any separator, so what separates and limits them
    // in the picture is the mask itself.
    pairingField->setText(TessalyFormatters::pairingCodeFormatter().apply("ab12cd34ef56gh78ij90kl12xyz"));

    FreezeSafeTextFormField::Options invalid;
    invalid.label = QStringLiteral("Expiry date");
    // This validator refuses any value, so the error line appears whatever the date formatter
    // makes of the digits.
    invalid.validator = [](const QString&) { return std::optional<QString>(genericErrorMessage()); };
    auto* invalidField = new FreezeSafeTextFormField(invalid);
    invalidField->setText(formatExpiryDate({}, TextEditValue::collapsedAtEnd("1227")).text);
    // Nobody submits this form, so the check is started by hand; it is what brings the error into
    // the picture.
    invalidField->validate();
    return section("Freeze-safe inputs", {field, cardField, pairingField, invalidField});
}

QWidget* depthBars()
{
    // The height is fixed by the caller, so each kind of row can be tried at its own size: 40 for
    // folders, 56 for credentials, 18 for an empty folder. The text is set as plain text.
    auto row = [](const QString& text, int height) {
        auto* frame = new QLabel(text);
        frame->setTextFormat(Qt::PlainText);
        frame->setFixedHeight(height);
        frame->setStyleSheet(QStringLiteral("background: %1; padding-left: 8px;").arg(palette::css(palette::kLightGrey)));
        return frame;
    };
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // No gap between the rows: the bars of one row must meet those of the next to read as
    // continuous lines, and a spacing here would cut them.
    column->setSpacing(0);
    column->addWidget(new FolderDepthBars(0, row("Folder (depth 0)", 40), false));
    column->addWidget(new FolderDepthBars(1, row("Folder (depth 1)", 40), false));
    column->addWidget(new CredentialDepthBars(2, true, row("Credential (depth 2)", 56)));
    column->addWidget(new CredentialDepthBars(2, false, row("Open credential (depth 2, no bars)", 56)));
    column->addWidget(new FolderDepthBars(2, row("Empty folder row (short)", 18), true));
    return section("Depth bars", {box});
}

// Prints the results of the date, duration and text formatters as lines of one label. The lines
// made for a language depend on the one installed when this runs, so renderGallery() installs it
// first.
QWidget* formatters()
{
    // The current time is read once and passed to each duration call. Both ends of a difference
    // then share one instant, and the result does not depend on how long the code between takes.
    const DateTime now = DateTime::now();
    const DateTime deletion = DateTime::local(2025, 1, 31, 14, 5);
    QStringList lines;
    lines << TessalyFormatters::formatTrashDeletionDate(deletion, Language::locale());
    for (const auto hours : {72, 36, 1}) {
        // The extra half hour keeps the durations off exact limits: the three lines stand for 72 h
        // 30, 36 h 30 and 1 h 30.
        lines << remainingTimeFromDate(now + std::chrono::hours(hours) + std::chrono::minutes(30), now);
    }
    // The edge cases: 30 seconds left, which is less than a minute, and a date one second in the
    // past. The two "time ago" calls use 5 minutes and 30 hours, on either side of a day.
    lines << remainingTimeFromDate(now + std::chrono::seconds(30), now)
          << remainingTimeFromDate(now - std::chrono::seconds(1), now)
          << formatTimeAgo(now - std::chrono::minutes(5), now) << formatTimeAgo(now - std::chrono::hours(30), now);
    lines << formatUpperCase({}, TextEditValue::collapsedAtEnd("fr76 3000 6000")).text
          << TessalyFormatters::totpKeyFormatter().apply("JBFHX9CSUMMI2IFVJBFHX9CSUMMI2IFV");
    QLabel* label = plainLabel(lines.join(u'\n'), QuorvelFont::bodyNormal());
    label->setWordWrap(true);
    return section("Formatters", {label});
}

QWidget* exceptions()
{
    // The types are unrelated enough that an array needs a common carrier, and exception_ptr keeps
    // each one's real type for the message lookup. The first one ends 90.7 seconds from now; the
    // odd 700 ms cover the moment between its creation and the text that counts the time left. The
    // last is a plain runtime_error, which tries the generic message.
    const std::exception_ptr samples[] = {
        std::make_exception_ptr(AuthBlockedException(DateTime::now() + std::chrono::milliseconds(90'700))),
        std::make_exception_ptr(ConnectorAccountConnectionRefusedException(403)),
        std::make_exception_ptr(HttpTransportException("POST", "https://example.org/x", "timeout")),
        std::make_exception_ptr(IncorrectShamirConfigChainException("chain")),
        std::make_exception_ptr(std::runtime_error("outside the family")),
    };
    QStringList lines;
    for (const auto& e : samples) lines << exceptionMessageOrGeneric(e);
    QLabel* label = plainLabel(lines.join(u'\n'), QuorvelFont::hintRegular());
    label->setWordWrap(true);
    return section("Exception messages", {label});
}

// Lays out the application's icons on one grid row and the browsers' on the next, then the logos,
// then the version label on a dark and on a light ground.
QWidget* assets()
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const SvgGenImage& image : Assets::allVectorPictures()) {
        // Browser icons are left for the row below, and pictures from outside the icons folder are
        // shown with the logos or not at all. The counter moves only for a picture that is placed,
        // so a skipped one leaves no empty column.
        if (image.path().contains(QLatin1String("/browsers/")) || !image.path().startsWith(QLatin1String("assets/icons/"))) continue;
        layout->addWidget(picture(image.svg(32, 32), image.path()), 0, i++);
    }
    // This must run before i goes back to 0: it gives the spare width to the first column after
    // the last icon, so the icons stay together at the left.
    layout->setColumnStretch(i, 1);
    i = 0;
    for (const QString& browser : Assets::browserIconNames()) {
        layout->addWidget(picture(Assets::browserIcon(browser).svg(32, 32)), 1, i++);
    }
    auto* logos = new QWidget;
    auto* logoRow = new QHBoxLayout(logos);
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->addWidget(picture(Assets::logo.svg(168, 48)));
    // This one is a raster picture, so it is scaled down smoothly to a width of 160 with its
    // proportions kept, where the vector ones are drawn at the size asked for.
    const QPixmap illustration = QPixmap::fromImage(Assets::welcomeIllustration.image());
    logoRow->addWidget(picture(illustration.scaledToWidth(160, Qt::SmoothTransformation)));
    logoRow->addWidget(picture(QIcon(assetResourcePath(Assets::appIconPath)).pixmap(32, 32)));
    logoRow->addStretch();
    auto* dark = new QWidget;
    // Version(true) and the welcome logo are shown on this navy ground, Version(false) below on
    // the light page. A style sheet without a selector also reaches the children, so the labels
    // inside get the same background.
    dark->setStyleSheet(QStringLiteral("background: %1;").arg(palette::css(palette::kNavy)));
    auto* darkRow = new QHBoxLayout(dark);
    darkRow->addWidget(new Version(true));
    darkRow->addWidget(picture(Assets::welcomeLogo.svg(60, 70)));
    darkRow->addStretch();
    return section("Assets, logos and version", {grid, logos, dark, new Version(false)});
}

// The gallery page: every basic component, one or two columns by width.
QWidget* gallery(int width, ValueNotifier<bool>& hidden, ValueNotifier<bool>& shown)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("gallery"));
    page->setAutoFillBackground(true);
    auto* grid = new QGridLayout(page);
    // The 300 px at the bottom are kept free for the toasts that renderGallery() shows over the
    // window. Its close-up takes the last 330 px, so a smaller margin would put toasts on top of
    // the final sections.
    grid->setContentsMargins(16, 8, 16, 300);
    grid->setHorizontalSpacing(32);
    // The speed dial needs its width in advance. At 420 it gets 420 - 32 = 388, the page without
    // its two side margins of 16. At 1100 it gets 550 - 48 = 502, which fits one of the two
    // columns once margins and the 32 px gap are taken off.
    const QList<QWidget*> sections = {textStyles(), swatches(),   buttons(),     tiles(width), iconButtons(hidden, shown),
                                      icons(),      speedDial(width >= 900 ? width / 2 - 48 : width - 32), inputs(),  depthBars(),  formatters(),
                                      exceptions(), assets()};
    const int columns = width >= 900 ? 2 : 1;
    // Rounds up so that no section is left without a row. For the twelve sections, two columns
    // give (12 + 1) / 2 = 6 rows and one column gives 12.
    const int perColumn = (static_cast<int>(sections.size()) + columns - 1) / columns;
    // Fills the first column from top to bottom, then the second: with 6 rows, section 7 goes to
    // row 1 of column 1. AlignTop keeps a short section from being stretched to the height of its
    // neighbour.
    for (int i = 0; i < sections.size(); ++i) grid->addWidget(sections[i], i % perColumn, i / perColumn, Qt::AlignTop);
    // The empty row after the last one absorbs any extra height, so the sections stay packed at
    // the top.
    grid->setRowStretch(perColumn, 1);
    return page;
}

// Draws the gallery four times, for two languages and two widths, and returns 0, or 1 as soon as
// one gallery picture cannot be written. It runs outside forEachLanguageAndWidth() and so builds
// its own window and file names.
int renderGallery(const QString& outputFolder)
{
    QDir().mkpath(outputFolder);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
        // The language must be in place before the widgets exist, since their texts are fetched
        // while they are built.
        Language::install(language);
        for (const auto& [name, width] : {std::pair{QStringLiteral("narrow"), 420}, std::pair{QStringLiteral("wide"), 1100}}) {
            // Declared before the window, hence destroyed after it: the buttons in the gallery
            // hold references to these two until the window takes them down.
            ValueNotifier<bool> hidden(true);
            ValueNotifier<bool> shown(false);
            QWidget window;
            window.setObjectName(QStringLiteral("galleryWindow"));
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            QWidget* page = gallery(width, hidden, shown);
            layout->addWidget(page);
            // The height is only a start value. The window is shown once at the right width so
            // that styles and layouts apply, and the real height is measured afterwards.
            window.resize(width, 100);
            window.show();
            settle();
            // heightForWidth() answers -1 for a page whose layout does not tie height to width,
            // and the size hint wins then. Otherwise the larger of the two keeps wrapped text from
            // being cut at the bottom.
            window.resize(width, std::max(page->heightForWidth(width), page->sizeHint().height()));
            settle();
            // Declared after the window, so it goes first and never outlives the widget it draws
            // on.
            ToastHost host(&window);
            // The four kinds are collected and shown by one call, so the picture holds an error, a
            // success, an information and a warning together. The last text is repeated six times
            // to show how a toast deals with more than it can hold.
            OrderedToasts toasts;
            toasts.add(QCoreApplication::translate("TessalyNotifications", "Could not copy content to clipboard."),
                       NotificationType::error);
            toasts.add(QStringLiteral("password copied"), NotificationType::success);
            toasts.add(exceptionMessageOrGeneric(std::make_exception_ptr(PhysicalTransferExpired())),
                       NotificationType::info);
            toasts.add(QString(QStringLiteral("A long warning text that does not fit and shrinks. ")).repeated(6),
                       NotificationType::warning);
            host.showMultiple(toasts);
            settle();
            const QString file = QStringLiteral("%1/gallery_%2_%3.png").arg(outputFolder, language, name);
            // A picture that cannot be saved ends the whole run, because the next ones would go to
            // the same folder. main() passes the 1 on as the exit code.
            if (!window.grab().save(file)) {
                qWarning("Could not write %s", qPrintable(file));
                return 1;
            }
            qInfo("%s", qPrintable(file));
            // The toasts at full size, for a closer look.
            const QRect toastArea((window.width() - 280) / 2, window.height() - 330, 280, 330);
            // The area is 280 by 330, centred: it starts at x = 70 in the 420 window and at 410 in
            // the 1100 one. The image holds three times as many pixels each way, 840 by 990. With
            // the matching pixel ratio, painting still uses the 280 by 330 coordinates, so text is
            // redrawn sharply and not enlarged.
            QImage closeUp(toastArea.size() * 3, QImage::Format_ARGB32_Premultiplied);
            closeUp.setDevicePixelRatio(3);
            // A new QImage holds undefined pixels, so it is filled before anything is painted on
            // it.
            closeUp.fill(Qt::white);
            window.render(&closeUp, QPoint(), QRegion(toastArea));
            closeUp.save(QStringLiteral("%1/toasts_%2_%3.png").arg(outputFolder, language, name));
        }
    }
    return 0;
}

// A stand-in page for the shell's shots: the vault list page comes with its own screen.
QWidget* samplePage()
{
    // The widget has no parent: it is made for MainWindow::showApp(), which puts it in the frame.
    // renderAccountPages() uses the same page as the root beneath the screens it pushes.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("vaultListPage"));
    // A plain child widget leaves its background unpainted, and what lies behind it would show
    // through in the grab.
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    QLabel* title = plainLabel(QStringLiteral("Vaults (sample page)"), QuorvelFont::title());
    title->setWordWrap(true);
    column->addWidget(title);
    for (const char* name : {"Personal", "Family", "Acme - me@acme.test"}) {
        column->addWidget(new TileCard(QString::fromLatin1(name), nullptr, [] {}, {}));
    }
    column->addStretch();
    return page;
}

// Builds the urgent message in both languages of the shots, so that the banner has a text
// whichever is installed. The link is optional because the banner is photographed with and without
// one.
EmergencyMessage sampleUrgentMessage(bool withLink)
{
    EmergencyMessage message;
    // The texts are kept behind a shared pointer, as a map from language code to text.
    // renderShell() replaces the pointer of its own message to change the texts and does not edit
    // the map in place.
    message.texts = std::make_shared<EmergencyMessage::Texts>(EmergencyMessage::Texts{
        {"en", "Synchronisation is slow for some users since this morning. <b>Your data is safe</b>; we are on it."},
        {"fr", "La synchronisation est lente pour certains utilisateurs depuis ce matin. <b>Vos données sont en "
               "sécurité</b> ; nous nous en occupons."}});
    if (withLink) message.link = "https://status.tessaly.com";
    return message;
}

// Photographs what surrounds the pages: frame, banners, loading veil, dialogs, notices and the
// start-up error. Much of it is driven by global notifiers that outlive the window of a round, so
// each one set here is put back before the next step; otherwise it would show in later pictures,
// and in the next round.
int renderShell(const QString& outputFolder)
{
    const bool rendered = forEachLanguageAndWidth(outputFolder, [&](const Shot& shot, int width) {
        MainWindow window;
        window.resize(width, 720);
        window.showApp(samplePage());
        window.show();
        settle();
        // The plain frame comes first, before any banner is set. When this shot reports failure
        // the round ends with false, which becomes the return value 1 below.
        if (!shot(QStringLiteral("frame"), window.grab().toImage())) return false;

        // The message is shown unfolded and the browser connection's banner is switched on with
        // it, so the picture shows how the two share the room at the top.
        emergencyMessageBannerState().setValue({true, sampleUrgentMessage(true)});
        BrowserExtensionConfigStories::showSocketErrorBannerNotifier().setValue(true);
        settle();
        shot(QStringLiteral("frame_banners"), window.grab().toImage());
        // Switched off again so that the next two pictures hold the urgent message alone.
        BrowserExtensionConfigStories::showSocketErrorBannerNotifier().setValue(false);
        // Ten copies of the sentence make the message taller than its box, which is the case the
        // scrolling exists for.
        EmergencyMessage longMessage = sampleUrgentMessage(false);
        longMessage.texts = std::make_shared<EmergencyMessage::Texts>(
            EmergencyMessage::Texts{{"en", QString(QStringLiteral("A long urgent message that scrolls inside the red box. ")).repeated(10).toStdString()},
                                    {"fr", ""}});
        emergencyMessageBannerState().setValue({true, longMessage});
        settle();
        shot(QStringLiteral("frame_banner_long"), window.grab().toImage());
        // Same message as at first, with the flag false: the folded form of the banner.
        emergencyMessageBannerState().setValue({false, sampleUrgentMessage(true)});
        settle();
        shot(QStringLiteral("frame_banner_folded"), window.grab().toImage());
        // An empty value takes the banner away before the veil and the dialogs are shown.
        emergencyMessageBannerState().setValue({});

        // The veil stays until hideLoader(), so the two calls must stay paired: without the
        // second, the pictures that follow would be taken through it.
        showLoader(QStringLiteral("Synchronising your vault").toStdString());
        settle();
        shot(QStringLiteral("frame_loading"), window.grab().toImage());
        hideLoader();
        settle();

        // The overlay is a child laid over the window, not a dialog, so closeDialogs() is not the
        // way to remove it; it is deleted by hand once photographed. The angle brackets in the
        // vault's name show that it is not read as markup.
        auto* migration = new MigrationConfirmationOverlay(&window, QStringLiteral("Personal <vault>"));
        settle();
        shot(QStringLiteral("migration_question"), window.grab().toImage());
        delete migration;

        InternetAccountState mail(InternetAccountState::Fields{.id = "a1", .name = "Mail", .parentID = "0_0", .login = "alice@example.org"});
        InternetAccountState bank(InternetAccountState::Fields{.id = "a2", .name = "Bank", .parentID = "0_0", .login = "alice"});
        // Each entry holds a file name and the call that opens the dialog. The openers take the
        // window and the two accounts by reference and run within this round. They must return
        // while their dialog is still up, because the loop below looks for it afterwards. A new
        // dialog needs only a new entry.
        const std::vector<std::pair<QString, std::function<void()>>> dialogs = {
            {QStringLiteral("dialog_confirmation"),
             [&] {
                 showConfirmationDialog(&window, {dialogButtonText(QStringLiteral("Cancel"))},
                                        QStringLiteral("Do you really want to leave this shared vault?"),
                                        {dialogButtonText(QStringLiteral("Leave")), DialogTone::destructive},
                                        QStringLiteral("Leave the vault"),
                                        QStringLiteral("You will lose access to every element it holds."));
             }},
            {QStringLiteral("dialog_deletion"),
             [&] { showDeletionConfirmationDialog(&window, QStringLiteral("Delete \"Bank\"?"), QStringLiteral("Delete")); }},
            {QStringLiteral("dialog_text_edition"),
             [&] {
                 // The dialog opens with no text and Save is clicked at once, so the picture shows
                 // its answer to an empty name. It has to stay open after that click, or the loop
                 // would find no dialog to photograph.
                 showTextEditionDialog(&window, QStringLiteral("Folder name"), QString());
                 if (QDialog* dialog = openedDialog()) {
                     if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))) save->click();
                 }
             }},
            {QStringLiteral("dialog_information"),
             [&] { showInformationDialog(&window, QStringLiteral("Your vault was synchronised."), QStringLiteral("Information")); }},
            {QStringLiteral("dialog_export_not_read_back"),
             [&] { showInformationDialog(&window, exportNotReadBackText({"Coffre", "Vide"}, false), exportNotReadBackTitle()); }},
            {QStringLiteral("dialog_url"),
             [&] { showUrlDialog(&window, QStringLiteral("https://pro.example.org/1/setup?device=8a3f2c")); }},
            {QStringLiteral("dialog_account_picker"), [&] { showInternetAccountPicker(&window, {mail, bank}); }},
            {QStringLiteral("dialog_unsent_changes_lock"),
             [&] { confirmLosingUnsentChanges(&window, LeavingWithUnsentChanges::lock); }},
            {QStringLiteral("dialog_unsent_changes_quit"),
             [&] { confirmLosingUnsentChanges(&window, LeavingWithUnsentChanges::quit); }},
            {QStringLiteral("dialog_unsent_changes_lost"),
             [&] {
                 // The notice names the organisation and the address of the vault, so a full
                 // description is built in place; nothing is opened or contacted for it.
                 tellLostUnsentChanges(&window, ProVaultPublicDescription(5, "device-5", "alice@acme.example",
                                                                          ProVaultConfig{"Acme", false, std::nullopt},
                                                                          "https://pro.acme.example",
                                                                          ProVaultDeviceMetadata{}));
             }},
            {QStringLiteral("dialog_shared_changes_not_kept"),
             [&] {
                 using Reason = SharedChangesNotKeptReason;
                 // One notice for each of two reasons, access changed and access removed, so both
                 // wordings stand in a single picture.
                 const std::vector<SharedChangesNotKept> notices = {
                     {"Marketing", false, {"Wiki", "Door code"}, 3, Reason::accessChanged},
                     {"-", true, {"Bank"}, 1, Reason::accessRemoved}};
                 showInformationDialog(&window, sharedChangesNotKeptMessage(notices), sharedChangesNotKeptTitle());
             }},
            {QStringLiteral("dialog_update"),
             [&] { showAppUpdateDialog(&window, QStringLiteral("1.2.0"), QStringLiteral("1.3.0"), false); }},
            {QStringLiteral("dialog_update_blocking"),
             [&] { showAppUpdateDialog(&window, QStringLiteral("1.2.0"), QStringLiteral("1.4.0"), true); }},
            {QStringLiteral("dialog_note"),
             [&] {
                 // Two sentences with a line break between them, to show that the note keeps its
                 // own lines as well as wrapping.
                 showNoteDialog(&window, QStringLiteral("Security question: the name of my first pet, then the street "
                                                        "where I grew up.\nRecovery e-mail: ann.martin.backup@example.org"));
             }},
            {QStringLiteral("dialog_restore_target"),
             [&] {
                 auto asked = showRestoreTargetConfirmationDialog(
                     &window, QCoreApplication::translate("CredentialList", "The item will be restored in folder: ") +
                                  QStringLiteral("\"/Banks/Savings\""));
             }},
            {QStringLiteral("dialog_app_rating"), [&] { auto asked = askForAppRating(&window, true); }},
        };
        for (const auto& [name, open] : dialogs) {
            open();
            // A dialog is a window of its own and would be missing from a grab of the main one, so
            // withDialog() makes the picture from both. Closing it before the next turn matters:
            // openedDialog() would otherwise be able to return the previous one.
            QDialog* dialog = openedDialog();
            if (!dialog) {
                qWarning("No dialog for %s", qPrintable(name));
                // An opener that brings up nothing is an error here and not a gap in the pictures:
                // the round stops and the program ends with 1.
                return false;
            }
            shot(name, withDialog(window, dialog));
            closeDialogs();
        }

        {
            // The store download over the update prompt.
            setAppUpdateRunner([](std::function<void()> onStarted, std::function<void(UpdateEndStatus)>) -> QCoro::Task<> {
                // This runner replaces the real download. It reports the start, sets the progress
                // to 0.4 and finishes without using the end callback, so the progress window stays
                // up at 40 % for the picture. It captures nothing, so no reference can outlive the
                // round.
                onStarted();
                updateProgress().setValue(0.4);
                co_return;
            });
            showAppUpdateDialog(&window, QStringLiteral("1.2.0"), QStringLiteral("1.3.0"), false);
            QDialog* prompt = openedDialog();
            // The search runs only when a prompt was found, so a missing prompt and a missing
            // button both lead past the block to the clean-up below.
            if (auto* update = prompt ? prompt->findChild<QPushButton*>(QStringLiteral("updateButton")) : nullptr) {
                update->click();
                settle();
                QImage image = withDialog(window, prompt);
                // The progress shows in a further top-level window, above the prompt, which
                // withDialog() was not given. It is looked up by its object name among all the
                // windows; the visibility test passes over hidden ones that still exist.
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (widget->objectName() == QLatin1String("downloadProgress") && widget->isVisible()) {
                        QPainter painter(&image);
                        const QPixmap progress = widget->grab();
                        // Half of the difference on each axis centres it: on an image 420 wide, a
                        // progress window of 300 would start at x = 60.
                        painter.drawPixmap((image.width() - progress.width()) / 2, (image.height() - progress.height()) / 2,
                                           progress);
                    }
                }
                shot(QStringLiteral("dialog_download_progress"), image);
            }
            closeDialogs();
            // Takes the replacement runner out again, so that a later update dialog does not start
            // a download stuck at 40 %.
            setAppUpdateRunner({});
        }
        {
            // The notices, as the pages that use them show them.
            currentVault().setValue(CurrentVault{4, true});
            // The offline state is set before the notice is built, so that the notice has
            // something to report. Both this and the current vault are put back after the shot.
            connectivity().setValue(false);
            // A window without a parent, on the stack: its children go with it at the end of this
            // block.
            QWidget notices;
            notices.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&notices);
            column->setSpacing(16);
            column->addWidget(new OfflineWarning);
            auto* inside = plainLabel(QStringLiteral("Changing the vault password signs out every other device."),
                                      QuorvelFont::bodyNormal());
            inside->setWordWrap(true);
            column->addWidget(new WarningContainer(80, inside), 0, Qt::AlignHCenter);
            // The text mixes the tags <bold> and <opacity08> with a <b> that, as it says itself,
            // is not markup. The picture must show the first two as styles and the last one as
            // typed.
            column->addWidget(new RoundedColoredBox(
                QStringLiteral("<bold>Step 1 of 3</bold>\nAsk your colleagues to approve. <opacity08>(2 of 3 "
                               "approvals)</opacity08> <b>not markup</b>"),
                RoundedColoredBoxVariant::blue));
            column->addWidget(new RoundedColoredBox(QStringLiteral("The request was <bold>refused</bold>."),
                                                    RoundedColoredBoxVariant::red));
            // One text for each listed alert type; a type added to the enumeration has to be added
            // here to be photographed.
            for (const SecurityAlertType type : {SecurityAlertType::shamirConfigChainIntegrityBroken,
                                                 SecurityAlertType::sharingPublicKeyChanged,
                                                 SecurityAlertType::signingPublicKeyChanged}) {
                column->addWidget(new SecurityAlertText(type));
            }
            column->addWidget(AdviceTile::warning(QStringLiteral("This vault exists on this device only.")));
            auto* loaderRow = new QWidget;
            // One loader is white and would vanish on the page's own ground, so the row gets a
            // nearly black one.
            loaderRow->setStyleSheet(QStringLiteral("background: %1;").arg(palette::css(palette::kNearBlack)));
            auto* loaderLayout = new QHBoxLayout(loaderRow);
            loaderLayout->addWidget(new Loader(Qt::white));
            loaderLayout->addWidget(new Loader(palette::color(palette::kPrimaryPurple)));
            loaderLayout->addStretch();
            column->addWidget(loaderRow);
            column->addStretch();
            notices.resize(width, 720);
            notices.show();
            settle();
            // The wrapped texts may need more than 720 at the narrow width. The height is asked
            // for after the window has been shown and laid out, and 720 remains the minimum, also
            // when heightForWidth() gives -1.
            notices.resize(width, std::max(720, notices.heightForWidth(width)));
            settle();
            shot(QStringLiteral("notices"), notices.grab().toImage());
            // Both are shared with the other renderers: leaving the vault set or the connection
            // off would change the frames of the next round.
            currentVault().setValue(std::nullopt);
            connectivity().setValue(true);
        }

        // The error screen takes the place of the whole application, so it is shown as a window of
        // its own, with a short message and two lines of trace.
        AppStartError error(QStringLiteral("libsodium could not be loaded"),
                            QStringLiteral("#0 tessaly::TessalyCryptographyV2::init()\n#1 tessaly::AppInitializer::startBusinessLogic()"));
        error.resize(width, 720);
        error.show();
        settle();
        shot(QStringLiteral("start_error"), error.grab().toImage());
        return true;
    });
    // Turns the yes or no of the rounds into the convention of the renderers: 0 is success, and
    // any other value stops main().
    return rendered ? 0 : 1;
}

// Rewrites the two raster assets from their drawings.
// The vault list with sample vaults (descriptions only: no vault is opened).
void showSampleVaults(bool withVaults)
{
    // Starts from the default list each time, so passing false also serves to put the vaults away
    // again.
    PersistableVaultList list = PersistableVaultList::defaultList();
    if (withVaults) {
        // The indexes given here are a contract: 1 and 2 are personal, 3 is professional. The
        // renderers below select vaults with setCurrentVault(2, false) and setCurrentVault(3,
        // true), and look for the menu button named vaultTileMenu_3.
        list.persoVaultList = {{1, "Personal"}, {2, "Family <b>home</b>"}};
        list.proVaultList = {ProVaultPublicDescription(
            3, "device-3", "a.very.long.address.of.someone@acme-corporation-international.example",
            ProVaultConfig{"Acme", false, std::nullopt}, "https://pro.acme.example", ProVaultDeviceMetadata{})};
    }
    // The list is replaced first and the state derived from it is recomputed after; in the other
    // order the page would go on showing the previous vaults.
    vaultListOrchestrator().setRawVaultList(list);
    vaultListOrchestrator().recomputeState();
}

// The app window over the vault list, for each language and width; the sample vaults are put
// away after each round so that the next starts from the empty list.
bool forEachVaultListWindow(const QString& outputFolder, int height, bool withVaults,
                            const std::function<bool(const Shot&, MainWindow&, Navigator&, int width)>& render)
{
    // Wraps forEachLanguageAndWidth() with what the vault list needs: vaults, window, activation,
    // then the caller's own steps. The caller receives references to the window and its navigator,
    // which are valid for the length of its call only.
    return forEachLanguageAndWidth(outputFolder, [&](const Shot& shot, int width) {
        // The list is filled before the screen is built, so its first layout already holds the
        // right vaults.
        showSampleVaults(withVaults);
        MainWindow window;
        window.resize(width, height);
        window.showApp(new VaultListScreen);
        window.show();
        settle();
        // Active, as the user's window is: the field a page gives the keys shows its caret and frame.
        window.activateWindow();
        // Without a window manager the wait may end unmet; the shot is still taken.
        static_cast<void>(QTest::qWaitForWindowActive(&window, 1000));
        // Activation changes how the focused field looks, so there is a second pass of events
        // before the first picture.
        settle();
        // The navigator is asked for only after showApp(). A false from the caller ends the run at
        // once, so the clean-up on the next line is for rounds that went through.
        if (!render(shot, window, *window.navigator(), width)) return false;
        showSampleVaults(false);
        return true;
    });
}

// Takes the place of the vault's password check in the dialog: it refuses whatever is typed, so
// the error can be photographed without a vault.
QCoro::Task<CheckPasswordResult> sampleWrongPassword(std::string)
{
    co_return CheckPasswordFailed{};
}

// Answers as if too many attempts had been made: the dialog is told to wait until 125.5 seconds
// from now, a little over two minutes.
QCoro::Task<CheckPasswordResult> sampleTemporisedPassword(std::string)
{
    // The end is computed at the moment of the answer and not when the dialog opens. The odd half
    // second leaves some time for the dialog to be drawn before the count falls below 125 seconds.
    co_return CheckPasswordTemporized{DateTime::fromMillisecondsSinceEpoch(DateTime::now().millisecondsSinceEpoch() + 125'500)};
}

// Follows a user through the list, unlocking, the ways to create a vault, the master password and
// the vault page. The screens are stacked on one navigator, so the order counts: a step may rely
// on the page the previous one left on top, and popToRoot() ends each branch.
int renderVaultPages(const QString& outputFolder)
{
    // Asks for a round without vaults, because the first picture is the empty list; the vaults are
    // added right after it, in the same window.
    const bool rendered = forEachVaultListWindow(outputFolder, 760, false, [&](const Shot& shot, MainWindow& window, Navigator& navigator, int width) {
        if (!shot(QStringLiteral("vault_list_empty"), grabAtWidth(window, width))) return false;
        showSampleVaults(true);
        settle();
        shot(QStringLiteral("vault_list"), grabAtWidth(window, width));
        // The lookup uses the index 3 that showSampleVaults() gives the professional vault. The
        // picture is taken only if a menu did open.
        if (openMenuOf(window.findChild<QToolButton*>(QStringLiteral("vaultTileMenu_3"))))
            shot(QStringLiteral("vault_list_tile_menu"), withMenus(window));

        // The texts are asked for under the context of the screen they belong to, so the picture
        // has the real translation. Lookup goes by the exact source text: if the screen's sentence
        // changes and this one does not, the French picture shows English.
        showDeletionConfirmationDialog(
            &window,
            QCoreApplication::translate("VaultListScreen", "Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever."),
            QCoreApplication::translate("VaultListScreen", "Remove this vault?"));
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("vault_delete_confirmation"), withDialog(window, dialog));
        closeDialogs();

        // The same options serve both password dialogs: the second call further down changes only
        // the names and the check.
        PasswordDialogOptions options;
        options.title = QCoreApplication::translate("selectVaultToUnlock", "Connect");
        options.vaultNameDescriptors = {QStringLiteral("Family <b>home</b>")};
        options.onCheckPassword = sampleWrongPassword;
        options.onForgotPasswordPressed = [] {};
        showPasswordDialog(&window, options);
        if (QDialog* dialog = openedDialog()) {
            shot(QStringLiteral("password_dialog"), withDialog(window, dialog));
            // The fields are found by object name and used without a test, here and in most steps
            // below. Renaming one in the page means renaming it here too, or the pointer is null.
            dialog->findChild<QLineEdit*>(QStringLiteral("passwordDialogField"))->setText(QStringLiteral("secret"));
            dialog->findChild<QPushButton*>(QStringLiteral("passwordDialogContinue"))->click();
            // Two passes of events: the click starts a coroutine, and its answer then has to reach
            // the dialog and be drawn.
            settle();
            settle();
            shot(QStringLiteral("password_dialog_wrong"), withDialog(window, dialog));
        }
        closeDialogs();
        // Two descriptors this time, organisation and address, as for a professional vault, with
        // the check that answers by a delay. The picture shows the countdown that replaces an
        // immediate retry.
        options.vaultNameDescriptors = {QStringLiteral("Acme"), QStringLiteral("me@acme.example")};
        options.onCheckPassword = sampleTemporisedPassword;
        showPasswordDialog(&window, options);
        if (QDialog* dialog = openedDialog()) {
            dialog->findChild<QLineEdit*>(QStringLiteral("passwordDialogField"))->setText(QStringLiteral("secret"));
            dialog->findChild<QPushButton*>(QStringLiteral("passwordDialogContinue"))->click();
            settle();
            settle();
            shot(QStringLiteral("password_dialog_countdown"), withDialog(window, dialog));
        }
        closeDialogs();

        // The dialogs above took the activation with them (no window manager gives it back here).
        window.activateWindow();
        // Without a window manager the wait may end unmet; the shot is still taken.
        static_cast<void>(QTest::qWaitForWindowActive(&window, 1000));
        // From here the pages pile up: choice of vault, personal vault, then new vault. The two
        // lower ones stay alive beneath and are used again after the pop.
        navigator.push(new CreateVaultScreen);
        settle();
        shot(QStringLiteral("create_vault"), grabAtWidth(window, width));
        navigator.push(new CreatePersoVaultScreen);
        settle();
        shot(QStringLiteral("create_perso_vault"), grabAtWidth(window, width));
        auto* virgin = new CreateVirginVaultScreen;
        navigator.push(virgin);
        settle();
        shot(QStringLiteral("create_virgin_vault"), grabAtWidth(window, width));
        // The field gets the focus explicitly, because keyClicks() sends its keys to the widget
        // without moving the focus to it, and the picture should show the caret there.
        auto* name = virgin->findChild<QLineEdit*>(QStringLiteral("vaultNameField"));
        name->setFocus();
        // "Personal" is the name of vault 1 in showSampleVaults(), so the field must report it as
        // taken. Typing key by key goes through the same path as a user's input, which setText()
        // does not fully do: it emits no textEdited signal.
        QTest::keyClicks(name, QStringLiteral("Personal"));
        settle();
        shot(QStringLiteral("create_virgin_vault_name_taken"), grabAtWidth(window, width));
        name->clear();
        // The field is cleared first, as the keys would be added to the old name. "Travel" matches
        // no vault of the list, and with the terms accepted the page is in the state where
        // creation can go on.
        QTest::keyClicks(name, QStringLiteral("Travel"));
        virgin->findChild<QCheckBox*>(QStringLiteral("termsCheckBox"))->setChecked(true);
        settle();
        shot(QStringLiteral("create_virgin_vault_ready"), grabAtWidth(window, width));

        // Takes off the new-vault page; its pointer must not be used after this.
        navigator.maybePop();
        settle();
        // Relies on the pop above having brought the personal-vault page back on top. The pointer
        // stays good until the popToRoot() that follows the recovery page.
        auto* perso = qobject_cast<CreatePersoVaultScreen*>(navigator.top());
        perso->choose(PersoVaultCreationChoice::sync);
        settle();
        shot(QStringLiteral("create_perso_vault_sync"), grabAtWidth(window, width));
        auto* pairing = new VaultPairingScreen;
        navigator.push(pairing);
        settle();
        shot(QStringLiteral("vault_pairing"), grabAtWidth(window, width));
        QTest::keyClicks(pairing->findChild<QLineEdit*>(QStringLiteral("vaultNameField")), QStringLiteral("Laptop"));
        // This code has two parts where the complete one further down has three, so continuing
        // must bring up the format error rather than start a transfer.
        QTest::keyClicks(pairing->findChild<QLineEdit*>(QStringLiteral("transferCodeField")), QStringLiteral("3f2a9c1e-Kq82mZxT"));
        pairing->onContinuePressed();
        settle();
        shot(QStringLiteral("vault_pairing_wrong_format"), grabAtWidth(window, width));
        navigator.maybePop();
        // The recovery choice is made on the page that the pop has uncovered, then the recovery
        // screen is pushed over it, as it would be for a user.
        perso->choose(PersoVaultCreationChoice::recover);
        navigator.push(new RecoverVaultScreen);
        settle();
        shot(QStringLiteral("recover_vault"), grabAtWidth(window, width));
        // Discards the whole creation branch at once. The pointers to its pages end here.
        navigator.popToRoot();
        navigator.push(new ForgottenPasswordScreen(0));
        settle();
        shot(QStringLiteral("forgotten_password"), grabAtWidth(window, width));
        navigator.popToRoot();
        auto* proSetup = new CreateProVaultScreen(QStringLiteral("https://org.example/1"));
        navigator.push(proSetup);
        settle();
        shot(QStringLiteral("pro_setup_url_from_link"), grabAtWidth(window, width));
        // The same address with http in place of https: the picture shows the form refusing it on
        // submission.
        proSetup->findChild<QLineEdit*>(QStringLiteral("proSetupUrlField"))->setText(QStringLiteral("http://org.example/1"));
        proSetup->submit();
        settle();
        shot(QStringLiteral("pro_setup_url_refused"), grabAtWidth(window, width));
        // One identity provider is listed, unlike the configuration of the vault in the list,
        // which has none. It is what gives the choice between single sign-on and e-mail a meaning
        // on the next screen.
        const ProVaultConfig organisation{"Tessaly Demo", false, std::vector<SSOConfig>{{"https://org.example/oidc", "tessaly-demo"}}};
        auto* ssoChoice = new ProVaultSsoOrMailConfigScreen(organisation, QStringLiteral("https://org.example/1"));
        navigator.push(ssoChoice);
        settle();
        shot(QStringLiteral("pro_setup_sso_or_mail"), grabAtWidth(window, width));
        ssoChoice->choose(EnrollmentMethod::sso);
        settle();
        shot(QStringLiteral("pro_setup_sso_chosen"), grabAtWidth(window, width));
        navigator.push(new ProVaultEmailSetupScreen(organisation, QStringLiteral("https://org.example/1")));
        settle();
        shot(QStringLiteral("pro_setup_email"), grabAtWidth(window, width));
        navigator.push(new EmailConfirmationScreen(0));
        settle();
        shot(QStringLiteral("pro_setup_code"), grabAtWidth(window, width));
        // The same screen with its second argument true: the form shown while an administrator has
        // yet to approve.
        navigator.push(new EmailConfirmationScreen(0, true));
        settle();
        shot(QStringLiteral("pro_setup_code_awaiting_administrator"), grabAtWidth(window, width));
        navigator.popToRoot();
        // The state is kept here as well as given to the screen, so the steps below can move it on
        // without a server: first ready, then success with a code.
        auto pairingState = PairingCodeStateNotifier::ready();
        navigator.push(new ConnectNewDeviceScreen(pairingState));
        settle();
        shot(QStringLiteral("connect_new_device"), grabAtWidth(window, width));
        // A complete code in three parts separated by dashes, the first of 32 characters, which
        // tries the longest text the page has to lay out.
        pairingState->setValue(PairingCodeSuccess{"3f2a9c1e7b4d4e0f9a8b6c5d4e3f2a1b-Kq82mZxT-p4Lw9sVd"});
        settle();
        shot(QStringLiteral("connect_new_device_code"), grabAtWidth(window, width));
        navigator.popToRoot();
        settle();

        // With false as the last argument the page shows the ordinary form; the branch further
        // down passes true for the organisation's rules.
        auto* master = new CreateMasterPasswordScreen(
            QCoreApplication::translate("CreateMasterPasswordScreen", "Choose a master password"), false);
        navigator.push(master);
        settle();
        shot(QStringLiteral("master_password_empty"), grabAtWidth(window, width));
        auto* password = master->findChild<QLineEdit*>(QStringLiteral("masterPasswordField"));
        auto* repeat = master->findChild<QLineEdit*>(QStringLiteral("repeatPasswordField"));
        QTest::keyClicks(password, QStringLiteral("tessaly2024"));
        // The two entries differ by their last digit alone, so this picture shows a weak password
        // and a repetition that does not match.
        QTest::keyClicks(repeat, QStringLiteral("tessaly2025"));
        // A timed wait instead of settle(): the page needs the time to react to the typing, and
        // the strength should be in the picture.
        QTest::qWait(300);
        shot(QStringLiteral("master_password_weak"), grabAtWidth(window, width));
        // Both fields are emptied before the new text, otherwise the keys would be added to the
        // weak password.
        password->clear();
        repeat->clear();
        QTest::keyClicks(password, QStringLiteral("crumpet velvet orbit lantern"));
        QTest::keyClicks(repeat, QStringLiteral("crumpet velvet orbit lantern"));
        QTest::qWait(300);
        shot(QStringLiteral("master_password_strong"), grabAtWidth(window, width));
        navigator.popToRoot();
        settle();

        // The organisation's form: the rule lines' room is there from the start, and the focus
        // shows on whatever holds it (here the password's eye, reached by Tab after both fields).
        window.activateWindow();
        auto* strict = new CreateMasterPasswordScreen(
            QCoreApplication::translate("CreateMasterPasswordScreen", "Choose a master password"), true);
        navigator.push(strict);
        settle();
        shot(QStringLiteral("master_password_pro_empty"), grabAtWidth(window, width));
        // A single letter is enough to make the form judge the password and show which rules it
        // does not meet.
        QTest::keyClicks(strict->findChild<QLineEdit*>(QStringLiteral("masterPasswordField")), QStringLiteral("a"));
        QTest::qWait(300);
        shot(QStringLiteral("master_password_pro_rules"), grabAtWidth(window, width));
        strict->findChild<QWidget*>(QStringLiteral("masterPasswordEye"))->setFocus(Qt::TabFocusReason);
        settle();
        shot(QStringLiteral("master_password_pro_eye_focused"), grabAtWidth(window, width));
        navigator.popToRoot();

        // The vault page of either kind, as the vault would show once synchronised (no vault
        // is opened here: the failed synchronisation and its toast are put aside).
        installCredentialPages();
        // The indexes are those of showSampleVaults(): 2 is the second personal vault, 3 the
        // professional one. The kind goes into the file names, so the pictures of the two do not
        // overwrite each other.
        for (const auto& [kind, index, isPro] : {std::tuple{QStringLiteral("perso"), 2, false},
                                                 std::tuple{QStringLiteral("pro"), 3, true}}) {
            // The vault is chosen before its page is built, as the page depends on the kind of
            // vault it is made for.
            setCurrentVault(index, isPro);
            navigator.push(new VaultScreen(false, false));
            settle();
            settle();
            // With no vault open the page's own synchronisation fails. The two passes above let it
            // do so first; then its toast is removed and the state set to success. Setting the
            // state earlier would let the failure overwrite it.
            ToastHost::current()->clearAll();
            synchronizationState().setValue(SyncState::success);
            settle();
            shot(QStringLiteral("vault_page_%1").arg(kind), grabAtWidth(window, width));
            for (auto* view : window.findChildren<CredentialsView*>()) {
                // Earlier vault pages may still lie under this one.
                if (!view->isVisible()) continue;
                // The menu is opened on the view itself and closed again after the shot, since it
                // would cover the page in the next one.
                view->setAddMenuOpen(true);
                settle();
                shot(QStringLiteral("vault_page_%1_add_menu").arg(kind), grabAtWidth(window, width));
                view->setAddMenuOpen(false);
                settle();
            }
            // Between the two thresholds: the personal bar is compact, the professional one is not.
            window.resize(560, 760);
            // This picture is taken at 560 in each round, whatever the round's width, so it uses a
            // direct grab and not grabAtWidth().
            settle();
            shot(QStringLiteral("vault_page_%1_560").arg(kind), window.grab().toImage());
            // Back to the round's width before the next shots. The failed state is then set on
            // purpose, so that one picture shows both the search and the sign of a failed
            // synchronisation.
            window.resize(width, 760);
            synchronizationState().setValue(SyncState::failure);
            if (auto* field = window.findChild<QLineEdit*>(QStringLiteral("searchField"))) QTest::keyClicks(field, QStringLiteral("bank"));
            // Gives the search time to follow the typing before the list is photographed.
            QTest::qWait(300);
            settle();
            shot(QStringLiteral("vault_page_%1_search_failed_sync").arg(kind), grabAtWidth(window, width));
            synchronizationState().setValue(SyncState::success);
            // The search text is state of the application and not of the page, so it has to be
            // emptied here or it would filter the pages that come after.
            setSearch(std::string());
            if (!isPro) {
                // Selection mode, then the folder and filter dialogs over the page.
                SelectedCredentials::selectAll({});
                settle();
                shot(QStringLiteral("vault_page_perso_selection"), grabAtWidth(window, width));
                SelectedCredentials::reset();
                settle();
                // The openers keep a reference to the window and are used within this block only.
                // They all need the personal vault page underneath, which is why the professional
                // turn skips them.
                const std::pair<QString, std::function<void()>> dialogs[] = {
                    {QStringLiteral("dialog_credential_filters"), [&window] { showCredentialFilterBottomSheet(&window); }},
                    {QStringLiteral("dialog_folder_creation"), [&window] { showFolderCreationDialog(&window, true); }},
                    {QStringLiteral("dialog_folder_picker"), [&window] { showFolderPicker(&window, {}); }},
                    {QStringLiteral("dialog_biometry_sheet"), [&window] { showOnBoardBiometrySheet(&window); }},
                    {QStringLiteral("dialog_shared_folder_creation"),
                     [&window] { showPersoSharedVaultCreationForm(&window, "Family"); }},
                };
                for (const auto& [name, open] : dialogs) {
                    open();
                    if (QDialog* dialog = openedDialog()) shot(name, withDialog(window, dialog));
                    closeDialogs();
                }
            }
            if (isPro) {
                // The devices the organisation server would list.
                ProAuthorizedDevice laptop;
                // The tags in the name must appear as typed. The identifier on the next line is
                // the one showSampleVaults() gives vault 3, so this entry is the device the vault
                // is used on.
                laptop.deviceName = "Laptop of <b>Ann</b>";
                laptop.deviceId = "device-3";
                // A fixed instant, so the date in the picture does not change with the day of the
                // run.
                laptop.createdAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
                laptop.deviceType = "desktop";
                laptop.osNameAndVersion = "Debian GNU/Linux 12";
                laptop.appVersion = "7.5.0";
                // Both notifiers are needed: the list gives the content, and ending the loading
                // state lets the tab show it.
                proDevicesNotifier().setValue({laptop});
                isLoadingProDevicesNotifier().setValue(false);
                if (auto* tab = window.findChild<QAbstractButton*>(QStringLiteral("vaultTab_devices"))) tab->click();
                settle();
                shot(QStringLiteral("vault_page_pro_devices"), grabAtWidth(window, width));
                // The list is still set at this point, so the picture shows what an error looks
                // like when devices were already known.
                proDevicesErrorNotifier().setValue(true);
                settle();
                shot(QStringLiteral("vault_page_pro_devices_error"), grabAtWidth(window, width));
                // Clears what was set above; these notifiers outlive the page, and the next round
                // starts with a personal vault.
                resetProDevices();
            }
            // No vault is current any more before the next turn chooses its own, and the root page
            // is back for the next push.
            currentVault().setValue(std::nullopt);
            navigator.popToRoot();
            settle();
        }
        return true;
    });
    if (!rendered) return 1;
    // The rounds change the language of the whole application. English is put back so that the
    // following renderer does not start in the language of the last round.
    Language::install(QStringLiteral("en"));
    return 0;
}

// The settings, support and browser set-up screens over the sample vaults (none is opened).
int renderSettingsPages(const QString& outputFolder)
{
    // Stands for the browsers found on the machine, so the pictures do not depend on what is
    // installed there. The hook below holds a reference to it, hence the hook is removed before
    // this function ends normally.
    ValueNotifier<std::vector<BrowserApp>> detected(
        std::vector<BrowserApp>{BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::tor});
    // The hook does both things asked of the detection: it subscribes the caller if there is one,
    // and returns the current list. Without a subscriber it is a simple read.
    setBrowserDetectionHooks({[&detected](Subscriber* subscriber) {
                                  if (subscriber) subscriber->listen(detected);
                                  return detected.value();
                              },
                              {}});
    // Three different situations for the status dialog: Firefox is authorised by a session that is
    // not open, the other two browsers have no session, and an unknown channel has one that is
    // open.
    BrowserExtensionConfigStories::authorizedBrowserChannelsNotifier().setValue({{BrowserApp::firefox, "session-1"}});
    BrowserExtensionConfigStories::authorizedUnknownChannelsNotifier().setValue({"session-2"});
    BrowserExtensionConfigStories::openSessions().setValue({"session-2"});
    BrowserExtensionConfigStories::activeSocketPort().setValue(49231);
    // These screens are long, so the window is 900 high where the other renderers use 760. The
    // vaults are there from the start, as the settings refer to them.
    const bool rendered = forEachVaultListWindow(outputFolder, 900, true, [&](const Shot& shot, MainWindow& window, Navigator& navigator, int width) {
        navigator.push(new SettingsScreen);
        settle();
        if (!shot(QStringLiteral("global_settings"), window.grab().toImage())) return false;
        navigator.push(new ContactSupportPage);
        settle();
        settle();
        shot(QStringLiteral("contact_support"), window.grab().toImage());
        navigator.popToRoot();

        // A personal vault for the general settings page; the password page further down is taken
        // with the professional one. Each time the vault is set before the page is built.
        setCurrentVault(2, false);
        navigator.push(new VaultSettingsScreen);
        settle();
        shot(QStringLiteral("vault_settings"), window.grab().toImage());
        // The row the keyboard is on.
        window.activateWindow();
        // The focus is given with the Tab reason, as if it came from the keyboard, so the row
        // shows the mark meant for keyboard users.
        if (auto* row = navigator.top()->findChild<QWidget*>(QStringLiteral("renameVaultRow"))) row->setFocus(Qt::TabFocusReason);
        settle();
        shot(QStringLiteral("vault_settings_keyboard"), window.grab().toImage());
        showScreenCaptureDurationPicker(&window);
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("screen_capture_picker"), withDialog(window, dialog));
        closeDialogs();
        showExportFormatDialog(&window);
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("export_format"), withDialog(window, dialog));
        closeDialogs();
        navigator.popToRoot();
        setCurrentVault(3, true);
        navigator.push(new VaultPassword);
        settle();
        shot(QStringLiteral("vault_password_pro"), window.grab().toImage());
        navigator.popToRoot();
        // The browser dialogs are taken with no current vault, as they belong to the whole
        // application.
        currentVault().setValue(std::nullopt);

        showBrowserExtensionSetupsDialog(&window);
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("browser_statuses"), withDialog(window, dialog));
        closeDialogs();
        settle();
        navigator.push(new BrowserManualSetupScreen(BrowserApp::firefox, false));
        settle();
        // No browser bridge runs here: the set-up's error toast is put aside.
        ToastHost::current()->clearAll();
        settle();
        shot(QStringLiteral("browser_manual_setup"), grabAtWidth(window, width));
        navigator.popToRoot();
        settle();
        return true;
    });
    if (!rendered) return 1;
    // Removes the hook before the local list it refers to goes out of scope; a later search for
    // browsers would otherwise read a destroyed object.
    setBrowserDetectionHooks({});
    Language::install(QStringLiteral("en"));
    return 0;
}

// The account and code screens with sample values: no vault is opened, so the pages that save
// are shown before any save.
int renderAccountPages(const QString& outputFolder)
{
    // The list of known websites is shared state: it is filled once for all the rounds and emptied
    // at the end of the function.
    websiteListState().setValue(persoWebsites());
    InternetAccountState::Fields fields;
    fields.id = "sample";
    fields.name = "Forum";
    fields.login = "ann@example.com";
    fields.password = "correct-Horse-7";
    fields.urls = {"https://forum.example.com/login", "http://old.forum.example.com"};
    fields.note = "Security question: first pet";
    fields.totp = TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV");
    // The strength is set by hand and not computed from the password, so the pictures stay the
    // same if the evaluation changes.
    fields.strength = DetailedStrength{AggStrength::orange, 2, EntropicStrength::strong};
    const InternetAccountState account(fields);
    const bool rendered = forEachLanguageAndWidth(outputFolder, [&](const Shot& shot, int width) {
        // This renderer builds its own window over samplePage(), since its screens need neither
        // the vault list nor a chosen vault.
        MainWindow window;
        window.resize(width, 760);
        window.showApp(samplePage());
        window.show();
        Navigator& navigator = *window.navigator();
        settle();

        navigator.push(new InternetAccountCreationScreen);
        settle();
        shot(QStringLiteral("account_creation"), grabAtWidth(window, width));
        // The menu is opened on the page on top of the navigator, so a button of the same name
        // elsewhere in the window cannot be picked.
        if (openMenuOf(navigator.top()->findChild<QPushButton*>(QStringLiteral("addFieldButton"))))
            shot(QStringLiteral("account_creation_add_field_menu"), withMenus(window));
        auto* title = navigator.top()->findChild<QLineEdit*>(QStringLiteral("titleFieldInput"));
        QTest::keyClicks(title, QStringLiteral("go"));
        QTest::keyClicks(navigator.top()->findChild<QLineEdit*>(QStringLiteral("passwordFieldInput")), QStringLiteral("password1"));
        // The keys were sent without moving the focus, so it is set here: the picture is to show
        // the password field as the one in use.
        navigator.top()->findChild<QLineEdit*>(QStringLiteral("passwordFieldInput"))->setFocus();
        settle();
        shot(QStringLiteral("account_creation_typed"), grabAtWidth(window, width));
        // The toast of a copied password stands clear of Save.
        TessalyNotifications::success(QCoreApplication::translate("tessaly::ClipboardButton", "%1 copied to clipboard")
                                          .arg(QCoreApplication::translate("PasswordGenerator", "Password")));
        settle();
        shot(QStringLiteral("account_creation_copied_toast"), grabAtWidth(window, width));
        ToastHost::current()->clearAll();
        // Saves with no vault open. The save cannot succeed, and the picture shows how the form
        // tells the user and that it keeps what was typed.
        navigator.top()->findChild<InternetAccountForm*>()->submit();
        settle();
        shot(QStringLiteral("account_creation_saved_without_vault"), grabAtWidth(window, width));
        ToastHost::current()->clearAll();
        navigator.popToRoot();

        // The edition page is put together from its frame and form, with an empty second argument
        // for the form, so it can be shown for an account that exists in no vault.
        auto* edition = new QWidget;
        edition->setObjectName(QStringLiteral("sampleEdition"));
        InternetAccountForm::Settings settings;
        // The account is constant, so the optional is filled with a copy built in place; the
        // settings are then moved into the form and must not be read afterwards.
        settings.initialAccount.emplace(account);
        framePage(edition, QCoreApplication::translate("InternetAccountPages", "Account edition"),
                  new InternetAccountForm(std::move(settings), {}));
        navigator.push(edition);
        settle();
        shot(QStringLiteral("account_edition_with_key"), grabAtWidth(window, width));
        navigator.popToRoot();

        auto generated = showPasswordGeneratorBottomSheet(&window);
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("password_generator"), withDialog(window, dialog));
        closeDialogs();

        navigator.push(new NewTotpScanScreen);
        settle();
        // The key is typed in lower case with dashes and a blank, as it is often printed. Without
        // them it is the same 16-character key as in the account above, which shows what the field
        // does with such input.
        QTest::keyClicks(navigator.top()->findChild<QLineEdit*>(QStringLiteral("totpKeyInput")), QStringLiteral("jbsw-y3dp ehpk-3pxp"));
        settle();
        shot(QStringLiteral("totp_key_entry"), grabAtWidth(window, width));
        navigator.popToRoot();

        // A pasted setup link stays as written; one that holds no key is refused.
        for (const auto& [name, link] : {std::pair(QStringLiteral("totp_key_entry_link"),
                                                   QStringLiteral("otpauth://totp/Banque:alice?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8&period=30&algorithm=SHA1&issuer=Banque")),
                                         std::pair(QStringLiteral("totp_key_entry_link_refused"),
                                                   QStringLiteral("otpauth://hotp/Banque:alice?secret=GEZDGNBVGY3TQOJQ&counter=1"))}) {
            // A new page for each link, so the refusal of one cannot be mixed with the content of
            // the other.
            navigator.push(new NewTotpScanScreen);
            settle();
            auto* key = navigator.top()->findChild<QLineEdit*>(QStringLiteral("totpKeyInput"));
            QGuiApplication::clipboard()->setText(link);
            // The link is put on the clipboard and pasted with the platform's key sequence. The
            // field receives it in one piece, which is a different case from typed characters.
            QTest::keySequence(key, QKeySequence::Paste);
            // Only the second link is submitted, as its picture is that of the error: it is of the
            // hotp kind with a counter, not a time-based one. The cast relies on the page pushed
            // at the start of this turn still being on top.
            if (name.endsWith(QLatin1String("refused"))) static_cast<NewTotpScanScreen*>(navigator.top())->validate();
            settle();
            shot(name, grabAtWidth(window, width));
            navigator.popToRoot();
        }

        const DateTime now = DateTime::now();
        // Two successive passwords of one account, dated at the same instant. The callback ignores
        // its text, since nothing is to be restored.
        navigator.push(new PasswordHistory({{"sample", "first-Horse-1", now}, {"sample", "correct-Horse-7", now}}, [](QString) {}));
        settle();
        shot(QStringLiteral("password_history"), grabAtWidth(window, width));
        navigator.popToRoot();

        // The same two tiles are built with and without access to the content, so the pair of
        // pictures shows what is withheld from a user who may use an element but not see it.
        for (const bool access : {true, false}) {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("sampleTile"));
            page->setAutoFillBackground(true);
            auto* column = new QVBoxLayout(page);
            auto* content = new InternetAccountTileContent(account, access);
            column->addWidget(content);
            auto* code = new SecureCodeTileContent(SecureCodeState({.id = "c", .name = "Bike", .code = "4321", .note = "Back wheel"}), access);
            column->addWidget(code);
            column->addStretch();
            navigator.push(page);
            settle();
            // The one-time code appears on demand, so the button is pressed first. The test covers
            // the tile that does not offer the button.
            if (auto* generate = content->findChild<QToolButton*>(QStringLiteral("generateTotpButton"))) generate->click();
            settle();
            shot(access ? QStringLiteral("account_tile") : QStringLiteral("account_tile_blind"), grabAtWidth(window, width));
            navigator.popToRoot();
        }

        navigator.push(new SecureCodeCreationScreen);
        settle();
        shot(QStringLiteral("code_creation"), grabAtWidth(window, width));
        navigator.popToRoot();
        settle();

        navigator.push(new CreateConnectorAccountScreen(
            "https://shop.example.com/connect", "b1",
            {{RequestableField::firstname, "First name", true}, {RequestableField::email, "E-mail", true},
             {RequestableField::phoneNumber, "Phone", std::nullopt}, {RequestableField::newsletterConsent, "news", std::nullopt}}));
        settle();
        shot(QStringLiteral("connector_creation"), grabAtWidth(window, width));
        navigator.popToRoot();
        // One constant object is shared by the edition screen and the tile below, so both show the
        // same values. The two entries of its data have different shapes: the first name is a
        // plain text, the e-mail an object with an address inside.
        const auto connector = std::make_shared<const ConnectorAccountState>(ConnectorAccountState::Fields{
            .id = "k", .name = "Shop", .parentID = "0_0", .url = "https://shop.example.com/connect", .login = "u-1",
            .password = "pw", .note = "Loyalty card",
            .accountData = {boost::json::object{{"type", "firstname"}, {"key", "First name"}, {"value", "Ann"}},
                            boost::json::object{{"type", "email"}, {"key", "E-mail"}, {"value", {{"address", "ann@example.com"}}}}}});
        navigator.push(new EditConnectorAccountScreen(connector));
        settle();
        shot(QStringLiteral("connector_edition"), grabAtWidth(window, width));
        navigator.popToRoot();
        {
            auto* page = new QWidget;
            page->setAutoFillBackground(true);
            auto* column = new QVBoxLayout(page);
            column->addWidget(new ConnectorAccountTile(connector));
            column->addStretch();
            navigator.push(page);
            settle();
            shot(QStringLiteral("connector_tile"), grabAtWidth(window, width));
            navigator.popToRoot();
        }
        // Unlike the pages above this is a dialog, so it is photographed through openedDialog()
        // and removed with closeDialogs(), not with the navigator.
        showRequestConnectorAccountTitlePage(&window, std::string("shop.example.com"));
        settle();
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("connector_title_dialog"), withDialog(window, dialog));
        closeDialogs();
        settle();
        return true;
    });
    if (!rendered) return 1;
    Language::install(QStringLiteral("en"));
    // Empties the shared list filled at the start, once the rounds are over.
    websiteListState().setValue({});
    return 0;
}

// The payment tab, its forms and tiles, the import page and its help, the installed-browsers
// dialog, the vault chooser and the recovery summaries (sample data: no vault is opened).
int renderPaymentAndImportPages(const QString& outputFolder)
{
    // Must come before the first VaultScreen is built, so that its payment tab exists when the
    // steps below look for it.
    installPaymentsTab();
    // The card and the IBAN are built once and shared by the tiles of every round, as constant
    // objects. The expiry date is given as the first day of its month.
    const auto card = std::make_shared<const CreditCardState>(CreditCardState::Fields{
        .id = "card-1", .cardTitle = "Ma carte Visa", .cardNumber = "4111111111111111", .nameOnCard = "M DOE JOHN",
        .expiryDate = DateTime::local(2030, 12, 1), .cvv = std::string("123"), .postalCode = "75001"});
    // This IBAN ends in 189 and its check digits are right; the form further down is given the
    // same one ending in 188.
    const auto iban = std::make_shared<const IbanState>(IbanState::Fields{
        .id = "iban-1", .ibanTitle = "Compte <b>courant</b>", .ibanNumber = "FR7630006000011234567890189",
        .bic = "AGRIFRPP882", .holderName = "JEAN DUPONT"});
    const bool rendered = forEachVaultListWindow(outputFolder, 760, true, [&](const Shot& shot, MainWindow& window, Navigator& navigator, int width) {

        // Personal vault 2 of showSampleVaults(), set before its page is made.
        setCurrentVault(2, false);
        navigator.push(new VaultScreen(false, false));
        settle();
        if (auto* tab = window.findChild<QAbstractButton*>(QStringLiteral("vaultTab_payment"))) tab->click();
        settle();
        // As in renderVaultPages(), the failed synchronisation of a vault that is not open is put
        // aside: its toast is cleared, then the state is set to success, in that order after the
        // events have run.
        ToastHost::current()->clearAll();
        synchronizationState().setValue(SyncState::success);
        settle();
        shot(QStringLiteral("payments_empty"), grabAtWidth(window, width));
        if (auto* hint = window.findChild<SafetyHintTile*>()) {
            // The click is aimed 8 px inside the corner. Without a position QTest clicks the
            // centre, which depends on the size of the tile and on what lies there.
            QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(8, 8));
            settle();
            shot(QStringLiteral("payments_hint_open"), grabAtWidth(window, width));
        }
        if (auto* view = window.findChild<PaymentsView*>()) {
            // The menu follows a notifier of the view, so it is opened and closed through that and
            // not by a click.
            view->addMenuOpen().setValue(true);
            settle();
            shot(QStringLiteral("payments_add_menu"), grabAtWidth(window, width));
            view->addMenuOpen().setValue(false);
            settle();
        }
        currentVault().setValue(std::nullopt);
        navigator.popToRoot();
        settle();

        auto* tiles = new QWidget;
        tiles->setAutoFillBackground(true);
        auto* tileColumn = new QVBoxLayout(tiles);
        // The IBAN appears twice, with the flag true and then false, so the two forms of one tile
        // can be compared in the same picture.
        tileColumn->addWidget(new PaymentTile(card, true, [] {}));
        tileColumn->addWidget(new PaymentTile(iban, true, [] {}));
        tileColumn->addWidget(new PaymentTile(iban, false, [] {}));
        tileColumn->addStretch(1);
        navigator.push(tiles);
        settle();
        shot(QStringLiteral("payment_tiles"), grabAtWidth(window, width));
        if (auto* menuButton = tiles->findChild<PaymentActionMenu*>()) {
            if (openMenuOf(menuButton)) shot(QStringLiteral("payment_menu"), withMenus(window));
        }
        navigator.popToRoot();

        navigator.push(new CreditCardCreationScreen);
        settle();
        // Save is pressed on an untouched form, so the errors of the compulsory fields show
        // together.
        if (auto* save = window.findChild<QPushButton*>(QStringLiteral("paymentSaveButton"))) save->click();
        settle();
        shot(QStringLiteral("credit_card_form_errors"), grabAtWidth(window, width));
        navigator.popToRoot();
        navigator.push(new IbanCreationScreen);
        settle();
        // The last digit is 8 where the valid number has 9. The length is right and the check
        // digits no longer agree, so it is the checksum that must refuse it.
        if (auto* field = window.findChild<QLineEdit*>(QStringLiteral("ibanFieldInput"))) field->setText(QStringLiteral("FR76 3000 6000 0112 3456 7890 188"));
        // Nine characters, where a BIC has 8 or 11, so this field fails on its length while the
        // IBAN fails on its checksum.
        if (auto* field = window.findChild<QLineEdit*>(QStringLiteral("bicFieldInput"))) field->setText(QStringLiteral("AGRIFRPP8"));
        if (auto* save = window.findChild<QPushButton*>(QStringLiteral("paymentSaveButton"))) save->click();
        settle();
        shot(QStringLiteral("iban_form_errors"), grabAtWidth(window, width));
        navigator.popToRoot();

        // An import's result over the vault page it returns to: the toast, then the question
        // about the file.
        setCurrentVault(2, false);
        navigator.push(new VaultScreen(false, false));
        settle();
        ToastHost::current()->clearAll();
        // The figures agree with each other: 11 accounts and 1 secure code make the 12 elements
        // created. Keep that sum when changing them, or the text in the picture contradicts
        // itself.
        const ImportOutcome imported{.created = 12, .duplicates = 2, .unread = {{"pin", 5, 1}, {"custom 2", 6, 3}},
                                     .accounts = 11, .secureCodes = 1, .folders = 3, .dropped = 1};
        notifyImported(imported);
        settle();
        shot(QStringLiteral("import_result_toast"), window.grab().toImage());
        // The toast is still up when the question opens, as it would be for a user, so one picture
        // shows both.
        confirmDeleteImportedFile(imported);
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("import_result_question"), withDialog(window, dialog));
        closeDialogs();
        ToastHost::current()->clearAll();
        currentVault().setValue(std::nullopt);
        navigator.popToRoot();
        settle();

        navigator.push(new ImportCredentialsScreen);
        settle();
        shot(QStringLiteral("import_page"), grabAtWidth(window, width));
        // A file the import could not read: the toast keeps off the button and the tiles.
        TessalyNotifications::error(importFileProblemText(ImportFileProblem::cannotRead));
        settle();
        shot(QStringLiteral("import_page_error_toast"), grabAtWidth(window, width));
        // Another manager's JSON export: the refusal and its advice, whole.
        TessalyNotifications::error(exceptionMessageOrGeneric(std::make_exception_ptr(ImportFileException(
            "The file \"bitwarden_export.json\"", "does not hold export rows", ImportFileException::Reason::notRows))));
        settle();
        shot(QStringLiteral("import_page_refused_json_toast"), grabAtWidth(window, width));
        ToastHost::current()->clearAll();
        if (auto* scroll = navigator.top()->findChild<QScrollArea*>()) {
            // The maximum is known only after the page has been laid out, which the earlier passes
            // of events have done.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            settle();
            shot(QStringLiteral("import_page_bottom"), grabAtWidth(window, width));
            // From the back arrow, Tab reaches the button scrolled away, which comes into sight.
            window.activateWindow();
            // Focus changes reach widgets properly only in an active window. If activation does
            // not come within the default time, a warning is printed and the pictures go on.
            if (!QTest::qWaitForWindowActive(&window)) qWarning("the window is not active");
            if (auto* back = navigator.top()->findChild<QWidget*>(QStringLiteral("backButton"))) {
                back->setFocus(Qt::TabFocusReason);
                QTest::keyClick(back, Qt::Key_Tab);
            }
            settle();
            shot(QStringLiteral("import_page_keyboard_choose"), grabAtWidth(window, width));
        }
        for (const auto& [manager, data] : getPasswordManagersMap()) {
            // The map holds an entry per password manager, and two of them are enough to show the
            // dialog. The file name below uses the enumerator's number, so inserting a manager
            // before these changes the names of the pictures.
            if (manager != PasswordManager::firefox && manager != PasswordManager::chromeDesktop) continue;
            showExportPasswordFromAnotherManagerDialog(&window, data.instructions);
            if (QDialog* dialog = openedDialog())
                shot(QStringLiteral("import_instructions_%1").arg(static_cast<int>(manager)), withDialog(window, dialog));
            closeDialogs();
        }
        navigator.popToRoot();

        showBrowserExtensionSetupsDialog(&window);
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("installed_browsers"), withDialog(window, dialog));
        closeDialogs();

        // The callbacks do nothing: the page is photographed and left without a choice. It is a
        // page of the navigator, hence popToRoot() and not closeDialogs() afterwards.
        showChooseVaultToUnlockPage(&window, [] {}, [](std::int64_t, bool) {}, false,
                                    QStringLiteral("Choose the vault in which to add this TOTP code."));
        settle();
        shot(QStringLiteral("vault_chooser"), grabAtWidth(window, width));
        navigator.popToRoot();
        settle();

        auto* recoveries = new QWidget;
        recoveries->setAutoFillBackground(true);
        auto* recoveryColumn = new QVBoxLayout(recoveries);
        // One status serves the three blocks, which differ by their flags: waiting, refused and
        // ready. It was created 30 hours ago and ends in 50, so the waiting block has a little
        // over two days left to announce.
        ShamirRecoveryStatusCommonInfo pending;
        pending.createdAt = DateTime::now().subtract(std::chrono::hours(30));
        pending.expiryDate = DateTime::now().add(std::chrono::hours(50));
        pending.supportEmail = "help@acme.example";
        const std::vector<QString> names{QStringLiteral("Acme"), QStringLiteral("me@acme.example")};
        recoveryColumn->addWidget(new RecoveryRequestSummaryBlock(
            {.reload = [] {}, .vaultIndex = 3, .status = pending, .lastFetch = DateTime::now(), .names = names}));
        recoveryColumn->addWidget(new RecoveryRequestSummaryBlock(
            {.reload = [] {}, .vaultIndex = 4, .status = pending, .isRefused = true, .names = names}));
        // The ready request is shown with the summary mode off, the fuller form of the same block.
        recoveryColumn->addWidget(new RecoveryRequestSummaryBlock(
            {.reload = [] {}, .vaultIndex = 5, .status = pending, .isReady = true, .names = names, .summaryMode = false}));
        recoveryColumn->addStretch(1);
        // Three blocks can be taller than the window, so they are put in a scroll area; making the
        // content resizable lets it follow the window's width and wrap, instead of keeping its own
        // size.
        auto* scrollRecoveries = new QScrollArea;
        scrollRecoveries->setWidgetResizable(true);
        scrollRecoveries->setWidget(recoveries);
        navigator.push(scrollRecoveries);
        settle();
        shot(QStringLiteral("recovery_summaries"), grabAtWidth(window, width));
        navigator.popToRoot();
        return true;
    });
    if (!rendered) return 1;
    Language::install(QStringLiteral("en"));
    return 0;
}

// Photographs the contact list, tiles in each of their states, and the screens that exchange a
// contact or a backup. The contacts are built from fields, so no vault or server takes part.
int renderContactPages(const QString& outputFolder)
{
    // A fixed instant in UTC instead of one counted from now, so the expiry in the pictures is the
    // same at each run.
    const DateTime expiry = DateTime::parse("2026-12-24T17:30:00.000Z");
    // An invitation's identifier is 8 characters long, a recovery transfer's the server's 32.
    const QString code = QStringLiteral("a1b2c3d4-K7QP2XMA-9WTR4BNE");
    const QString recoveryCode = QStringLiteral("3f2a9c1e7b4d4e0f9a8b6c5d4e3f2a1b-K7QP2XMA-9WTR4BNE");
    const bool rendered = forEachVaultListWindow(outputFolder, 760, false, [&](const Shot& shot, MainWindow& window, Navigator& navigator, int width) {
        auto* list = new ContactListView;
        navigator.push(list);
        settle();
        if (!shot(QStringLiteral("contacts_list_empty"), grabAtWidth(window, width))) return false;
        list->setSpeedDialOpen(true);
        settle();
        shot(QStringLiteral("contacts_speed_dial"), grabAtWidth(window, width));

        auto* tiles = new QWidget;
        auto* column = new QVBoxLayout(tiles);
        // Three states: invitation still pending, a plain contact, and one with the four kinds of
        // backup set. The first name has markup characters, which must appear as typed.
        column->addWidget(new TrustedContactTile(TrustedContactState({.id = "1", .name = "Bob <b>Martin</b>", .invitationPending = true}), 0));
        column->addWidget(new TrustedContactTile(TrustedContactState({.id = "2", .name = "Carol"}), 1));
        column->addWidget(new TrustedContactTile(
            TrustedContactState({.id = "3", .name = "Dan", .hasMyDataBackup = true, .iHaveHisDataBackup = true,
                                 .hasMyMasterPasswordBackup = true, .iHaveHisMasterPasswordBackup = true}),
            2));
        column->addStretch(1);
        navigator.push(tiles);
        settle();
        shot(QStringLiteral("contacts_tiles"), grabAtWidth(window, width));
        // The number in the button's name is the second argument given to the tile, so 2 is the
        // contact with all the backups, whose menu has the most to act on.
        if (auto* button = tiles->findChild<QToolButton*>(QStringLiteral("contactMenuButton_2"))) {
            if (openMenuOf(button)) shot(QStringLiteral("contacts_tile_menu"), withMenus(window));
        }

        // The six pages are created together, in the language of the round, and pushed one by one
        // below. Each must reach the navigator, since nothing else in this function takes charge
        // of them.
        const std::vector<std::pair<QString, QWidget*>> pages{
            {QStringLiteral("contact_new"), new NewContactScreen},
            {QStringLiteral("contact_qr"), new NewContactQRScreen(QStringLiteral("Bob"), QStringLiteral("Alice & Co"), code, expiry)},
            {QStringLiteral("contact_scan"), new NewContactScanScreen},
            {QStringLiteral("contact_set_name"),
             new NewContactSetNameScreen(TrustedContactData{
                 .secretKey = {}, .name = "Alice", .contactRelationshipID = {}, .serverVaultID = {}})},
            {QStringLiteral("contact_backup_to_restore"), new ContactBackupToRestoreScreen(QStringLiteral("Bob"), expiry, recoveryCode)},
            {QStringLiteral("contact_master_password_to_restore"),
             new ContactMasterPasswordToRestoreScreen(QStringLiteral("Bob"), expiry, recoveryCode)},
        };
        // The menu above took the activation with it.
        window.activateWindow();
        // Without a window manager the wait may end unmet; the shot is still taken.
        static_cast<void>(QTest::qWaitForWindowActive(&window, 1000));
        for (const auto& [name, page] : pages) {
            // The pages are stacked without popping in between; the popToRoot() after the picker
            // removes them together.
            navigator.push(page);
            settle();
            shot(name, grabAtWidth(window, width));
        }
        showTrustedContactPicker(&window, {TrustedContactState({.id = "1", .name = "Bob"}), TrustedContactState({.id = "2", .name = "Carol"})});
        if (QDialog* dialog = openedDialog()) shot(QStringLiteral("dialog_trusted_contact_picker"), withDialog(window, dialog));
        closeDialogs();
        navigator.popToRoot();
        settle();
        return true;
    });
    if (!rendered) return 1;
    Language::install(QStringLiteral("en"));
    return 0;
}

// Draws the two raster assets again from their vector sources. The return value is 1 if either
// cannot be written, and a failure of the first leaves the second untouched.
int renderArt(const QString& artFolder, const QString& assetsFolder)
{
    QSvgRenderer illustration(artFolder + "/welcome-illu.svg");
    // The picture takes the size stated in the drawing. JPEG has no transparency, so the image has
    // none either, and it is painted white first to give the empty parts of the drawing a defined
    // colour.
    QImage image(illustration.defaultSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved; a painter still active on it
        // would be working on the pixels being written.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        illustration.render(&painter);
    }
    if (!image.save(assetsFolder + "/welcome-illu.jpg", "JPG", 90)) return 1;
    QSvgRenderer icon(artFolder + "/app_icon.svg");
    // The icon keeps its alpha channel and starts fully transparent, because a new image holds
    // undefined pixels. The drawing is fitted to the 64 by 64 area.
    QImage iconImage(64, 64, QImage::Format_ARGB32);
    iconImage.fill(Qt::transparent);
    {
        QPainter painter(&iconImage);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.render(&painter);
    }
    return iconImage.save(assetsFolder + "/app_icon.ico", "ICO") ? 0 : 1;
}

}  // namespace

// Prepares an isolated environment, then runs the renderers in turn and stops at the first that
// fails, with its value as exit code. The order of the first lines matters: data folder,
// application, arguments, theme, and only then a widget.
int main(int argc, char* argv[])
{
    // Nothing of the shots reaches the user's own data folder.
    QTemporaryDir dataHome;
    // Set before QApplication exists, so anything that asks for the data location finds the
    // temporary folder. That folder is declared first in main() and is therefore removed last,
    // after the application has gone.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // The count includes the program's name, so both folders must be given. This branch leaves
    // before the theme is applied, as it draws from the files alone.
    if (args.size() == 4 && args[1] == QLatin1String("--render-art")) return renderArt(args[2], args[3]);
    applyTessalyTheme(app);
    // A fixed version keeps the version labels, and so the pictures, the same from one release to
    // the next.
    setAppVersionCacheForTesting("1.0.0");
    // Has to come before the first call of checksOnly(), which the following lines use to choose
    // the folder and to leave out the gallery.
    if (args.size() == 2 && args[1] == QLatin1String("--check-layout")) checkNarrowWindowOnly();
    // With --check-layout the first argument is the option itself, so it must not be taken for a
    // folder name.
    const QString output = args.size() > 1 && !checksOnly() ? args[1] : QStringLiteral("screenshots");
    // The gallery is a page for the reviewer, not one of the app's.
    if (!checksOnly()) {
        // A result other than 0 is returned at once as the exit code.
        if (const int failed = renderGallery(output)) return failed;
    }
    // The renderers share one signature and run in this order in one process, so each has to leave
    // the global state as it found it: current vault, language, notifiers, hooks. A new group of
    // pages is added by listing its function here.
    for (const auto render : {renderShell, renderVaultPages, renderSettingsPages, renderAccountPages,
                              renderPaymentAndImportPages, renderContactPages, renderVaultContentPages}) {
        if (const int failed = render(output)) return failed;
    }
    // Read after the last renderer, so it covers the pages of the whole run.
    const QStringList problems = layoutProblemsFound();
    if (checksOnly()) std::printf("%d layout problems\n", static_cast<int>(problems.size()));
    std::fflush(stdout);
    // The exit code separates the outcomes: 1 comes from a renderer that failed above, 2 from
    // layout problems. With three problems, --check-layout prints "3 layout problems" and exits
    // with 2, while an ordinary run that has written its pictures exits with 0.
    return checksOnly() && !problems.isEmpty() ? 2 : 0;
}
