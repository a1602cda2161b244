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

PageAppBar::PageAppBar(const QString& title, std::function<void()> onBack, const QList<QWidget*>& trailing,
                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageAppBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pageAppBar { background: white; border-bottom: 1px solid %1; }")
                      .arg(palette::css(palette::kFaintNavy)));
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    if (onBack) {
        auto* back = new QToolButton;
        back->setObjectName(QStringLiteral("backButton"));
        back->setAccessibleName(QCoreApplication::translate("PageAppBar", "Back"));
        back->setToolTip(back->accessibleName());
        back->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
        back->setCursor(Qt::PointingHandCursor);
        back->setIcon(materialButtonIcon(MaterialGlyph::arrowBack, 24, palette::color(palette::kIconGrey)));
        back->setIconSize(QSize(24, 24));
        connect(back, &QToolButton::clicked, this, [onBack] { onBack(); });
        row->addWidget(back);
    }
    // Cut with an ellipsis: a long title (or vault name) never widens the window.
    auto* label = new ElidedLabel(title);
    label->setFont(QuorvelFont::subTitle().font);
    label->setObjectName(QStringLiteral("pageTitle"));
    row->addWidget(label, 1);
    for (QWidget* widget : trailing) row->addWidget(widget);
}

}  // namespace tessaly
