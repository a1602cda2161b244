/*
 * Builds the application-wide settings and the parts that settings and support pages are put
 * together from. settingsPageColumn() gives a page its app bar and scrolling column, the caller
 * fills that column, and addLegalFooter() closes it; SettingsScreen shows this order with a
 * GlobalSettingsView in between. The view builds its rows from the kind of installation and builds
 * them again when the language changes. Rows that wait for something start a coroutine and do not
 * wait for it themselves.
 */
#include "app/pages/settings/global_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/settings/session_and_capture_preferences.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/pages/support/contact_support_page.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "platform/native/legal_urls.h"
#include "platform/native/open_url.h"
#include "platform/native/tessaly_platform.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/support/app_rating.h"
#include "stories/updates/app_update_stories.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/misc/version_label.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

// Gives the free functions and lambdas here a tr() with one translation context, which they lack
// as they belong to no QObject class.
class GlobalSettingsTexts {
    Q_DECLARE_TR_FUNCTIONS(GlobalSettingsTexts)
};

SettingsRow* actionRow(const char* objectName, MaterialGlyph glyph, const QString& title, std::function<void()> onTap)
{
    auto* row = new SettingsRow(greySettingsGlyph(glyph), title, std::move(onTap));
    row->setObjectName(QString::fromLatin1(objectName));
    return row;
}

// Opens the support page and stays suspended until it closes; the bool result is not used. The
// row's handler drops the returned task, which is fine with QCoro: the coroutine starts when
// called and goes on without its task object.
QCoro::Task<> openContactSupport()
{
    Navigator* navigator = Navigator::root();
    if (!navigator) co_return;
    auto closed = navigator->pushForResult<bool>(new ContactSupportPage);
    co_await std::move(closed);
}

// Empty means that the platform decides; a value overrides it for the whole process until it is
// set back to nullopt.
std::optional<bool> updateCheckForTesting;

// Runs from the update row. Where no check is available it shows a notice and ends; otherwise it
// waits for the check, whose failure is reported through the callback as a notification.
QCoro::Task<> checkForUpdates()
{
    if (!installerUpdateCheckAvailable()) {
        // Nothing here would look for a newer version: the user learns where it comes from.
        TessalyNotifications::info(GlobalSettingsTexts::tr(
            "Tessaly is updated by the package manager or the installer it was installed with."));
        co_return;
    }
    // Every argument is named before the wait: GCC 12 destroys temporaries of a co_await twice.
    std::function<void()> onError = [] { TessalyNotifications::error(GlobalSettingsTexts::tr("The app update has failed.")); };
    auto checking = AppUpdateStories::checkForMsiOrStoreUpdateOnWindows(std::move(onError));
    co_await std::move(checking);
}

QWidget* legalLink(const char* objectName, const QString& text, std::function<void()> open)
{
    auto* label = new QLabel(text);
    // Keeps Qt from guessing the format, so a translation that contains markup characters is shown
    // as written.
    label->setTextFormat(Qt::PlainText);
    // This is a copy, so the underline and the size of 14 pixels do not reach other users of the
    // shared text style.
    QFont font = QuorvelFont::hintMedium().font;
    font.setUnderline(true);
    font.setPixelSize(14);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kBrightBlue)));
    auto* area = new ClickableArea(std::move(open), label, {}, true);
    area->setObjectName(QString::fromLatin1(objectName));
    area->setAccessibleName(text);
    return area;
}

}  // namespace

bool installerUpdateCheckAvailable()
{
    // The override is asked before the platform: with false set, even a Windows build answers
    // false.
    if (updateCheckForTesting) return *updateCheckForTesting;
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

void setInstallerUpdateCheckAvailableForTesting(std::optional<bool> available)
{
    updateCheckForTesting = available;
}

GlobalSettingsView::GlobalSettingsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("globalSettingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Needs the layout set up above, since rebuild() fetches it from the widget and casts it to
    // QVBoxLayout without a check.
    rebuild();
}

// Empties the column and fills it again. A store installation gets the rating row and no update
// row, other installations the reverse, so there are four rows either way. Each conditional row
// brings its own divider, which avoids two dividers in a row.
void GlobalSettingsView::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    clearLayout(column);
    const bool storeInstall = TessalyPlatform::isStoreApp();
    column->addWidget(settingsDivider());
    if (storeInstall) {
        column->addWidget(actionRow("rateAppRow", MaterialGlyph::star, GlobalSettingsTexts::tr("Rate the application"),
                                    [] { AppRating::storyOpenStore(); }));
        column->addWidget(settingsDivider());
    }
    column->addWidget(new ScreenCapturePreferenceWidget);
    column->addWidget(settingsDivider());
    column->addWidget(actionRow("contactSupportRow", MaterialGlyph::feedback, GlobalSettingsTexts::tr("Need to be recontacted?"),
                                [] { openContactSupport(); }));
    column->addWidget(settingsDivider());
    column->addWidget(actionRow("releaseNotesRow", MaterialGlyph::checklist, GlobalSettingsTexts::tr("Release notes"),
                                [] {
                                    storyOpenReleaseNotes([] {
                                        TessalyNotifications::error(GlobalSettingsTexts::tr(
                                            "No web browser could be opened to show the release notes."));
                                    });
                                }));
    if (!storeInstall) {
        column->addWidget(settingsDivider());
        column->addWidget(actionRow("checkForUpdatesRow", MaterialGlyph::upgrade, GlobalSettingsTexts::tr("Search for updates"),
                                    [] { checkForUpdates(); }));
    }
    column->addWidget(settingsDivider());
    column->addSpacing(128);
}

void GlobalSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The rows hold texts that were translated when they were built, so a new language needs new
    // rows.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// Sets up an empty page and returns the column for its rows. The page must not have a layout yet,
// as Qt refuses a second one. Pass route when the navigator holds an outer widget and page is
// merely a part of it; with null the page itself counts as the route.
QVBoxLayout* settingsPageColumn(QWidget* page, const QString& title, QWidget* route)
{
    QPointer<QWidget> popped(route ? route : page);
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(title, [popped] {
        // Pops only while this route is on top. A second press during or after the closing would
        // otherwise close the page beneath it.
        if (Navigator* navigator = Navigator::root(); popped && navigator && navigator->top() == popped) navigator->maybePop();
    }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scroll = plainScrollArea(new QScrollArea);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always there keeps the content's width the same whether or not the rows
    // fill the page.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content has its layout already: QScrollArea expects that before setWidget(), or the
    // content may stay invisible. The scroll area now owns it.
    scroll->setWidget(content);
    capContentWidth(scroll);
    outer->addWidget(scroll, 1);
    return column;
}

// Appends the links and the version to a column from settingsPageColumn(). Call it after the
// page's own rows, because it adds at the end.
void addLegalFooter(QVBoxLayout* column)
{
    column->addWidget(legalLink("privacyPolicyLink", GlobalSettingsTexts::tr("Privacy policy"), [] { openPrivacyPolicy(); }), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(legalLink("termsOfServiceLink", GlobalSettingsTexts::tr("Terms and Conditions of Use"), [] { openTOS(); }), 0,
                      Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(new Version(false), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addSpacing(64);
    // Takes up the spare height on a tall window, so the rows above keep together at the top and
    // are not spread out.
    column->addStretch(1);
}

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("globalSettingsPage"));
    QVBoxLayout* column = settingsPageColumn(this, QCoreApplication::translate("SettingsScreen", "Global settings"));
    column->addWidget(new GlobalSettingsView);
    addLegalFooter(column);
}

// Shows the title with the company's name in light blue, which needs rich text. The sentence is
// therefore split around the name and each part escaped by itself, so that special characters in a
// translation do not act as markup while the span does.
ContactSupportTitle::ContactSupportTitle(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("contactSupportTitle"));
    setFont(QuorvelFont::elementTitle().font);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    const CompanyNameSplit split =
        splitCompanyName(QCoreApplication::translate("ContactSupportPage", "Contact your Tessaly by Quorvel support team"));
    QString html = split.before.toHtmlEscaped();
    // With no name found, the part before it is the whole visible title. The two-argument arg()
    // fills both places in one pass, so a percent sign in the name is not taken for a placeholder.
    if (!split.name.isEmpty()) {
        html += QStringLiteral("<span style=\"color: %1;\">%2</span>")
                    .arg(palette::css(palette::kLightBlue), split.name.toHtmlEscaped());
        html += split.after.toHtmlEscaped();
    }
    setText(html);
    // Screen readers get the plain, unescaped sentence without the span.
    setAccessibleName(split.before + split.name + split.after);
}

ContactSupportHelpSection::ContactSupportHelpSection(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactSupportHelpSection"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // object name in the selector keeps the grey box from being applied to the labels and the
    // button inside.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#contactSupportHelpSection { background: %1; border-radius: 8px; }")
                      .arg(palette::css(palette::kLightGrey)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 24, 12, 24);
    column->setSpacing(0);
    auto* title = new QLabel(QCoreApplication::translate("ContactSupportPage", "Have you checked our help center?"));
    title->setFont(QuorvelFont::elementTitle().font);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(24);
    auto* text = new QLabel(QCoreApplication::translate("ContactSupportPage", "Very often the answer to a problem is already there!"));
    text->setFont(QuorvelFont::hintRegular().font);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(24);
    // The path is appended as it stands, so the slash before it has to come from
    // productWebsiteBaseUrl().
    auto* button = new OutlinedButton([] { serviceOpenUrl(productWebsiteBaseUrl() + "help-center"); },
                                      QCoreApplication::translate("ContactSupportPage", "Help center"));
    button->setObjectName(QStringLiteral("helpCenterButton"));
    button->setAccessibleName(button->text());
    column->addWidget(button);
}

}  // namespace tessaly
