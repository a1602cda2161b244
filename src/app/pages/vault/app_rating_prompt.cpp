/*
 * Asks the user to rate the app through a two-button dialog whose result code becomes the answer
 * given to the rating story. The story receives the question as a callback and decides whether and
 * when to ask it.
 */
#include "app/pages/vault/app_rating_prompt.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "stories/support/app_rating.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

// Gives the free functions below a tr() with its own translation context.
class AppRatingTexts {
    Q_DECLARE_TR_FUNCTIONS(AppRatingPrompt)
};

}  // namespace

QCoro::Task<std::optional<bool>> askForAppRating(QPointer<QWidget> context, bool isPerso)
{
    // Checked when the question is due, not when it was scheduled; a hidden page counts as no
    // answer, unlike false for "Later".
    if (!context || !context->isVisible()) co_return std::nullopt;
    auto* dialog = new AlertDialog(context, false);
    dialog->setObjectName(QStringLiteral("appRatingDialog"));
    const QString text = isPerso ? AppRatingTexts::tr("Tessaly is free.") + QLatin1Char('\n') +
                                       AppRatingTexts::tr("Could you help us in return by rating the app?")
                                 : AppRatingTexts::tr("Help Tessaly to get known by rating the app?");
    QLabel* message = plainLabel(text, QuorvelFont::bodyNormal());
    message->setObjectName(QStringLiteral("dialogMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    dialog->content()->addWidget(message);
    dialog->addAction(AppRatingTexts::tr("Later"), [dialog] { dialog->done(0); }, QStringLiteral("laterButton"));
    dialog->addAction(AppRatingTexts::tr("Rate in Microsoft Store"), [dialog] { dialog->done(1); }, QStringLiteral("rateButton"));
    // co_await binds tighter than ==, so the dialog's code is what is compared: 1 gives true, 0
    // gives false.
    co_return co_await execDialog(dialog) == 1;
}

void suggestAppRatingIfNeeded(QWidget* context)
{
    // The page may be destroyed before the story asks, hence the QPointer.
    AppRating::storyRequestReviewOnce([page = QPointer<QWidget>(context)](bool isPerso) { return askForAppRating(page, isPerso); });
}

}  // namespace tessaly
