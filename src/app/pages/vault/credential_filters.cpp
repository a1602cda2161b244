/*
 * Shows the credential filter as a column of check boxes and writes each click straight back to
 * the shared state. A static table ties every box to one flag of the filter and to the matching
 * field of a change, so the constructor and rebuild can both work through it in a loop. Data runs
 * in a circle: a click changes the state, the state wakes the subscriber, and rebuild sets the
 * boxes, counts and Reset button from it. Static texts are filled in by retranslate, by position.
 * The dialog function wraps the widget and adds Reset and OK.
 */
#include "app/pages/vault/credential_filters.h"

#include <array>

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/strength/detailed_strength.h"
#include "state/credentials/element_lookups.h"
#include "state/credentials/search_state.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

// One box: its flag in the filter and in a change, and what stands above it.
struct FilterBox {
    // Serves as the Qt object name of the box and is not shown to the user.
    const char* objectName;
    // A pointer to member, applied with .* to the flags of whichever filter is current; the entry
    // itself holds no state.
    bool CredentialFilter::Flags::*flag;
    // Points at an optional field, so a change can carry this flag alone and leave the others
    // empty.
    std::optional<bool> CredentialFilterChanges::*change;
    // A divider and this heading come first (index into the headings, or -1).
    int heading;
};

// The order is the order on screen, and rebuild pairs entry i with box i and with labels[i]. An
// entry added, removed or moved here needs the same edit in that list of labels; a heading must
// also be an index into the constructor's headings.
constexpr std::array<FilterBox, 13> kBoxes{{
    {"filterHideRootElements", &CredentialFilter::Flags::hideRootElements, &CredentialFilterChanges::hideRootElements, -1},
    {"filterShowUnsharedItems", &CredentialFilter::Flags::showUnsharedItems, &CredentialFilterChanges::showUnsharedItems, 0},
    {"filterShowSharedItems", &CredentialFilter::Flags::showSharedItems, &CredentialFilterChanges::showSharedItems, -1},
    {"filterShowInternetAccounts", &CredentialFilter::Flags::showInternetAccounts, &CredentialFilterChanges::showInternetAccounts, 1},
    {"filterShowAccountsWithTotp", &CredentialFilter::Flags::showAccountsWithTotp, &CredentialFilterChanges::showAccountsWithTotp, -1},
    {"filterShowWeakPasswords", &CredentialFilter::Flags::showWeakPasswords, &CredentialFilterChanges::showWeakPasswords, -1},
    {"filterShowVeryWeakPasswords", &CredentialFilter::Flags::showVeryWeakPasswords, &CredentialFilterChanges::showVeryWeakPasswords, -1},
    {"filterShowSecureCodes", &CredentialFilter::Flags::showSecureCodes, &CredentialFilterChanges::showSecureCodes, -1},
    {"filterSearchInLogins", &CredentialFilter::Flags::searchInLogins, &CredentialFilterChanges::searchInLogins, 2},
    {"filterSearchInNotes", &CredentialFilter::Flags::searchInNotes, &CredentialFilterChanges::searchInNotes, -1},
    {"filterSearchInFolderNames", &CredentialFilter::Flags::searchInFolderNames, &CredentialFilterChanges::searchInFolderNames, -1},
    {"filterSearchInCredentialNames", &CredentialFilter::Flags::searchInCredentialNames, &CredentialFilterChanges::searchInCredentialNames, -1},
    {"filterSearchInUrlOrigins", &CredentialFilter::Flags::searchInUrlOrigins, &CredentialFilterChanges::searchInUrlOrigins, -1},
}};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kFaintNavy)));
    return line;
}

}  // namespace

CredentialFilters::CredentialFilters(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("credentialFilters"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Creates an empty label and records it in m_texts. The order of calls fixes its text:
    // retranslate gives the n-th label the n-th string, so a new label needs a string at the same
    // position.
    auto text = [this, column](const TextStyle& style, const char* name) {
        QLabel* label = plainLabel({}, style, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        column->addWidget(label);
        m_texts.push_back(label);
        return label;
    };
    text(QuorvelFont::elementTitle(), "filtersTitle");
    const char* headings[] = {"filtersHeadingSharing", "filtersHeadingType", "filtersHeadingFields"};
    for (const FilterBox& entry : kBoxes) {
        // With heading 2, filterSearchInLogins first gets a divider and "filtersHeadingFields";
        // that label is the fourth created, after the title and two headings, and so takes
        // texts[3].
        if (entry.heading >= 0) {
            column->addWidget(divider(this));
            text(QuorvelFont::bodyExtraBold(), headings[entry.heading]);
        }
        auto* box = new TidyCheckBox(this);
        box->setObjectName(QString::fromLatin1(entry.objectName));
        // Reacts to clicked, which only the user's action causes, so the setChecked calls in
        // rebuild do not write the state back. The member pointer is copied into the lambda.
        connect(box, &QCheckBox::clicked, this, [change = entry.change](bool value) {
            CredentialFilterChanges changes;
            changes.*change = value;
            setFilter(changes);
        });
        column->addWidget(box);
        m_boxes.push_back(box);
    }
    column->addWidget(divider(this));
    text(QuorvelFont::bodyExtraBold(), "filtersHeadingTree");
    text(QuorvelFont::bodyNormal(), "filtersTreeHelp");
    column->addWidget(divider(this));
    // m_keep has no value before this line, and both retranslate and rebuild use it, so their
    // first calls stand at the end of the constructor.
    m_keep = new QCheckBox(this);
    m_keep->setObjectName(QStringLiteral("filtersKeepBox"));
    m_keep->setFont(QuorvelFont::bodyExtraBold().font);
    connect(m_keep, &QCheckBox::clicked, this, [](bool keep) { setPersistCredentialFiltersOnDevice(keep); });
    column->addWidget(m_keep);
    text(QuorvelFont::hintRegular(), "filtersKeepExplanation");
    retranslate();
    rebuild();
}

void CredentialFilters::setResetButton(QPushButton* reset)
{
    // Kept as a plain pointer that this widget does not own. The rebuild that follows gives the
    // button its right visibility at once, without waiting for a change of filter.
    m_reset = reset;
    rebuild();
}

void CredentialFilters::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The box labels carry counts and are therefore set in rebuild, not in retranslate, so a
        // new language needs both.
        rebuild();
    }
}

void CredentialFilters::retranslate()
{
    const QString texts[] = {
        tr("Advanced search & filters"),
        tr("Only show items which are"),
        tr("Only show items of type"),
        tr("Search fields"),
        tr("Search by tree structure"),
        tr("Use / in the search to search a certain tree structure.\nFor example, ‘/folder/subfolder/facebook’ searches for accounts or folders matching ‘facebook’ that are direct children of a folder matching ‘subfolder’, itself a direct child of a folder matching ‘folder’ at the root."),
        tr("When this option is enabled, the filters you apply to your searches will be automatically saved for your next sign-ins to Tessaly. You can modify or reset them at any time."),
    };
    // Stops at the shorter of the two lists, so a mismatch leaves a label unchanged and never
    // reads past the end.
    for (std::size_t i = 0; i < m_texts.size() && i < std::size(texts); ++i) m_texts[i]->setText(texts[i]);
    m_keep->setText(tr("Keep my search filters"));
}

void CredentialFilters::rebuild()
{
    // Drops the registrations of the previous pass before making them again, as this method runs
    // anew after each change.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    subscriber.listen(credentialFilterState());
    subscriber.listen(persistCredentialFiltersOnDeviceState());
    // Takes the subscriber too, so that the number shown follows the accounts and not only the
    // filter.
    const std::int64_t weak = useAccountCount(AggStrength::orange, subscriber);
    const std::int64_t veryWeak = useAccountCount(AggStrength::red, subscriber);
    const CredentialFilter& filter = credentialFilterState().value();
    // One label per entry of kBoxes, in the same order: with weak at 3, labels[5] ends in "(3)"
    // and goes to filterShowWeakPasswords.
    const QString labels[] = {
        tr("Hide items located in the root folder"),
        tr("not shared"),
        tr("shared"),
        tr("internet account"),
        tr("... with a registered TOTP"),
        tr("... having a weak password (%1)").arg(weak),
        tr("... having a very weak password  (%1)").arg(veryWeak),
        tr("secret code"),
        tr("Pseudo/email"),
        tr("Note"),
        tr("Folder title"),
        tr("Credential title"),
        tr("Url's domain name"),
    };
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        // setChecked would emit toggled; the blocker keeps this update from the state silent and
        // lasts for one turn of the loop.
        const QSignalBlocker quiet(m_boxes[i]);
        m_boxes[i]->setText(labels[i]);
        m_boxes[i]->setChecked(filter.flags().*(kBoxes[i].flag));
    }
    const QSignalBlocker quiet(m_keep);
    m_keep->setChecked(persistCredentialFiltersOnDeviceState().value());
    // The button is null until setResetButton is called, and stays so when the widget is used
    // without one.
    if (m_reset) m_reset->setVisible(filter.hasFilters());
}

QCoro::Task<> showCredentialFilterBottomSheet(QWidget* context)
{
    auto* dialog = new AlertDialog(context, true);
    dialog->setObjectName(QStringLiteral("credentialFiltersDialog"));
    auto* filters = new CredentialFilters;
    dialog->content()->addWidget(filters);
    // A hint only: it does nothing.
    auto* hint = new QWidget;
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 0, 16, 0);
    const QPixmap arrow = materialIcon(MaterialGlyph::arrowDownward, 16, palette::color(palette::kMutedSlate), dialog->devicePixelRatioF());
    auto* left = new QLabel(hint);
    left->setPixmap(arrow);
    auto* text = plainLabel(CredentialFilters::tr("Scroll down"), QuorvelFont::hintRegular(), hint);
    text->setObjectName(QStringLiteral("filtersScrollHint"));
    auto* right = new QLabel(hint);
    right->setPixmap(arrow);
    hintRow->addWidget(left);
    hintRow->addWidget(text);
    hintRow->addWidget(right);
    dialog->addActionWidget(hint);
    // Clears the shared filter without calling done; the boxes then follow through rebuild, which
    // also hides this button once no filter is left.
    QPushButton* reset = dialog->addAction(CredentialFilters::tr("Reset"), [] { resetFilter(); }, QStringLiteral("filtersResetButton"));
    reset->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kWarningOrange)));
    filters->setResetButton(reset);
    dialog->addAction(QStringLiteral("OK"), [dialog] { dialog->done(1); }, QStringLiteral("filtersOkButton"));
    // The boxes scroll under the hint, Reset and OK, which stay in sight.
    dialog->pinActions();
    // The result is not needed, since each click has already been applied; closing the dialog
    // undoes nothing.
    co_await execDialog(dialog);
}

}  // namespace tessaly
