/*
 * Shows the security alerts and the fallback requests of the vault page in one red box. The banner
 * widget reads its state through a subscriber, gathers it in a plain content struct and hands that
 * to shamirBannerBox, which knows nothing of the state and can serve elsewhere. A change of state
 * or language throws the box away and builds a new one. The page behind the "Show" button comes
 * from a factory registered once for the whole process.
 */
#include "app/pages/vault/shamir_requests_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "app/shell/navigator.h"
#include "stories/preferences/security_preferences.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/notices.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

// The function's static is created at the first call, so the factory can be registered at any
// time, even during start-up. The setter writes through the returned reference.
std::function<QWidget*()>& approvalPageFactory()
{
    static std::function<QWidget*()> factory;
    return factory;
}

constexpr QRgb kBannerBackground = 0xFFFFF5F5;
constexpr QRgb kPinkDisc = 0xFFFED7D7;

// The object name is what shamirBannerLines looks for, so a label made in another way would be
// missing from the lines it returns. A maxLines of 0 leaves the height free.
QLabel* bannerLine(const QString& text, const TextStyle& style, QWidget* parent, int maxLines = 0)
{
    QLabel* label = plainLabel(text, style, parent);
    label->setObjectName(QStringLiteral("shamirBannerLine"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kDarkRed)));
    // With a line spacing of 20 pixels and 3 lines the label stops at 60 pixels, and text beyond
    // that is cut off.
    if (maxLines > 0) label->setMaximumHeight(QFontMetrics(style.font).lineSpacing() * maxLines);
    return label;
}

QString requestText(const ShamirRecoveryToApprove& request)
{
    return QString::fromStdString(request.email) + QStringLiteral(" - ") + QString::fromStdString(request.bankName);
}

}  // namespace

void setShamirApprovalPageFactory(std::function<QWidget*()> factory)
{
    approvalPageFactory() = std::move(factory);
}

QWidget* shamirBannerBox(const ShamirBannerContent& content, QWidget* parent)
{
    // Alerts alone ask for no decision, so they do not count as pending and bring no "Show"
    // button.
    const bool pending = content.configChangesPending || !content.recoveries.empty();
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("shamirBannerBox"));
    // The rule is tied to the box's object name; without the selector the border would also be
    // drawn around the child widgets.
    box->setStyleSheet(QStringLiteral("#shamirBannerBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(palette::css(kBannerBackground), palette::css(palette::kErrorRed)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* disc = new QLabel(box);
    disc->setFixedSize(32, 32);
    disc->setAlignment(Qt::AlignCenter);
    disc->setPixmap(materialIcon(MaterialGlyph::warning, 18, palette::color(palette::kErrorRed), box->devicePixelRatioF()));
    disc->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 16px;").arg(palette::css(kPinkDisc)));
    row->addWidget(disc, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    if (content.chainIntegrityBroken) texts->addWidget(new SecurityAlertText(SecurityAlertType::shamirConfigChainIntegrityBroken, box));
    if (content.sharingPublicKeyChanged) texts->addWidget(new SecurityAlertText(SecurityAlertType::sharingPublicKeyChanged, box));
    if (content.signingPublicKeyChanged) texts->addWidget(new SecurityAlertText(SecurityAlertType::signingPublicKeyChanged, box));
    if (content.configChangesPending) texts->addWidget(bannerLine(ShamirRequestsToApprove::tr("Pending fallback procedure config changes"), QuorvelFont::bodySemiBold(), box, 3));
    const QString heading = ShamirRequestsToApprove::tr("Fallback unlocking requests:");
    // One request shares the line of the heading. Two requests give three lines: the heading, then
    // a bullet for each.
    if (content.recoveries.size() == 1) {
        texts->addWidget(bannerLine(heading + QLatin1Char(' ') + requestText(content.recoveries.front()), QuorvelFont::bodySemiBold(), box));
    } else if (!content.recoveries.empty()) {
        texts->addWidget(bannerLine(heading, QuorvelFont::bodySemiBold(), box));
        for (const auto& request : content.recoveries)
            texts->addWidget(bannerLine(QStringLiteral("\u00a0\u2022\u00a0") + requestText(request), QuorvelFont::bodyNormal(), box));
    }
    row->addLayout(texts, 1);
    // The factory is checked while the box is built, so one registered later shows its button only
    // in the next box.
    if (pending && approvalPageFactory()) {
        // The row already leaves 12 pixels between its items, so 8 - 12 = -4 is added to bring the
        // gap before the button down to 8.
        row->addSpacing(8 - row->spacing());
        auto* show = new FilledPurpleButton(
            [] {
                // Navigator and factory are looked up again at the click, as both may have changed
                // since the box was built. The page is created only when there is a navigator to
                // take it.
                Navigator* navigator = Navigator::root();
                if (navigator && approvalPageFactory()) navigator->push(approvalPageFactory()());
            },
            ShamirRequestsToApprove::tr("Show"), box);
        show->setObjectName(QStringLiteral("shamirBannerShowButton"));
        row->addWidget(show, 0, Qt::AlignVCenter);
    }
    return box;
}

ShamirRequestsToApprove::ShamirRequestsToApprove(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("shamirRequestsBanner"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The column must exist before this call, because rebuild empties and fills it.
    rebuild();
}

QStringList shamirBannerLines(const QWidget* banner)
{
    QStringList texts;
    // The search goes through all descendants, so the banner and a bare box both work. The order
    // is that in which the labels were created, hence shamirBannerBox has to create them from top
    // to bottom. The warning disc is a label too, but matches neither test.
    for (const QLabel* label : banner->findChildren<QLabel*>()) {
        if (label->objectName() == QStringLiteral("shamirBannerLine") || qobject_cast<const SecurityAlertText*>(label))
            texts << label->text();
    }
    return texts;
}

QStringList ShamirRequestsToApprove::lines() const
{
    return shamirBannerLines(this);
}

void ShamirRequestsToApprove::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts are translated while the box is built, so a new language needs a new box.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void ShamirRequestsToApprove::rebuild()
{
    // The subscriptions of the last run are dropped before the hooks below subscribe again. All
    // hooks run before the early return, so a hidden banner still listens and can come back. The
    // two refresh members live as long as the banner and carry over from one rebuild to the next.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    const auto changes = useShamirConfigChangesToApprove(&subscriber, m_changesRefresh);
    const auto recoveries = useShamirRecoveriesToApprove(&subscriber, m_recoveriesRefresh);
    const bool chainBroken = useShamirChainIntegrityBroken(&subscriber);
    const bool sharingKeyChanged = useSharingPublicKeyChanged(&subscriber);
    const bool signingKeyChanged = useSigningPublicKeyChanged(&subscriber);

    while (QLayoutItem* item = m_column->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. Deleting the outer widget
        // takes the box inside it along.
        delete item->widget();
        delete item;
    }
    ShamirBannerContent content{chainBroken, sharingKeyChanged, signingKeyChanged, !changes.empty(), recoveries};
    setVisible(!content.isEmpty());
    if (content.isEmpty()) return;
    // The box starts as a child of the banner and moves to the outer widget when it is added to
    // that layout.
    QWidget* box = shamirBannerBox(content, this);
    auto* outer = new QWidget(this);
    auto* margins = new QVBoxLayout(outer);
    margins->setContentsMargins(12, 12, 12, 12);
    margins->addWidget(box);
    m_column->addWidget(outer);
}

}  // namespace tessaly
