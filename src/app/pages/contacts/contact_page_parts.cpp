#include "app/pages/contacts/contact_page_parts.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetricsF>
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

namespace {

class TitleShrinker : public QObject {
public:
    TitleShrinker(ElidedLabel* title) : QObject(title), m_title(title), m_font(title->font()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        // 12 points at the screen's 96 logical dots per inch.
        constexpr qreal kSmallest = 12.0 * 96.0 / 72.0;
        QFont font = m_font;
        qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        const int room = m_title->contentsRect().width();
        while (size > kSmallest && QFontMetricsF(font).horizontalAdvance(m_title->fullText()) > room) {
            size = std::max(kSmallest, size - 1.0);
            font.setPixelSize(static_cast<int>(size));
        }
        m_title->setFont(font);
    }

    ElidedLabel* m_title;
    QFont m_font;
};

}  // namespace

void shrinkTitleToFit(QWidget* page)
{
    auto* title = page->findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
    if (!title) return;
    title->installEventFilter(new TitleShrinker(title));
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


void styleFloatingButton(QToolButton* button, MaterialGlyph glyph)
{
    button->setFixedSize(56, 56);
    button->setIconSize(QSize(28, 28));
    button->setIcon(QIcon(materialIcon(glyph, 28, Qt::white, button->devicePixelRatioF())));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(filledRoundButtonStyle(palette::kPrimaryPurple, 28));
}

void placeFloatingButton(QToolButton* button)
{
    const QWidget* parent = button->parentWidget();
    if (!parent) return;
    button->move(parent->width() - button->width() - 16, parent->height() - button->height() - 16);
    button->raise();
}

}  // namespace tessaly
