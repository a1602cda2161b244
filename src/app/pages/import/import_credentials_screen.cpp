/*
 * Shows the import page, with export instructions for several browsers, and runs the import of a
 * chosen file. Pressing the button starts runImport(), which fills a request with callbacks for
 * picking the file, wording progress, reporting errors and announcing the result, then hands it to
 * the import story. Those callbacks hold the page through a guarded pointer, because it can be
 * closed while the import goes on. The text functions turn an ImportOutcome into sentences: the
 * toast gets the short result, and the question about deleting the file gets the whole of it.
 */
#include "app/pages/import/import_credentials_screen.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/vault/page_app_bar.h"
#include "app/services/file_dialog_folder.h"
#include "app/shell/navigator.h"
#include "stories/import/import_errors.h"
#include "ui/l10n/exception_messages.h"
#include "ui/l10n/language.h"
#include "ui/theme/assets.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/palette.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// The default picker: gives nothing when the user cancels, and otherwise has the choice remembered
// before the path is returned.
QCoro::Task<std::optional<PickFileResult>> pickWithDesktopDialog(QWidget* context)
{
    const QString title = QCoreApplication::translate("ImportCredentialsScreen", "Choose an XLSX, CSV, JSON file (or XML for KeePass)");
    // The window may go while the settings are read.
    const QPointer<QWidget> parent(context);
    // The task is named before it is awaited, for the reason given in confirmDeleteImportedFile().
    // The other awaits in this file follow the same pattern.
    auto starting = fileDialogStartFolder();
    const QString start = co_await std::move(starting);
    keepToolkitSettingsOffDisk();
    const QString path =
        QFileDialog::getOpenFileName(parent, title, start, QStringLiteral("(*.csv *.xml *.xlsx *.json)"));
    // The file dialog gives an empty path when it is cancelled; nothing is remembered in that
    // case.
    if (path.isEmpty()) co_return std::nullopt;
    auto remembering = rememberFileDialogChoice(path);
    co_await std::move(remembering);
    co_return PickFileResult{path.toStdString()};
}

// Returns a reference to one shared picker, so that setImportFilePicker() can replace it by
// assignment. It starts as the desktop dialog.
ImportFilePicker& filePicker()
{
    static ImportFilePicker picker = pickWithDesktopDialog;
    return picker;
}

InstructionBlock instructionText(QString sentence)
{
    return {InstructionBlock::Kind::text, std::move(sentence)};
}

InstructionBlock instructionLink(const char* address)
{
    return {InstructionBlock::Kind::link, QString::fromLatin1(address)};
}

// The block carries the path of the icon, not a picture; instructionWidget() renders it when the
// dialog is built.
InstructionBlock instructionMenu(const SvgGenImage& icon)
{
    return {InstructionBlock::Kind::menu, icon.path()};
}

// Gives back a widget without a parent, so the caller has to put it into a layout that adopts it.
QWidget* instructionWidget(const InstructionBlock& block)
{
    switch (block.kind) {
    case InstructionBlock::Kind::text: {
        QLabel* label = plainLabel(block.value, QuorvelFont::bodyNormal());
        label->setWordWrap(true);
        return label;
    }
    case InstructionBlock::Kind::link: {
        auto* button = new ClipboardButton(block.value, QCoreApplication::translate("ImportCredentialsScreen", "Link"),
                                           false, block.value);
        button->setObjectName(QStringLiteral("instructionLink"));
        return button;
    }
    case InstructionBlock::Kind::menu: {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* sentence = plainLabel(
            QCoreApplication::translate("ImportCredentialsScreen",
                                        "Export your passwords from the menu at the top of the password list with this icon :"),
            QuorvelFont::bodyNormal());
        sentence->setWordWrap(true);
        layout->addWidget(sentence, 1);
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("instructionMenuIcon"));
        // The path is kept as a property because the pixmap set below no longer tells which icon
        // it came from.
        icon->setProperty("iconPath", block.value);
        icon->setPixmap(SvgGenImage(block.value).svg(24, 24, palette::color(palette::kIconGrey), row->devicePixelRatioF()));
        layout->addWidget(icon);
        return row;
    }
    }
    // Reached only for a value outside the enumerators; an empty widget keeps the caller from
    // receiving null.
    return new QWidget;
}

QLabel* heading(const QString& text)
{
    QLabel* label = plainLabel(text, QuorvelFont::elementTitle());
    label->setWordWrap(true);
    return label;
}

QLabel* paragraph(const QString& text)
{
    QLabel* label = plainLabel(text, QuorvelFont::bodyNormal());
    label->setWordWrap(true);
    return label;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kFaintNavy)));
    return line;
}

// "- " + the column in bold, three blanks, the explanation in italics.
QLabel* columnLine(const QString& column, const QString& explanation)
{
    // The label reads its text as rich text, so both parts are escaped: a "<" in them would
    // otherwise be taken as markup.
    QString html = QStringLiteral("- <b style=\"color:#111111\">%1</b>").arg(column.toHtmlEscaped());
    if (!explanation.isEmpty()) html += QStringLiteral("&nbsp;&nbsp;&nbsp;<i>%1</i>").arg(explanation.toHtmlEscaped());
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(QuorvelFont::bodyNormal().font);
    label->setObjectName(QStringLiteral("importColumnLine"));
    return label;
}

// The column name stays untranslated because the user has to write it as it is in the file; only
// the word in parentheses follows the language: "note" gives "note (optional)" in English.
QString optionalColumn(const char* name)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(name), QCoreApplication::translate("ImportCredentialsScreen", "optional"));
}

// The two texts are translation keys that callers mark with QT_TRANSLATE_NOOP, since the
// extraction tool cannot see them through a variable. The language decides which number takes the
// singular. Only %1 is filled here, so a text may keep a %2 for its caller.
QString countText(long long count, const char* singular, const char* plural)
{
    return Language::takesSingular(count) ? QCoreApplication::translate("ImportCredentialsScreen", singular).arg(count)
                                          : QCoreApplication::translate("ImportCredentialsScreen", plural).arg(count);
}

// "A", "A and B", "A, B and C".
QString listText(const QStringList& items)
{
    // value(0) gives an empty string for an empty list, where first() or last() would be out of
    // range.
    if (items.size() < 2) return items.value(0);
    return QCoreApplication::translate("ImportCredentialsScreen", "%1 and %2").arg(items.first(items.size() - 1).join(QStringLiteral(", ")), items.last());
}

// The page comes as a guarded pointer because the user can leave it while the import runs. The
// callbacks copy that pointer and work without the page.
QCoro::Task<> runImport(QPointer<ImportCredentialsScreen> page)
{
    ImportStoryRequest request;
    request.pickFile = [page]() -> QCoro::Task<std::optional<PickFileResult>> {
        // If the page is already gone this passes null, and the desktop picker then opens its
        // dialog without a parent.
        auto picking = filePicker()(page.data());
        co_return co_await std::move(picking);
    };
    request.onNoFileSelected = [] { TessalyNotifications::error(QCoreApplication::translate("ImportCredentialsScreen", "No file selected")); };
    request.onFileSystemError = [](ImportFileProblem problem) { TessalyNotifications::error(importFileProblemText(problem)); };
    request.onCancelled = [] { TessalyNotifications::info(QCoreApplication::translate("ImportCredentialsScreen", "Import cancelled")); };
    request.progressText = [](ImportWatch::Stage stage, std::size_t done, std::size_t total, bool rows) {
        return importProgressText(stage, done, total, rows).toStdString();
    };
    // A null exception pointer gets the generic message, so it is never handed to the function
    // that reads the exception.
    request.onError = [](std::exception_ptr error) {
        TessalyNotifications::error(error ? exceptionMessageOrGeneric(error) : genericErrorMessage());
    };
    request.onProSyncFailed = [] {
        TessalyNotifications::error(QCoreApplication::translate("ImportCredentialsScreen", "Your data were read correctly but the synchronization of your vault failed. If you close your vault or the app, these data will not be saved."));
    };
    // The success message is shown whether or not the page still exists. The page is removed only
    // while the navigator still has it mounted, since the user may have gone back in the meantime.
    request.onImported = [page](const ImportOutcome& outcome) {
        notifyImported(outcome);
        Navigator* navigator = Navigator::root();
        if (page && navigator && navigator->isMounted(page)) navigator->removePage(page);
    };
    request.confirmDeleteImportedFile = confirmDeleteImportedFile;
    auto run = storyOnImportPressed(std::move(request));
    co_await std::move(run);
}

}  // namespace

// The order of this list is the order of the cards on the page. It is built anew at each call, so
// the sentences are in the language in force at that time.
std::vector<std::pair<PasswordManager, PasswordManagerData>> getPasswordManagersMap()
{
    // Only the path of the logo is stored; PasswordManagerCard renders it at the pixel ratio of
    // the screen.
    const auto logo = [](const char* name) { return Assets::browserIcon(QString::fromLatin1(name)).path(); };
    return {
        {PasswordManager::chromeDesktop,
         {QStringLiteral("Chrome (Desktop)"), logo("chrome"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "For the computer version of Chrome, copy and paste this address into the address bar:")),
           instructionLink("chrome://password-manager/settings"),
           instructionText(QCoreApplication::translate("ImportCredentialsScreen", "Export your passwords from the parameter 'Export passwords' by clicking on the button 'Download file'."))}}},
        {PasswordManager::chromeMobile,
         {QStringLiteral("Chrome (Mobile)"), logo("chrome"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "For the mobile version of Chrome, open menu > Settings > Passwords.")), instructionMenu(Assets::moreVert)}}},
        {PasswordManager::brave,
         {QStringLiteral("Brave"), logo("brave"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "For Brave, copy and paste this address into the address bar:")), instructionLink("brave://settings/passwords"),
           instructionMenu(Assets::moreVert)}}},
        {PasswordManager::safariDesktop,
         {QStringLiteral("Safari (MacOS)"), logo("safari"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "On Safari 15+ (MacOS only), menu File > Export > Passwords."))}}},
        {PasswordManager::firefox,
         {QStringLiteral("Firefox"), logo("mozillafirefox"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "For Firefox, copy and paste this address into the address bar:")), instructionLink("about:logins"),
           instructionMenu(Assets::moreHoriz)}}},
        {PasswordManager::edge,
         {QStringLiteral("Edge"), logo("edge"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "For Edge, copy and paste this address into the address bar:")), instructionLink("edge://settings/passwords"),
           instructionMenu(Assets::moreHoriz)}}},
        {PasswordManager::opera,
         {QStringLiteral("Opera"), logo("opera"),
          {instructionText(QCoreApplication::translate("ImportCredentialsScreen", "For Opera, copy and paste this address into the address bar:")), instructionLink("opera://settings/passwords"),
           instructionMenu(Assets::moreVert)}}},
    };
}

QString importFileProblemText(ImportFileProblem)
{
    return QCoreApplication::translate("ImportCredentialsScreen", "Your CSV file needs to be UTF-8 encoded.");
}

// With 5 created, 3 accounts, 2 secure codes and 1 folder, the English text is "5 imported
// elements: 3 accounts and 2 secure codes. 1 folder created." Kinds with a zero count are left
// out, and the colon goes with them when no kind remains.
QString importedText(const ImportOutcome& outcome)
{
    QString text = countText(outcome.created, QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 imported element"),
                             QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 imported elements"));
    QStringList kinds;
    if (outcome.accounts > 0) {
        kinds << countText(outcome.accounts, QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 account"),
                           QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 accounts"));
    }
    if (outcome.secureCodes > 0) {
        kinds << countText(outcome.secureCodes, QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 secure code"),
                           QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 secure codes"));
    }
    // Both arguments go into one arg() call, which fills the markers in a single pass.
    if (!kinds.isEmpty()) text = QCoreApplication::translate("ImportCredentialsScreen", "%1: %2").arg(text, listText(kinds));
    // The full stop is added here because the first sentence may end with or without the list of
    // kinds. The folder sentence brings its own.
    text += u'.';
    if (outcome.folders > 0) {
        text += u' ' + countText(outcome.folders, QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 folder created."),
                                 QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 folders created."));
    }
    return text;
}

// Nothing, rather than an empty string, when there were no duplicates: the caller then adds no
// line for them.
std::optional<QString> duplicatesText(const ImportOutcome& outcome)
{
    if (outcome.duplicates == 0) return std::nullopt;
    return countText(outcome.duplicates,
                     QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 element of the file is already in the vault: it was not imported again."),
                     QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 elements of the file are already in the vault: they were not imported again."));
}

// Collects one sentence for dropped rows, one for web addresses beyond the limit and one for
// unread columns, each on its own line. Gives nothing when the three are absent, so that the
// question about the file carries no warning.
std::optional<QString> notImportedText(const ImportOutcome& outcome)
{
    QStringList sentences;
    if (outcome.dropped > 0) {
        sentences << countText(outcome.dropped,
                               QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 row of the file was not imported: a row needs a URL, a TOTP key, or a name with a login, a password or a note."),
                               QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 rows of the file were not imported: a row needs a URL, a TOTP key, or a name with a login, a password or a note."));
    }
    if (outcome.urlsLeftOut > 0) {
        // countText() replaces %1 with the number of addresses and leaves %2, which the arg() at
        // the end fills with the limit per element. The order matters, because arg() fills the
        // lowest marker still present.
        sentences << countText(outcome.urlsLeftOut,
                               QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 web address of the file was not imported: an element keeps its first %2."),
                               QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 web addresses of the file were not imported: an element keeps its first %2."))
                         .arg(kMaxImportUrls);
    }
    if (!outcome.unread.empty()) {
        QStringList columns;
        for (const UnreadColumn& column : outcome.unread) {
            // A header may be as long as a line: the user reads its start.
            constexpr qsizetype kShownName = 40;
            // The cut at 160 bytes spares converting a very long header. UTF-8 needs at most three
            // bytes for each QString unit, so 160 bytes still give more than the 40 shown, and a
            // character split by the cut lies past the part that is kept. A column without a name
            // is called by its position, as in "column 4".
            QString name = column.name ? QString::fromStdString(column.name->substr(0, kShownName * 4))
                                       : QCoreApplication::translate("ImportCredentialsScreen", "column %1").arg(column.position);
            // A header of 50 units becomes its first 40 and an ellipsis, so at most 41 are shown;
            // one of exactly 40 stays whole.
            if (name.size() > kShownName) name = name.left(kShownName) + QChar(0x2026);
            // The header comes from the file and may itself contain "%2". Passing both arguments
            // in one arg() call keeps such text from being taken as a marker. The result reads
            // like "Pin (3 entries)".
            columns << QStringLiteral("%1 (%2)").arg(name, countText(static_cast<long long>(column.entries), QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 entry"),
                                                       QT_TRANSLATE_NOOP("ImportCredentialsScreen", "%1 entries")));
        }
        // The count of fields only chooses the sentence's number; the list is the first argument.
        const QString sentence =
            columns.size() == 1
                ? QCoreApplication::translate("ImportCredentialsScreen", "Not imported: the field %1, which has no place in an account or a secure code. Its text is only in the file.")
                : QCoreApplication::translate("ImportCredentialsScreen", "Not imported: the fields %1, which have no place in an account or a secure code. Their text is only in the file.");
        sentences << sentence.arg(listText(columns));
    }
    if (sentences.isEmpty()) return std::nullopt;
    return sentences.join(u'\n');
}

void notifyImported(const ImportOutcome& outcome)
{
    // What was not imported can outgrow a toast: the question about the file, which follows,
    // tells it.
    TessalyNotifications::success(importedText(outcome));
}

// The outcome is taken by value, so the coroutine owns its copy for as long as it waits for the
// answer.
QCoro::Task<bool> confirmDeleteImportedFile(ImportOutcome outcome)
{
    Navigator* navigator = Navigator::root();
    // The question is attached to whatever page is on top, not to the import page, which the
    // onImported callback may have removed already. Without a navigator the context is null.
    QWidget* context = navigator ? navigator->top() : nullptr;
    // Named first: GCC destroys temporaries built inside a co_await expression twice.
    DialogLabel keep{QCoreApplication::translate("ImportCredentialsScreen", "DO NOT DELETE FILE")};
    DialogLabel remove{QCoreApplication::translate("ImportCredentialsScreen", "DELETE FILE"), DialogTone::destructive};
    // The whole result stays in front of the user while the choice is made; what only the file
    // holds is set apart as a warning, since deleting the file loses it.
    QString message = importedText(outcome);
    // The duplicates go on the line right after the result, inside the message and not in the
    // warning, because the vault already holds those elements and deleting the file does not lose
    // them.
    if (const auto duplicates = duplicatesText(outcome)) message += u'\n' + *duplicates;
    message += QStringLiteral("\n\n") + QCoreApplication::translate("ImportCredentialsScreen", "Delete imported file?");
    // The warning text is a separate last argument, empty when nothing was left out.
    auto question = showConfirmationDialog(context, std::move(keep), std::move(message), std::move(remove), std::nullopt,
                                           notImportedText(outcome));
    co_return co_await std::move(question);
}

// The rows flag matters only outside the importing stage: it chooses between a count of rows and a
// percentage.
QString importProgressText(ImportWatch::Stage stage, std::size_t done, std::size_t total, bool rows)
{
    if (stage == ImportWatch::Stage::importing) {
        return QCoreApplication::translate("ImportCredentialsScreen", "%1 / %2 rows prepared").arg(done).arg(total);
    }
    if (rows) return QCoreApplication::translate("ImportCredentialsScreen", "%1 / %2 rows read").arg(done).arg(total);
    // A total of zero gives 0 instead of a division by zero, and the cap holds the figure at 100
    // if done passes the total. The division drops the fraction: 512 of 2048 gives 25, and 999 of
    // 1000 gives 99.
    const std::size_t percent = total == 0 ? 0 : std::min<std::size_t>(100, done * 100 / total);
    // The last % has no digit after it, so arg() does not take it for a marker and it stays as the
    // percent sign.
    return QCoreApplication::translate("ImportCredentialsScreen", "Reading the file… %1 %").arg(percent);
}

// The card keeps its own copy of the callback, and an empty one is accepted: the click then does
// nothing.
PasswordManagerCard::PasswordManagerCard(const QString& logoPath, const QString& name, std::function<void()> onTap,
                                         QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    setFixedHeight(160);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* logo = new QLabel;
    // No colour is passed, unlike for the menu icon in instructionWidget().
    logo->setPixmap(SvgGenImage(logoPath).svg(64, 64, std::nullopt, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    QLabel* title = plainLabel(name, QuorvelFont::bodyMedium());
    title->setObjectName(QStringLiteral("passwordManagerName"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addStretch(1);
    // The card takes the clicks on its logo and name.
    for (QLabel* label : {logo, title}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PasswordManagerCard::sizeHint() const
{
    // Relies on the layout set in the constructor. The height is fixed at 160, so it is the width
    // of this hint that counts.
    return layout()->sizeHint();
}

// QAbstractButton draws nothing by itself, so the background and the focus ring are painted here,
// with the same radius of 8; the logo and the name are child labels that paint on top.
void PasswordManagerCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::color(palette::kLightGrey));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    if (hasFocus()) paintFocusRing(painter, QRectF(rect()), 8);
}

void PasswordManagerCard::keyPressEvent(QKeyEvent* event)
{
    // As every other tile: Enter opens it too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits the same signal as the mouse, so the callback has one path. Space is left
        // to the base class, which already handles it for buttons.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The instructions are taken by value because the card that was clicked may be gone before this
// coroutine ends.
QCoro::Task<> showExportPasswordFromAnotherManagerDialog(QWidget* context, std::vector<InstructionBlock> instructions)
{
    auto* dialog = new AlertDialog(context, true);
    dialog->setObjectName(QStringLiteral("exportInstructionsDialog"));
    dialog->setTitle(QCoreApplication::translate("ImportCredentialsScreen", "How to export my passwords?"));
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        // The space goes between blocks and not before the first one: three blocks get two gaps.
        if (i > 0) dialog->content()->addSpacing(24);
        dialog->content()->addWidget(instructionWidget(instructions[i]));
    }
    dialog->addAction(dialogButtonText(QCoreApplication::translate("ImportCredentialsScreen", "Close")),
                      [dialog] { dialog->done(0); }, QStringLiteral("closeButton"));
    auto shown = execDialog(dialog);
    co_await std::move(shown);
}

// An empty picker puts the desktop dialog back, so the stored function can be called at any time
// without a check.
void setImportFilePicker(ImportFilePicker picker)
{
    filePicker() = picker ? std::move(picker) : ImportFilePicker(pickWithDesktopDialog);
}

ImportCredentialsScreen::ImportCredentialsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("importCredentialsPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(QCoreApplication::translate("ImportCredentialsScreen", "Import my credentials"), [] {
        if (Navigator* navigator = Navigator::root()) navigator->maybePop();
    }));
    auto* scroll = plainScrollArea(new QScrollArea);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(paragraph(QCoreApplication::translate("ImportCredentialsScreen", "Tessaly can import CSV, or XLSX files generated by most password managers as well as XML files exported by KeePass.")));
    // The handlers below test this pointer before using the page. They drop the task they start: a
    // QCoro task begins at the call and runs on without its handle.
    QPointer<ImportCredentialsScreen> self(this);
    auto* choose = new ElevatedButton([self] {
        if (self) self->onImportPressed();
    }, QCoreApplication::translate("ImportCredentialsScreen", "Choose an XLSX, CSV, JSON file (or XML for KeePass)"));
    choose->setObjectName(QStringLiteral("chooseImportFileButton"));
    choose->setWrapsText(true);
    choose->setAccessibleName(choose->text());
    column->addWidget(choose, 0, Qt::AlignHCenter);
    column->addWidget(divider());
    column->addWidget(heading(QCoreApplication::translate("ImportCredentialsScreen", "How to export my credentials in CSV format?")));
    column->addWidget(paragraph(QCoreApplication::translate("ImportCredentialsScreen", "Here are the procedures for exporting your identifiers for a few standard browsers.")));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int position = 0;
    // The list is a temporary that lives until the loop ends, so whatever a card needs later has
    // to be copied out of it.
    for (auto& [manager, data] : getPasswordManagersMap()) {
        // A copy for the click handler of this card, which runs long after the list is gone.
        auto instructions = data.instructions;
        auto* card = new PasswordManagerCard(data.logoPath, data.name, [self, instructions] {
            if (self) showExportPasswordFromAnotherManagerDialog(self, instructions);
        });
        // The name follows the value of the enumerator and not the place in the grid, so
        // reordering the cards leaves it unchanged.
        card->setObjectName(QStringLiteral("passwordManagerCard_%1").arg(static_cast<int>(manager)));
        // Two cards to a row, filled from left to right: position 5 lands in row 2, column 1, and
        // the seventh card, position 6, stands alone in row 3.
        grid->addWidget(card, position / 2, position % 2);
        ++position;
    }
    column->addLayout(grid);
    column->addWidget(divider());
    column->addWidget(heading(QCoreApplication::translate("ImportCredentialsScreen", "The import does not work?")));
    column->addWidget(paragraph(QCoreApplication::translate("ImportCredentialsScreen", "If the import does not work, manually modify your CSV/XLSX file using the following column names (in any order):")));
    // The names of the columns are plain literals, outside translation, because they must match
    // the header of the file in every language.
    column->addWidget(columnLine(QStringLiteral("username"), {}));
    column->addWidget(columnLine(QStringLiteral("password"), {}));
    column->addWidget(columnLine(optionalColumn("name"), {}));
    column->addWidget(columnLine(QStringLiteral("urls"), QCoreApplication::translate("ImportCredentialsScreen", "List of urls separated by ' - ' (space dash space) or a comma")));
    column->addWidget(columnLine(optionalColumn("note"), {}));
    column->addWidget(columnLine(optionalColumn("folder"), QCoreApplication::translate("ImportCredentialsScreen", "For instance ADMINISTRATIVE/sub-folder/sub-sub-folder")));
    column->addWidget(columnLine(optionalColumn("totp"), QCoreApplication::translate("ImportCredentialsScreen", "otpauth://totp/... URL")));
    column->addWidget(paragraph(QCoreApplication::translate("ImportCredentialsScreen", "Beware, if you use Excel to modify your file, import your data using the XLSX format because Excel by default does not produce valid CSV files.")));
    column->addWidget(paragraph(QCoreApplication::translate("ImportCredentialsScreen", "KeePass: in order to recover your vault's tree structure, use only the XML format.")));
    column->addSpacing(128);
    // Takes up the spare height of a tall window, so the content stays at the top instead of
    // spreading out.
    column->addStretch(1);
    // The scroll area takes ownership of the body, which is handed over once its layout is filled.
    scroll->setWidget(body);
    capContentWidth(scroll, 48);
    outer->addWidget(scroll, 1);
}

// Not a coroutine itself: it turns the page into a guarded pointer and passes on the task, so the
// import does not depend on this object staying alive.
QCoro::Task<> ImportCredentialsScreen::onImportPressed()
{
    return runImport(this);
}

void openImportCredentialsScreen()
{
    // The page is created only when there is a navigator to receive it; otherwise the call does
    // nothing.
    if (Navigator* navigator = Navigator::root()) navigator->push(new ImportCredentialsScreen);
}

}  // namespace tessaly
