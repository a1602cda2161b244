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

namespace tessaly {

QVBoxLayout* contactPageScaffold(QWidget* page, const char* objectName, const QString& title, QMargins margins)
{
    page->setObjectName(QString::fromLatin1(objectName));
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(title, [page] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == page) navigator->maybePop();
    }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    outer->addWidget(verticalScrollArea(content), 1);
    return column;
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
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

QToolButton* popupMenuButton(const QString& objectName, const QString& accessibleName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialButtonIcon(MaterialGlyph::moreVert, 24, palette::color(palette::kIconGrey)));
    button->setIconSize(QSize(24, 24));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(button);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px; }"));
    button->setMenu(menu);
    return button;
}

void styleFloatingButton(QToolButton* button, MaterialGlyph glyph)
{
    button->setFixedSize(56, 56);
    button->setIconSize(QSize(28, 28));
    button->setIcon(QIcon(materialIcon(glyph, 28, Qt::white, button->devicePixelRatioF())));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 28px; }")
                              .arg(QColor(palette::kPrimaryPurple).name()));
}

void placeFloatingButton(QToolButton* button)
{
    const QWidget* parent = button->parentWidget();
    if (!parent) return;
    button->move(parent->width() - button->width() - 16, parent->height() - button->height() - 16);
    button->raise();
}

}  // namespace tessaly
