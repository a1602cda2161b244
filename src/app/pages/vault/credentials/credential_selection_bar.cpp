/*
 * Shows the state of the shared selection and acts on it. The bar keeps no selection of its own:
 * clicks change SelectedCredentials or start the move and deletion stories, and the notifier then
 * brings the new state back through rebuild. Layout and connections are made once in the
 * constructor, while texts and enabled states are set again on each rebuild.
 */
#include "app/pages/vault/credentials/credential_selection_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/pages/vault/credentials/credential_actions.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {
namespace {

QToolButton* barButton(const char* name, MaterialGlyph glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(materialButtonIcon(glyph, 24, palette::color(palette::kIconGrey)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Every credential of the filtered tree the user may select, folded folders included.
std::vector<SelectedCredentials::Element> selectableCredentials()
{
    // Without a tree nothing is selectable, and the empty result goes to selectAll as it is.
    const SharedFolderTree tree = filteredCredentials().value();
    if (!tree) return {};
    // The test is the one that gives rows their check box, so select all takes no credential whose
    // row refuses selection. No subscriber is passed: the rights are read for this one click.
    return tree->allElementsWhere([](const CredentialElementState& element) {
        return canSelectCredential(element, accessLevelOf(element.id()));
    });
}

}  // namespace

CredentialSelectionAppBar::CredentialSelectionAppBar(QWidget* parent)
    : QWidget(parent),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_title(new QLabel(this)),
      m_close(barButton("exitSelectionButton", MaterialGlyph::close, this)),
      m_unselectAll(barButton("unselectAllButton", MaterialGlyph::playlistRemove, this)),
      m_selectAll(barButton("selectAllButton", MaterialGlyph::checklist, this)),
      m_move(barButton("moveSelectedButton", MaterialGlyph::driveFileMove, this)),
      m_delete(barButton("deleteSelectedButton", MaterialGlyph::delete_, this))
{
    setObjectName(QStringLiteral("credentialSelectionAppBar"));
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    // The id selector below keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#credentialSelectionAppBar { background: white; border-bottom: 1px solid %1; }")
                      .arg(palette::css(palette::kFaintNavy)));
    setMinimumHeight(56);
    m_title->setObjectName(QStringLiteral("selectionTitle"));
    m_title->setFont(QuorvelFont::elementTitle().font);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_close);
    row->addSpacing(8);
    // The title takes all the spare width, which pushes the action buttons to the right edge.
    row->addWidget(m_title, 1);
    row->addWidget(m_unselectAll);
    row->addWidget(m_selectAll);
    row->addSpacing(32);
    row->addWidget(m_move);
    row->addWidget(m_delete);
    // The bar is the context object of these connections, so they end when it is destroyed.
    connect(m_close, &QToolButton::clicked, this, [] { SelectedCredentials::reset(); });
    connect(m_unselectAll, &QToolButton::clicked, this, [] { SelectedCredentials::unselectAll(); });
    // The tree is read at the click, so the search and filter in force at that moment decide what
    // is selected.
    connect(m_selectAll, &QToolButton::clicked, this, [] { SelectedCredentials::selectAll(selectableCredentials()); });
    connect(m_move, &QToolButton::clicked, this, [this] { moveSelectedCredentials(this); });
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteSelectedCredentials(this); });
    rebuild();
}

void CredentialSelectionAppBar::rebuild()
{
    // Each run drops the earlier subscriptions and listens again, so the next change of the
    // selection leads back here.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(SelectedCredentials::notifier());
    const long long count = SelectedCredentials::nbSelected(SelectedCredentials::notifier().value());
    m_title->setText(CredentialList::tr("%1 selected").arg(count));
    // These two need something selected. With a count of 0 the title reads "0 selected" and both
    // are disabled.
    m_unselectAll->setEnabled(count >= 1);
    m_move->setEnabled(count != 0);
    // The texts are translated here and not in the constructor, so that a later run picks up a new
    // language.
    const std::pair<QToolButton*, QString> tips[] = {
        {m_close, CredentialList::tr("Exit selection mode")},    {m_unselectAll, CredentialList::tr("Unselect all")},
        {m_selectAll, CredentialList::tr("Select all")},         {m_move, CredentialList::tr("Move to folder")},
        {m_delete, CredentialList::tr("Delete selected items")},
    };
    for (const auto& [button, tip] : tips) {
        button->setToolTip(tip);
        // The buttons carry only an icon, so a screen reader needs the tip as their name.
        button->setAccessibleName(tip);
    }
}

void CredentialSelectionAppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The selection does not change with the language, so its notifier would not refresh the
    // texts.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace tessaly
