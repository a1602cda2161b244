/*
 * Lets the user pick single sign-on or e-mail for enrolling with an organisation, and acts on that
 * choice when Continue is pressed. The part of the page under the organisation's name is drawn
 * from the chosen method, the state and the error; after a change, rebuild() throws the old
 * content away and draws it anew. choose() sets the method, submit() acts on method and state, and
 * the callbacks of the single sign-on request move the state on from pending. After a finished
 * sign-on, the next press of Continue returns to the root page or opens the page for the e-mailed
 * code.
 */
#include "app/pages/pro_setup/pro_vault_sso_page.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/shell/navigator.h"
#include "state/vaults/initial_pro_vault.h"
#include "stories/sso/sso_stories.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {
namespace {

// Looks a text up at run time. The context here has to equal the one in the QT_TRANSLATE_NOOP
// marks at the call sites: Qt finds a translation by context and source text together, so a
// mismatch would show the untranslated text.
QString ssoText(const char* text) { return QCoreApplication::translate("ProVaultSsoOrMailConfigScreen", text); }

QLabel* iconLabel(MaterialGlyph glyph, int size, QRgb color)
{
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(glyph, size, QColor::fromRgba(color), icon->devicePixelRatioF()));
    // setFixedSize also resizes the label at once, so choiceCardContainer() can read the glyph's
    // size back from width() before a layout has run.
    icon->setFixedSize(size, size);
    // A card's dark icons turn white when the card is selected.
    if (color == palette::kNearBlack) icon->setProperty("cardGlyph", static_cast<int>(glyph));
    return icon;
}

// An icon, a semi-bold title over its explanation, and an optional trailing icon.
QWidget* cardRow(QLabel* icon, const QString& title, const QString& explanation, QLabel* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(enrolmentText(title, QuorvelFont::bodySemiBold()));
    texts->addWidget(enrolmentText(explanation, QuorvelFont::hintRegular()));
    // The stretch of 1 gives the texts the width the icons leave over, so a long explanation wraps
    // between them.
    layout->addLayout(texts, 1);
    if (trailing) layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

QWidget* emailChoiceContent()
{
    auto* content = cardRow(iconLabel(MaterialGlyph::mail, 30, palette::kNearBlack), ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "E-mail address")),
                            ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "You must enter your e-mail address to receive a validation link. You will then need to click on this link to confirm your identity and finalize the association of your vault with your device.")),
                            nullptr);
    // choiceCard() copies this name to the clickable area around the card, so it has to be set
    // before the content is passed on.
    content->setAccessibleName(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "E-mail address")));
    return content;
}

}  // namespace

QWidget* ssoChoiceContent(bool successState)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* tag = plainLabel(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Authentication method available for this vault")).toUpper(), QuorvelFont::tag());
    tag->setObjectName(QStringLiteral("ssoTag"));
    tag->setWordWrap(true);
    // In Qt a widget's own style sheet wins over an inherited one, so the tag keeps these colours
    // although the card around it sets a transparent background and its own text colour for
    // labels.
    tag->setStyleSheet(QStringLiteral("#ssoTag { background: %1; color: %2; border-radius: 4px; padding: 4px 8px; }")
                           .arg(palette::css(0x3338B2AC), palette::css(palette::kNearBlack)));
    // A short tag on a wide card, wrapped on a narrow one.
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(tag);
    tagRow->addStretch(1);
    column->addLayout(tagRow);
    // The teal check gets no "cardGlyph" property, as iconLabel() sets it for near-black icons, so
    // the recolouring in choiceCardContainer() would leave it teal.
    QLabel* trailing = successState ? iconLabel(MaterialGlyph::checkCircle, 30, palette::kTeal)
                                    : iconLabel(MaterialGlyph::openInNew, 24, palette::kNearBlack);
    trailing->setObjectName(successState ? QStringLiteral("ssoSuccessCheck") : QStringLiteral("ssoOpenIcon"));
    column->addWidget(cardRow(iconLabel(MaterialGlyph::webAsset, 30, palette::kNearBlack), ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "SSO")),
                              ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "SSO (Single-Sign-On) is activated via the administrator console: it automatically links your vault to your business user account, without the need for e-mail or manual steps.")),
                              trailing));
    content->setAccessibleName(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "SSO")));
    return content;
}

// Wraps the child in a framed box, which becomes its parent through the layout. The selection is
// fixed when the box is built: to change it, rebuild() makes new cards instead of restyling these.
QWidget* choiceCardContainer(QWidget* child, bool selected)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("choiceCard"));
    box->setProperty("selected", selected);
    box->setStyleSheet(QStringLiteral("#choiceCard { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                      "#choiceCard QLabel { color: %3; background: transparent; }")
                           .arg(palette::css(selected ? palette::kNavy : palette::kLightGrey),
                                palette::css(selected ? palette::kNavy : palette::kDisabledGrey),
                                palette::css(selected ? palette::kWhite : palette::kNearBlack)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 20, 10, 20);
    layout->addWidget(child);
    // The style sheet colours text but not pixmaps, so the dark glyphs have to be rendered again
    // in white.
    if (selected) {
        for (QLabel* icon : child->findChildren<QLabel*>()) {
            const QVariant glyph = icon->property("cardGlyph");
            // A label without the property yields an invalid QVariant. Testing the number instead
            // would also skip a glyph whose enum value is 0.
            if (!glyph.isValid()) continue;
            icon->setPixmap(materialIcon(static_cast<MaterialGlyph>(glyph.toInt()), icon->width(),
                                         palette::color(palette::kWhite), icon->devicePixelRatioF()));
        }
    }
    return box;
}

ProVaultSsoOrMailConfigScreen::ProVaultSsoOrMailConfigScreen(ProVaultConfig config, QString serverUrl, QWidget* parent)
    : CreateVaultScaffold(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Back")), [this] { popPageIfTop(this); },
                          ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Continue")), parent),
      m_config(std::move(config)), m_serverUrl(std::move(serverUrl))
{
    setObjectName(QStringLiteral("proVaultSsoOrMailPage"));
    auto* logo = new QLabel;
    logo->setPixmap(Assets::logo.svg(160, 40, std::nullopt, devicePixelRatioF()));
    body()->addWidget(logo, 0, Qt::AlignLeft);
    body()->addWidget(enrolmentText(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "PRO vault setup")), QuorvelFont::subTitle()));
    // The name is read from m_config because the parameter has been moved from by now.
    QLabel* organisation = enrolmentText(QString::fromStdString(m_config.bankName), QuorvelFont::bodyMedium());
    organisation->setObjectName(QStringLiteral("organisationName"));
    body()->addWidget(organisation);
    // Comes last so that the changing content is added to the body below the logo, the heading and
    // the organisation's name; later rebuilds append it there again.
    rebuild();
}

// Makes a card that calls choose() when tapped. An empty m_method equals neither method, so at
// first both cards are grey; after choose(EnrollmentMethod::sso) the rebuilt single sign-on card
// is navy and the e-mail card grey.
QWidget* ProVaultSsoOrMailConfigScreen::choiceCard(QWidget* content, EnrollmentMethod method, const char* objectName)
{
    auto* area = new ClickableArea([this, method] { choose(method); }, choiceCardContainer(content, m_method == method));
    area->setObjectName(QString::fromLatin1(objectName));
    area->setAccessibleName(content->accessibleName());
    area->setCursor(Qt::PointingHandCursor);
    return area;
}

void ProVaultSsoOrMailConfigScreen::choose(EnrollmentMethod method)
{
    // Once the browser redirect or a result has arrived the method is settled. Changing it then
    // would make submit() take the e-mail branch and ignore the vault already enrolled.
    if (m_state != OpenidSuccessState::pending) return;
    m_method = method;
    rebuild();
}

// Draws the content from the current members and sets the Continue action to match. It can be
// called in any state, as often as needed, because nothing of the old content is reused. An error
// survives a new choice and stays visible until submit() clears it.
void ProVaultSsoOrMailConfigScreen::rebuild()
{
    if (m_content) {
        // A tap inside the old content may be what runs this: it goes once its handler returned.
        m_content->hide();
        // The old content still exists until the event loop deletes it, so it is hidden and taken
        // out of the layout first; otherwise it would take up room beside the new one.
        body()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 128);
    column->setSpacing(12);
    if (m_state == OpenidSuccessState::pending) {
        QLabel* prompt = enrolmentText(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Choose which method you would like to continue with:")), QuorvelFont::bodyMedium());
        prompt->setAlignment(Qt::AlignLeft);
        column->addWidget(prompt);
        column->addWidget(choiceCard(ssoChoiceContent(), EnrollmentMethod::sso, "ssoChoiceCard"));
        auto* divider = new QHBoxLayout;
        const auto line = [] {
            auto* rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            return rule;
        };
        divider->addWidget(line(), 1);
        divider->addWidget(plainLabel(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Or")), QuorvelFont::hintRegular()));
        divider->addWidget(line(), 1);
        column->addLayout(divider);
        column->addWidget(choiceCard(emailChoiceContent(), EnrollmentMethod::email, "emailChoiceCard"));
    } else {
        // After the redirect alone there is no result to report yet, so the banner waits for one
        // of the two outcomes that carry a vault index.
        if (m_state != OpenidSuccessState::redirected) {
            auto* banner = new QFrame;
            banner->setObjectName(QStringLiteral("ssoBanner"));
            banner->setStyleSheet(QStringLiteral("#ssoBanner { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                                 "#ssoBanner QLabel { background: transparent; }")
                                      .arg(palette::css(0x3338B2AC), palette::css(palette::kTeal)));
            auto* bannerColumn = new QVBoxLayout(banner);
            bannerColumn->setContentsMargins(10, 10, 10, 10);
            bannerColumn->addWidget(iconLabel(MaterialGlyph::checkCircle, 24, palette::kTeal), 0, Qt::AlignHCenter);
            QLabel* result = enrolmentText(m_state == OpenidSuccessState::success
                                          ? ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Successful authentication 🎉"))
                                          : ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Successful authentication but enrollment failed. Falling back to manual enrollment.")),
                                      QuorvelFont::bodySemiBold());
            result->setObjectName(QStringLiteral("ssoResult"));
            result->setAlignment(Qt::AlignHCenter);
            bannerColumn->addWidget(result);
            // The button's label is translated on its own and then inserted, so the hint quotes
            // the same word as the button in every language.
            QLabel* next = enrolmentText(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Click on the \"%1 >\" button at the bottom of the page.")).arg(ssoText(QT_TRANSLATE_NOOP("ProVaultSsoOrMailConfigScreen", "Continue"))),
                                    QuorvelFont::bodyNormal());
            next->setAlignment(Qt::AlignHCenter);
            bannerColumn->addWidget(next);
            column->addWidget(banner);
        }
        column->addSpacing(32);
        // The container is used without choiceCard(), so this card cannot be tapped and the method
        // stays as it was.
        column->addWidget(choiceCardContainer(ssoChoiceContent(true), false));
    }
    // The single sign-on reports failures before the provider's redirect too: shown in every state.
    if (m_error) {
        QLabel* error = enrolmentErrorLabel();
        setEnrolmentError(error, m_error);
        column->addWidget(error);
    }
    body()->addWidget(m_content);
    if (auto* back = findChild<QPushButton*>(QStringLiteral("creationBackButton"))) {
        back->setVisible(m_state != OpenidSuccessState::pending);
    }
    // Until a method is chosen the Continue action is empty. Setting it on each rebuild keeps it
    // in step with m_method.
    if (m_method) {
        setContinueAction([this] { submit(); });
    } else {
        setContinueAction({});
    }
}

// Common end of both successful callbacks. The index is stored along with the state because
// submit() needs the two together to leave the page.
void ProVaultSsoOrMailConfigScreen::enrolled(OpenidSuccessState state, std::int64_t vaultIndex)
{
    m_vaultIndex = vaultIndex;
    m_state = state;
    rebuild();
}

// Acts on the method first, then on the state. For single sign-on the first press starts the
// request; after an outcome has been stored, the next press uses the vault index and does not
// enrol again.
void ProVaultSsoOrMailConfigScreen::submit()
{
    m_error.reset();
    if (m_method == EnrollmentMethod::email) {
        // Redraws without the old error before another page covers this one, so that the user does
        // not find it again on coming back. The new page gets copies of the configuration and URL,
        // since this page may need them for another attempt.
        rebuild();
        if (Navigator* navigator = Navigator::root()) navigator->push(new ProVaultEmailSetupScreen(m_config, m_serverUrl));
        return;
    }
    if (m_state == OpenidSuccessState::success && m_vaultIndex) {
        // The index is passed on before the pages are popped, because it is a member of this page,
        // which may not outlive the popping. For the same reason nothing is read from the page
        // afterwards.
        setInitialProVaultIndex(*m_vaultIndex);
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
        return;
    }
    if (m_state == OpenidSuccessState::authSuccessButEmailNeedsConfirmation && m_vaultIndex) {
        rebuild();
        if (Navigator* navigator = Navigator::root()) navigator->push(new EmailConfirmationScreen(*m_vaultIndex));
        return;
    }
    rebuild();
    // The request runs on while the user is in the browser and may report after this page was
    // closed. A QPointer turns null when its widget is deleted, so each callback can test it; a
    // captured this would dangle.
    QPointer<ProVaultSsoOrMailConfigScreen> page(this);
    SSOEnrolmentRequest request;
    request.serverUrl = m_serverUrl.toStdString();
    request.config = m_config;
    // An error leaves the state alone. Before the redirect the two cards stay and Continue tries
    // again; after it, the message appears under the single sign-on card.
    request.onError = [page](const std::string& error) {
        if (!page) return;
        page->m_error = QString::fromStdString(error);
        page->rebuild();
    };
    // Signed in, but the vault still needs the e-mailed code. With index 3, enrolled() stores 3
    // and the next Continue opens EmailConfirmationScreen(3).
    request.onEmailConfirmation = [page](std::int64_t vaultIndex) {
        if (page) page->enrolled(OpenidSuccessState::authSuccessButEmailNeedsConfirmation, vaultIndex);
    };
    // Leaving pending replaces the choice by the single sign-on card, shows the Back button and
    // makes choose() ignore further calls.
    request.onRedirect = [page] {
        if (!page) return;
        page->m_state = OpenidSuccessState::redirected;
        page->rebuild();
    };
    request.onSuccess = [page](std::int64_t vaultIndex) {
        if (page) page->enrolled(OpenidSuccessState::success, vaultIndex);
    };
    SSOStories::enrollVaultWithSSO(std::move(request));
}

}  // namespace tessaly
