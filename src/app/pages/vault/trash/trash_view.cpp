/*
 * Shows the trash: the list of deleted credentials, a search footer below it, and two buttons that
 * float over the list. The list area signals each rebuild, and the view then shows or hides the
 * button that empties the trash and puts both buttons back in their corners. A click on that
 * button starts a story, which gets the confirmation dialog and the toasts as callbacks.
 */
#include "app/pages/vault/trash/trash_view.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/pages/vault/credential_search_footer.h"
#include "app/pages/vault/credentials/credential_actions.h"
#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folder_trees.h"
#include "stories/trash/trash_stories.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "ui/widgets/layout/content_width.h"

namespace tessaly {
namespace {

QCoro::Task<bool> askEmptyTrash(QPointer<QWidget> context)
{
    // If the button is gone by now, the dialog opens without a parent window; the question is
    // still asked.
    auto asking = showDeletionConfirmationDialog(
        context ? context->window() : nullptr,
        CredentialList::tr("Permanently delete all items in the trash?\nThis action cannot be undone."));
    co_return co_await std::move(asking);
}

// Not a coroutine itself: it fills the request and returns the story's own task. The callbacks
// hold only the guarded pointer, so they stay usable after the button is destroyed.
QCoro::Task<> emptyTrash(QPointer<QWidget> context)
{
    EmptyTrashRequest request;
    request.requestConfirmation = [context] { return askEmptyTrash(context); };
    request.onSuccess = [] { TessalyNotifications::success(CredentialList::tr("The trash has been emptied")); };
    request.onError = [] { TessalyNotifications::error(CredentialList::tr("Failed to empty the trash")); };
    return storyEmptyTrash(std::move(request));
}

}  // namespace

EmptyTrashButton::EmptyTrashButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("emptyTrashButton"));
    retranslate();
    setIcon(QIcon(materialIcon(MaterialGlyph::close, 20, QColor(Qt::white))));
    QFont font = QuorvelFont::bodySemiBold().font;
    font.setPixelSize(16);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    // With the focus, the padding shrinks by 2 pixels on each side, from 8 and 16 to 6 and 14, to
    // make room for the ring. The two paddings have to be changed together. The text from
    // focusRing stands before another declaration, so it must be complete in itself.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                 "padding: 8px 16px; }"
                                 "QPushButton:focus { %2 padding: 6px 14px; }")
                      .arg(palette::css(palette::kErrorRed), focusRing(palette::kPrimaryPurple)));
    // The returned task is not kept. QCoro starts it at once, and its outcome reaches the user
    // through the toasts.
    connect(this, &QPushButton::clicked, this, [this] { emptyTrash(QPointer<QWidget>(this)); });
}

void EmptyTrashButton::retranslate()
{
    setText(CredentialList::tr("Empty trash"));
}

void EmptyTrashButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

TrashView::TrashView(QWidget* parent)
    : QWidget(parent),
      m_area(new CredentialListArea(
          true, [] { return CredentialList::tr("Trash is empty"); }, QStringLiteral("trashEmptyText"),
          Qt::AlignTop | Qt::AlignHCenter, this)),
      m_fold(new BulkFoldingStateButton(true, this)),
      m_empty(new EmptyTrashButton(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The top margin of 50 keeps the first rows clear of the two floating buttons.
    m_area->column()->setContentsMargins(8, 50, 8, 0);
    column->addWidget(m_area, 1);
    // One footer for the view's whole life: what is typed and the focus stay while rows come and go.
    QWidget* footer = credentialSearchFooter(this);
    footer->setObjectName(QStringLiteral("search-footer"));
    column->addWidget(footer);
    connect(m_area, &CredentialListArea::rebuilt, this, [this] {
        m_empty->setVisible(m_area->hasRows());
        place();
    });
    // A rebuild that took place before the connection above sent no signal here, so the visibility
    // is set once by hand.
    m_empty->setVisible(m_area->hasRows());
}

CredentialListFolded* TrashView::list() const
{
    return m_area->list();
}

// The two buttons belong to no layout, so this has to run whenever the width or the rows change.
void TrashView::place()
{
    // At the corners of the list's column, which is centred on a wide window.
    const int inset = cappedContentInset(width(), 16);
    m_fold->move(inset + 8, 0);
    m_fold->raise();
    m_empty->adjustSize();
    // The size is adjusted first because the width counts here. In a view 1000 pixels wide with an
    // inset of 16, a button of 120 starts at 1000 - 16 - 120 - 24 = 840.
    m_empty->move(width() - inset - m_empty->width() - 24, 12);
    // Raised so that the list area, which fills the same space, does not cover the button.
    m_empty->raise();
}

void TrashView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

}  // namespace tessaly
