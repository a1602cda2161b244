/*
 * Lets the user search for people by e-mail, collect several of them and give them access to a
 * shared vault. Typing goes through a debounce timer into the search text, and rebuild() then
 * recreates all rows from three inputs: the candidate result for that text, the current selection
 * and the existing recipients. A tap on a row toggles the selection and rebuilds again. Submitting
 * starts a coroutine that asks for confirmation, runs the addition story, reloads the candidates
 * and pops the page with true, which is the result the opening function awaits.
 */
#include "app/pages/pro_recipients/recipient_addition_screen.h"

#include <algorithm>
#include <any>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "state/sharing/shared_vault_recipients.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/shared/pro_shared_vault_recipient_stories.h"

namespace tessaly {
namespace {

// Quiet time after the last edit before a search: edits at 0, 100 and 150 ms lead to one rebuild
// at about 350 ms.
constexpr int kDebounceMs = 200;

QFrame* thinDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The line is the 1px high background; the border is removed so that no frame is drawn over
    // it.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(palette::css(palette::kFaintNavy)));
    return line;
}

QPushButton* addressRow(const QString& objectName, const QString& email, const QString& style)
{
    auto* row = new QPushButton(email);
    row->setObjectName(objectName);
    row->setAccessibleName(email);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(48);
    // The caller's style comes after the base rules and can therefore override them. Focus takes
    // 2px off the side padding, 16px to 14px, as room for the ring.
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none; %1 }"
                                      "QPushButton:focus { %2 padding: 0 14px; }")
                           .arg(style, focusRing()));
    return row;
}

QLabel* wrappedLine(const QString& text, const TextStyle& style, const QString& objectName)
{
    QLabel* label = plainLabel(text, style);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setContentsMargins(16, 12, 16, 12);
    return label;
}

QString accessProposal(const QString& name, const std::vector<std::string>& emails)
{
    // Puts one address on each line, set off from the sentence by blank lines. Both values go into
    // a single arg() call, so a place marker that happens to occur in an address or a vault name
    // is not replaced in turn.
    QStringList lines;
    for (const std::string& email : emails) lines << QString::fromStdString(email);
    return QCoreApplication::translate("tessaly::ProSharedVaultRecipientAdditionScreen", "You are about to give %1 access to %2. Proceed?")
        .arg(QStringLiteral(":\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n"), name);
}

// Takes everything by value, because the coroutine outlives the click that started it. The
// addresses the user confirms are thus the ones sent, even if the page's selection changes or the
// page goes away in the meantime.
QCoro::Task<> submitAddition(QPointer<ProSharedVaultRecipientAdditionScreen> page, QString name,
                             std::int64_t sharedVaultId, std::vector<std::string> selection,
                             std::function<void()> refresh)
{
    DialogLabel cancel{QCoreApplication::translate("tessaly::ProSharedVaultRecipientAdditionScreen", "Cancel").toUpper()};
    DialogLabel proceed{QCoreApplication::translate("tessaly::ProSharedVaultRecipientAdditionScreen", "Proceed").toUpper()};
    QCoro::Task<bool> asking = showConfirmationDialog(page, std::move(cancel), accessProposal(name, selection),
                                                      std::move(proceed), QCoreApplication::translate("tessaly::ProSharedVaultRecipientAdditionScreen", "Warning"));
    // The page can be destroyed while the question is open, so a yes counts only if the page still
    // exists.
    if (!co_await std::move(asking) || !page) co_return;

    ProSharedVaultAddRecipientsRequest request;
    request.sharedVaultId = sharedVaultId;
    request.emailAddresses = {selection.begin(), selection.end()};
    request.onRecipientAdded = [](const std::string& email) {
        TessalyNotifications::success(QCoreApplication::translate("tessaly::ProSharedVaultRecipientAdditionScreen", "Access granted to %1").arg(QString::fromStdString(email)));
    };
    // Reports one address that could not be added, naming the address and the vault; the
    // exception's own text is not shown.
    request.onRecipientError = [name](const std::string& email, const TessalyException&) {
        TessalyNotifications::error(
            QCoreApplication::translate("tessaly::ProSharedVaultRecipientAdditionScreen", "Cannot give access to %1 : %2").arg(QString::fromStdString(email), name));
    };
    request.onError = [] { TessalyNotifications::error(genericErrorMessage()); };
    // Runs only while the page is still mounted. The candidates are reloaded first, and the pop
    // waits for the next turn of the event loop. By then another page may be on top or this one
    // gone, so both are checked again to avoid popping the wrong page.
    request.onDone = [page, refresh] {
        Navigator* navigator = Navigator::root();
        if (!page || !navigator || !navigator->isMounted(page)) return;
        if (refresh) refresh();
        QTimer::singleShot(0, navigator, [page, navigator] {
            if (page && navigator->top() == page) navigator->pop(std::any(true));
        });
    };
    co_await storyProSharedVaultAddRecipients(std::move(request));
}

}  // namespace

ProSharedVaultRecipientAdditionScreen::ProSharedVaultRecipientAdditionScreen(QString sharedVaultName,
                                                                             std::int64_t sharedVaultId,
                                                                             std::vector<std::string> recipientEmails,
                                                                             QWidget* parent)
    : QWidget(parent),
      m_name(std::move(sharedVaultName)),
      m_sharedVaultId(sharedVaultId),
      m_recipientEmails(std::move(recipientEmails)),
      m_candidates(std::make_unique<ProSharedVaultRecipientCandidateList>()),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("proSharedVaultRecipientAdditionPage"));
    setAutoFillBackground(true);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    // The pending text becomes the search text only here, so rebuilds with another cause, such as
    // a tap on a row, keep using the last settled search.
    connect(m_debounce, &QTimer::timeout, this, [this] {
        m_searchText = m_pendingText.toStdString();
        rebuild();
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TextInputOptions options;
    options.hint = tr("Type an email");
    options.keyboardType = Qt::ImhEmailCharactersOnly;
    m_search = new FreezeSafeTextField(options);
    m_search->setObjectName(QStringLiteral("recipientSearchField"));
    m_search->setFrame(false);
    m_search->setAccessibleName(tr("Type an email"));
    // textEdited fires for the user's edits but not for changes made in code, so clearing the
    // field from code does not start the debounce timer.
    connect(m_search, &QLineEdit::textEdited, this, &ProSharedVaultRecipientAdditionScreen::onChanged);
    m_clear = pageIconButton("clearSearchButton", tr("Clear search"),
                             materialButtonIcon(MaterialGlyph::backspace, 24, palette::color(palette::kIconGrey)),
                             [this] { clearSearch(); });
    auto* bar = new PageAppBar(QString(), [this] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->maybePop();
    }, {m_search, m_clear});
    // The search field stands where the title is.
    if (auto* title = bar->findChild<QWidget*>(QStringLiteral("pageTitle"))) title->hide();
    // The cast relies on the app bar laying out its children in a QHBoxLayout. The stretch gives
    // the search field the width left over by the buttons.
    static_cast<QHBoxLayout*>(bar->layout())->setStretchFactor(m_search, 1);
    outer->addWidget(bar);

    auto* content = new QWidget;
    m_rows = new QVBoxLayout(content);
    // The large bottom margin lets the last rows scroll up from behind the add button, which
    // floats over the corner.
    m_rows->setContentsMargins(0, 0, 0, 128);
    m_rows->setSpacing(0);
    QScrollArea* scroll = verticalScrollArea(content);
    capContentWidth(scroll);
    outer->addWidget(scroll, 1);

    // Parented to the page and kept out of the layouts; placeAddButton() positions it.
    m_add = new FilledPurpleButton([this] { onSubmit(); }, QString(), this);
    m_add->setObjectName(QStringLiteral("addRecipientsButton"));
    m_add->setIcon(materialButtonIcon(MaterialGlyph::chevronRight, 24, palette::color(palette::kWhite)));
    // Right-to-left direction puts the chevron after the text.
    m_add->setLayoutDirection(Qt::RightToLeft);
    // Has to come last, since it uses the rows, the clear button and the add button created above.
    rebuild();
}

// Defined here because destroying the unique_ptr needs ProSharedVaultRecipientCandidateList as a
// complete type.
ProSharedVaultRecipientAdditionScreen::~ProSharedVaultRecipientAdditionScreen() = default;

void ProSharedVaultRecipientAdditionScreen::onChanged(const QString& text)
{
    m_pendingText = text;
    // Starting a running timer restarts it, so only the latest text is searched.
    m_debounce->start();
}

void ProSharedVaultRecipientAdditionScreen::clearSearch()
{
    // Stops a pending search first; otherwise the timer would bring the old text back after the
    // clear. The search text is reset by hand because clear() does not emit textEdited.
    m_debounce->stop();
    m_search->clear();
    m_searchText.clear();
    rebuild();
}

// Toggles an address: a selected one is removed, another is appended, so the selection holds no
// duplicates and keeps the order of the taps. The reference points to the copy held by the clicked
// row's connection, which survives rebuild() because rows are deleted later.
void ProSharedVaultRecipientAdditionScreen::onSelectEmail(const std::string& email)
{
    const auto found = std::find(m_selection.begin(), m_selection.end(), email);
    if (found != m_selection.end()) {
        m_selection.erase(found);
    } else {
        m_selection.push_back(email);
        m_search->clear();
    }
    rebuild();
}

void ProSharedVaultRecipientAdditionScreen::onSubmit()
{
    if (m_selection.empty()) return;
    // The selection and the latest reload function are copied into the coroutine, and its task is
    // not awaited here.
    submitAddition(QPointer(this), m_name, m_sharedVaultId, m_selection, m_refresh);
}

void ProSharedVaultRecipientAdditionScreen::addRow(QWidget* row)
{
    // Dividers go only between rows: three rows give five layout items, with no line before the
    // first or after the last.
    if (m_rows->count() > 0) m_rows->addWidget(thinDivider());
    m_rows->addWidget(row);
}

// Recreates the whole column from the current state. It runs after each settled search or tap and
// whenever the subscriber reports a change, so it must not rely on widgets from the previous pass.
void ProSharedVaultRecipientAdditionScreen::rebuild()
{
    // Drops what the previous pass subscribed to; use() below receives the subscriber again for
    // the current search text.
    m_subscriber->clear();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the rebuild may run from a click of one of these rows.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over ownership of the item, so it is deleted here. The trailing stretch
        // is an item without a widget.
        delete item;
    }
    m_clear->setVisible(!m_searchText.empty());

    addRow(wrappedLine(tr("You can only add people that have created a Tessaly PRO vault in the same bank as yours."),
                       QuorvelFont::bodyNormal(), QStringLiteral("recipientAdditionNotice")));
    // The result is loading, failed or a list. Each kind carries its own reload function, which
    // m_refresh keeps for a later submit.
    const RecipientCandidateListResult result = m_candidates->use(m_sharedVaultId, m_searchText, *m_subscriber);
    if (const auto* loading = std::get_if<RecipientCandidateListLoading>(&result)) {
        m_refresh = loading->reload;
        auto* spinner = new Loader(palette::color(palette::kSecondaryLavender));
        spinner->setObjectName(QStringLiteral("candidateSpinner"));
        addRow(spinner);
    } else if (const auto* failed = std::get_if<RecipientCandidateListError>(&result)) {
        m_refresh = failed->reload;
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(wrappedLine(genericErrorMessage(), QuorvelFont::bodyNormal(), QStringLiteral("candidateError")),
                          0, Qt::AlignHCenter);
        auto* retry = new OutlinedButton(failed->reload, tr("Retry"));
        retry->setObjectName(QStringLiteral("candidateRetryButton"));
        column->addWidget(retry, 0, Qt::AlignHCenter);
        addRow(box);
    } else {
        const auto& list = std::get<RecipientCandidateList>(result);
        m_refresh = list.reload;
        if (list.candidates.empty()) {
            const QString text = m_searchText.size() >= 3 ? tr("No result.") : tr("Please type more than 3 characters");
            addRow(wrappedLine(text, QuorvelFont::bodyItalic(), QStringLiteral("candidateEmptyText")));
        }
        for (const std::string& email : list.candidates) {
            // A selected address is listed further down with a check mark, so it is skipped here
            // to avoid showing it twice.
            if (std::find(m_selection.begin(), m_selection.end(), email) != m_selection.end()) continue;
            const bool isRecipient =
                std::find(m_recipientEmails.begin(), m_recipientEmails.end(), email) != m_recipientEmails.end();
            const QString colour = palette::css(isRecipient ? palette::kDisabledGrey : palette::kNearBlack);
            QPushButton* row = addressRow(QStringLiteral("candidateRow"), QString::fromStdString(email),
                                          QStringLiteral("color: %1;").arg(colour));
            // People who already have access stay visible but greyed out, and a disabled row emits
            // no click, so they cannot enter the selection.
            row->setEnabled(!isRecipient);
            // The address is captured by value because the candidate list is local to this pass.
            connect(row, &QPushButton::clicked, this, [this, email] { onSelectEmail(email); });
            addRow(row);
        }
    }
    // Drawn after all three kinds of result, so the selection stays visible and can be undone
    // while a search is loading, has failed or finds nobody.
    for (const std::string& email : m_selection) {
        QPushButton* row = addressRow(QStringLiteral("selectedRow"), QString::fromStdString(email),
                                      QStringLiteral("background: %1;").arg(palette::css(palette::kBubble)));
        row->setIcon(materialButtonIcon(MaterialGlyph::check, 24, palette::color(palette::kPrimaryPurple)));
        connect(row, &QPushButton::clicked, this, [this, email] { onSelectEmail(email); });
        addRow(row);
    }
    m_rows->addStretch(1);

    const int count = static_cast<int>(m_selection.size());
    // One selected address reads "Add 1 user", three read "Add 3 users"; with none the button is
    // hidden.
    m_add->setText(tr("Add %1").arg(count == 1 ? tr("1 user") : tr("%1 users").arg(count)));
    m_add->setVisible(count > 0);
    // The button's width follows its text, so it is placed again after each change of the count.
    placeAddButton();
}

void ProSharedVaultRecipientAdditionScreen::placeAddButton()
{
    m_add->adjustSize();
    // Keeps 16px to the right and bottom edges: on a 400 by 800 page, a 120 by 48 button goes to
    // (264, 736). The size must be adjusted first, as the position is derived from it.
    m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
    m_add->raise();
}

void ProSharedVaultRecipientAdditionScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the add button, so each resize has to move it back to its corner.
    placeAddButton();
}

void ProSharedVaultRecipientAdditionScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The row texts are translated when the rows are built, so a language change needs a rebuild.
    // The check skips it while there is no column to fill.
    if (event->type() == QEvent::LanguageChange && m_rows) rebuild();
}

QCoro::Task<bool> openProSharedVaultRecipientAdditionScreen(QString sharedVaultName, std::int64_t sharedVaultId,
                                                            std::vector<std::string> recipientEmails)
{
    Navigator* navigator = Navigator::root();
    if (!navigator) co_return false;
    auto* page = new ProSharedVaultRecipientAdditionScreen(std::move(sharedVaultName), sharedVaultId,
                                                           std::move(recipientEmails));
    const std::optional<bool> added = co_await navigator->pushForResult<bool>(page);
    // Leaving the page without a result counts as nothing added. Only the pop at the end of a
    // submit supplies true.
    co_return added.value_or(false);
}

}  // namespace tessaly
