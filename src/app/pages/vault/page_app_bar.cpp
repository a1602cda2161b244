/*
 * Builds the title bar of a page and the icon buttons used in it. The bar is a single row: an
 * optional back button, a title that takes all spare width, then the caller's trailing widgets in
 * their given order. Putting a widget in the row makes it a child of the bar, which then deletes
 * it.
 */
#include "app/pages/vault/page_app_bar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

QToolButton* pageIconButton(const char* objectName, const QString& label, const QIcon& icon,
                            std::function<void()> onPressed, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    // The callback is copied into the connection, which ends with the button. It is called
    // unchecked, so it must not be empty: an empty std::function throws when called.
    QObject::connect(button, &QToolButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

PageAppBar::PageAppBar(const QString& title, std::function<void()> onBack, const QList<QWidget*>& trailing,
                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageAppBar"));
    styleAppBar(this);
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    // An empty callback means there is nowhere to go back to, and no arrow is made.
    if (onBack) {
        row->addWidget(pageIconButton("backButton", QCoreApplication::translate("PageAppBar", "Back"),
                                      materialButtonIcon(MaterialGlyph::arrowBack, 24, palette::color(palette::kAppBarForeground)),
                                      std::move(onBack)));
    }
    // A long title takes a second line rather than lose its end; only past that is it cut with an
    // ellipsis, so that a long vault name never widens the window.
    auto* label = new ElidedLabel(title);
    styleAppBarTitle(label);
    label->setMaxLines(2);
    label->setObjectName(QStringLiteral("pageTitle"));
    // Only the title has a stretch factor, which pushes the trailing widgets to the right edge.
    row->addWidget(label, 1);
    for (QWidget* widget : trailing) row->addWidget(widget);
}

}  // namespace tessaly
