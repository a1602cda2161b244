/*
 * Builds the frame the contact pages share: a title bar above a scrolling column, plus the divider
 * and floating button used on them. The scaffold hands back the empty column layout for its caller
 * to fill, and clearRows empties such a layout so that new rows can be added.
 */
#include "app/pages/contacts/contact_page_parts.h"

#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"

namespace tessaly {

QVBoxLayout* contactPageScaffold(QWidget* page, const char* objectName, const QString& title, QMargins margins)
{
    page->setObjectName(QString::fromLatin1(objectName));
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(title, [page] {
        // Pops only while this page is on top, so a press that arrives once another page covers it
        // cannot close that other page.
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == page) navigator->maybePop();
    }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    QScrollArea* scroll = verticalScrollArea(content);
    capContentWidth(scroll, margins.left() + margins.right());
    outer->addWidget(scroll, 1);
    return column;
}

void shrinkTitleToFit(QWidget* page)
{
    // Looks the label up by object name, so renaming it in the app bar would turn this call into a
    // silent no-op.
    auto* title = page->findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
    if (title) shrinkFontToFit(title);
}

QFrame* thinDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kLightGrey)));
    return line;
}

void clearRows(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deletion waits for the event loop, so a row may start the rebuild from its own signal
        // handler. The layout item is ours after takeAt and is freed at once.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}


void styleFloatingButton(QToolButton* button, MaterialGlyph glyph)
{
    button->setFixedSize(56, 56);
    button->setIconSize(QSize(28, 28));
    button->setIcon(QIcon(materialIcon(glyph, 28, Qt::white, button->devicePixelRatioF())));
    button->setCursor(Qt::PointingHandCursor);
    // The radius of 28 is half the 56 pixel side, which makes the square a circle.
    button->setStyleSheet(filledRoundButtonStyle(palette::kPrimaryPurple, 28));
}

void placeFloatingButton(QToolButton* button)
{
    const QWidget* parent = button->parentWidget();
    if (!parent) return;
    // The position comes from the parent's current size, so it must be worked out again after each
    // resize. In a 400 by 700 parent, the 56 pixel button lands at 328, 628.
    button->move(parent->width() - button->width() - 16, parent->height() - button->height() - 16);
    button->raise();
}

}  // namespace tessaly
