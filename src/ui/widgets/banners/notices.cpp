/*
 * Draws four kinds of in-page notice. OfflineWarning follows shared state: its rebuild()
 * re-subscribes, then decides both the visibility and the wording. WarningContainer follows the
 * width of its window through an event filter and paints stripes behind a white box. The coloured
 * box and the security alert turn plain text into HTML, with spanStyle translating the app's fonts
 * into inline CSS; the alert fetches its text again when the language changes.
 */
#include "ui/widgets/banners/notices.h"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "state/app/tessaly_connectivity.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

// The join supplies the inner quotes and the template the outer ones, giving 'Inter', 'Noto Color
// Emoji'. A font sized in points reports a pixel size of -1, so its points are converted at 96
// dpi: 12 pt becomes 16 px.
QString spanStyle(const QFont& font)
{
    return QStringLiteral("font-family: '%1'; font-size: %2px; font-weight: %3;")
        .arg(font.families().join(QStringLiteral("', '")))
        .arg(font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 4 / 3))
        .arg(static_cast<int>(font.weight()));
}

// The alpha held in color is ignored; the alpha argument, on a scale of 0 to 255, takes its place.
QString rgbaCss(QRgb color, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(color)).arg(qGreen(color)).arg(qBlue(color)).arg(alpha);
}

}  // namespace

OfflineWarning::OfflineWarning(QWidget* parent)
    : QWidget(parent), m_subscriber(this, [this] { rebuild(); }), m_label(plainLabel(text(), QuorvelFont::bodyNormal()))
{
    setObjectName(QStringLiteral("offlineWarning"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    layout->addWidget(m_label);
    rebuild();
}

QString OfflineWarning::text(bool changesKept)
{
    return heading() + QLatin1Char('\n') + (changesKept ? keptConsequence() : consequence());
}

QString OfflineWarning::heading()
{
    // The blanks around the words are no-break spaces.
    return tr("!!! OFFLINE MODE !!!");
}

QString OfflineWarning::consequence()
{
    return tr("Your changes will NOT be saved if you lock your vault or quit the app before syncing.");
}

QString OfflineWarning::keptConsequence()
{
    return tr("Your changes are kept on this device and will be sent when the server is back.");
}

void OfflineWarning::changeEvent(QEvent* event)
{
    // Reuses the answer of the last rebuild(), as a new language changes the words but not the
    // situation.
    if (event->type() == QEvent::LanguageChange) m_label->setText(text(m_changesKept));
    QWidget::changeEvent(event);
}

void OfflineWarning::rebuild()
{
    m_subscriber.clear();
    m_subscriber.subscriber().listen(currentVault());
    m_subscriber.subscriber().listen(connectivity());
    const auto& vault = currentVault().value();
    // Needs an open pro vault and a lost connection; with no vault open the warning is hidden.
    const bool shown = vault && vault->isPro && !connectivity().value();
    // Reset on each run, so a permission read for an earlier vault can't linger. If no pro vault
    // is found, the warning still shows, with the text saying that changes will not be saved.
    m_changesKept = false;
    if (const auto pro = shown ? proVault(vault->index) : nullptr) {
        // The organisation's rule comes with each exchange, and a new state with it.
        m_subscriber.subscriber().listen(pro->stateListenable());
        m_changesKept = pro->allowedOffline();
    }
    m_label->setText(text(m_changesKept));
    setVisible(shown);
}

WarningContainer::WarningContainer(double percent, QWidget* content, QWidget* parent)
    : QWidget(parent), m_percent(percent)
{
    setObjectName(QStringLiteral("warningContainer"));
    // Maximum makes the width from sizeHint() an upper limit: the layout may shrink the frame but
    // not stretch it past its share of the window.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    // This margin is where the stripes show: paintEvent fills the whole widget and the white box
    // covers the middle.
    outer->setContentsMargins(20, 20, 20, 20);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("warningBox"));
    box->setStyleSheet(QStringLiteral("#warningBox { background: white; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    row->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(MaterialGlyph::info, 24, palette::color(palette::kWarningOrange)));
    row->addWidget(icon);
    row->addWidget(content, 1);
    row->addStretch();
    outer->addWidget(box);
}

// The fraction is cut off: a window of 1001 with 33 percent gives 330.33, so 330.
int WarningContainer::frameWidth(int windowWidth, double percent)
{
    return static_cast<int>(windowWidth * percent / 100);
}

// One orange and clear pair per 10 pixels, rounded: 804 wide gives 80.4, so 80. Widths below 5
// give 0, which paintEvent raises to 1.
int WarningContainer::stripePairs(int width)
{
    return static_cast<int>(std::lround(width * 0.5 / 5));
}

void WarningContainer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on show because window() is the final top-level window only once the widget sits in it.
    // Qt doesn't register the same filter twice, so repeated shows do no harm.
    window()->installEventFilter(this);
    fitWindow();
}

bool WarningContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Resize) fitWindow();
    return false;
}

void WarningContainer::fitWindow()
{
    // Only marks the size as out of date; the layout then asks sizeHint() again, which reads the
    // window's current width.
    updateGeometry();
}

QSize WarningContainer::sizeHint() const
{
    return {frameWidth(window()->width(), m_percent), QWidget::sizeHint().height()};
}

QSize WarningContainer::minimumSizeHint() const
{
    // Never the reason for a wider window: the width follows the window, not the other way.
    return {0, QWidget::minimumSizeHint().height()};
}

void WarningContainer::paintEvent(QPaintEvent*)
{
    const int pairs = std::max(1, stripePairs(width()));
    // The gradient runs across the width, turned by 45 degrees about the centre.
    const QPointF centre = QRectF(rect()).center();
    const double half = width() / 2.0;
    // Both ends lie half a width from the centre, so the gradient is as long as the widget is
    // wide. At 200 pixels there are 20 pairs of 10, each 5 orange and 5 clear.
    const QPointF along(half * std::cos(M_PI / 4), half * std::sin(M_PI / 4));
    QLinearGradient stripes(centre - along, centre + along);
    stripes.setSpread(QGradient::PadSpread);
    const QColor orange = palette::color(palette::kWarningOrange);
    for (int k = 0; k < pairs; ++k) {
        stripes.setColorAt(static_cast<double>(k) / pairs, orange);
        stripes.setColorAt((k + 0.5) / pairs, orange);
        // A gradient keeps one colour per position, so the clear part starts a hair after the
        // orange ends and stops a hair before the next pair begins, which gives hard edges. With 4
        // pairs and k = 1, orange runs from 0.25 to 0.375 and clear from there to just under 0.5.
        stripes.setColorAt(std::nextafter((k + 0.5) / pairs, 1.0), Qt::transparent);
        stripes.setColorAt(std::nextafter((k + 1.0) / pairs, 0.0), Qt::transparent);
    }
    QPainter painter(this);
    painter.fillRect(rect(), stripes);
}

QString roundedColoredBoxHtml(const QString& text, RoundedColoredBoxVariant variant)
{
    const QRgb textColor = variant == RoundedColoredBoxVariant::blue ? palette::kNavy : palette::kDarkRed;
    // Escaping comes first, so the markers below are matched in their escaped form and only these
    // two become markup. Other tags in the text appear as typed, and so does a marker that is
    // never closed.
    QString html = text.toHtmlEscaped();
    // The lazy match ends at the nearest closing marker, keeping two bold parts separate. The dot
    // also matches line breaks, which are still in the text at this point.
    static const QRegularExpression bold(QStringLiteral("&lt;bold&gt;(.*?)&lt;/bold&gt;"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression faded(QStringLiteral("&lt;opacity08&gt;(.*?)&lt;/opacity08&gt;"),
                                          QRegularExpression::DotMatchesEverythingOption);
    html.replace(bold, QStringLiteral("<span style=\"%1\">\\1</span>").arg(spanStyle(QuorvelFont::bodySemiBold().font)));
    // 204 of 255 is an opacity of 0.8.
    html.replace(faded, QStringLiteral("<span style=\"%1 color: %2;\">\\1</span>")
                            .arg(spanStyle(QuorvelFont::bodyNormal().font), rgbaCss(textColor, 204)));
    // After the escaping, which would otherwise turn the tag itself into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // A single arg() call fills all three places at once, so a "%1" inside the text stays as it
    // is; chained calls would take it for a placeholder.
    return QStringLiteral("<span style=\"%1 color: %2;\">%3</span>")
        .arg(spanStyle(QuorvelFont::bodyNormal().font), palette::css(textColor), html);
}

RoundedColoredBox::RoundedColoredBox(const QString& text, RoundedColoredBoxVariant variant, QWidget* parent)
    : QFrame(parent)
{
    const bool blue = variant == RoundedColoredBoxVariant::blue;
    setObjectName(QStringLiteral("roundedColoredBox"));
    setStyleSheet(QStringLiteral("#roundedColoredBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(palette::css(blue ? 0xFFF1F5FF : 0xFFFFF5F5), palette::css(blue ? 0xFF7EA1FF : palette::kErrorRed)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    auto* disc = new QLabel;
    disc->setFixedSize(20, 20);
    disc->setAlignment(Qt::AlignCenter);
    // A radius of half the 20 pixel side turns the square label into a circle.
    disc->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; border: none;")
                            .arg(palette::css(blue ? 0xFFC6D5FF : 0xFFFED7D7)));
    disc->setPixmap(materialIcon(blue ? MaterialGlyph::info : MaterialGlyph::warning, 14,
                                 palette::color(blue ? palette::kNavy : 0xFF63171B)));
    row->addWidget(disc, 0, Qt::AlignTop);
    auto* label = new QLabel(roundedColoredBoxHtml(text, variant));
    label->setObjectName(QStringLiteral("roundedColoredBoxText"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(label, 1);
}

QString securityAlertTrad(SecurityAlertType type)
{
    // Without a default case, compilers can warn about an enumerator that has no text here. A
    // value outside the enum gets an empty string, leaving only the alert's heading.
    switch (type) {
    case SecurityAlertType::shamirConfigChainIntegrityBroken:
        return SecurityAlertText::tr(": An abnormal behavior has been detected in the fallback recovery protocol. No risk for your data. Please contact your administrator because new users may be at risk.");
    case SecurityAlertType::sharingPublicKeyChanged:
        return SecurityAlertText::tr(" Your sharing public key has changed on the server, which is abnormal. Please contact your administrator. We have fixed it, but someone may have been able to intercept content recently shared with you.");
    case SecurityAlertType::signingPublicKeyChanged:
        return SecurityAlertText::tr(" Your signing public key has changed on the server, which is abnormal. Please contact your administrator.");
    }
    return {};
}

SecurityAlertText::SecurityAlertText(SecurityAlertType type, QWidget* parent) : QLabel(parent), m_type(type)
{
    setObjectName(QStringLiteral("securityAlertText"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    retranslate();
}

void SecurityAlertText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QLabel::changeEvent(event);
}

void SecurityAlertText::retranslate()
{
    // The heading and the message are joined without a gap, so the colon or blank between them has
    // to come from the message, and translations must keep it.
    setText(QStringLiteral("<span style=\"color: %1;\"><span style=\"%2\">%3</span><span style=\"%4\">%5</span></span>")
                .arg(palette::css(palette::kDarkRed), spanStyle(QuorvelFont::bodySemiBold().font),
                     tr("Security alert").toHtmlEscaped(), spanStyle(QuorvelFont::bodyMedium().font),
                     securityAlertTrad(m_type).toHtmlEscaped()));
}

}  // namespace tessaly
