/*
 * Supplies the wording of the access levels and a dialog that lets the user pick one. The dialog
 * builds one button per level from the same title and description functions that other screens can
 * call, then suspends until it is closed. The choice travels as an integer dialog result shifted
 * by one, which keeps it apart from the codes for cancelling and for a dialog that went away. The
 * loop, the object names and the final cast all depend on the declaration order of
 * EditAccessLevelResult.
 */
#include "app/pages/pro_recipients/access_level_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {
namespace {

// Choices close with 1 to 5: 0 (Rejected) is what a dialog that died answers.
constexpr int kCancelled = -1;

// A full-width choice: its label, the description in parentheses under it, a light background.
QPushButton* accessLevelEditChoice(const QString& label, const QString& description, bool destructive)
{
    // A level without a description, such as exclude, keeps a single-line label with no empty
    // parentheses.
    QString text = label;
    if (!description.isEmpty()) text += QStringLiteral("\n(") + description + QLatin1Char(')');
    auto* button = new WrappingPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    const QRgb background = destructive ? 0xFFFED7D7 : 0xFFE2E8F0;
    const QRgb foreground = destructive ? palette::kErrorRed : palette::kNearBlack;
    // On focus the padding drops by 2px on each side, from 8px 12px to 6px 10px, which leaves room
    // for the ring so the label need not shift.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 8px 12px; text-align: center; }"
                                         "QPushButton:focus { %3 padding: 6px 10px; }")
                              .arg(palette::css(background), palette::css(foreground), focusRing()));
    return button;
}

}  // namespace

QString accessGroupTitle(EditAccessLevelResult level)
{
    // Free functions have no tr() of their own, so the strings are looked up by hand in the
    // recipients screen's translation context. That context string must stay the same for existing
    // translations to be found.
    switch (level) {
    case EditAccessLevelResult::owner: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Owners");
    case EditAccessLevelResult::editor: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Editors");
    case EditAccessLevelResult::reader: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Readers");
    case EditAccessLevelResult::blind: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Blind");
    case EditAccessLevelResult::exclude: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", " Exclude from shared vault");
    }
    // Reached only by a value outside the enumerators, for instance from a bad cast. The switch
    // has no default, so a compiler can warn when a new level is not handled.
    return {};
}

QString accessGroupDescription(EditAccessLevelResult level)
{
    switch (level) {
    case EditAccessLevelResult::owner: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Editor + Management of recipients + Account deletion + Export");
    case EditAccessLevelResult::editor: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Reader + Addition, edition of accounts");
    case EditAccessLevelResult::reader: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Blind + Display and copy of passwords");
    case EditAccessLevelResult::blind: return QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Usage only with autofill");
    // Exclusion grants nothing to describe; the empty string makes the choice button leave out its
    // second line.
    case EditAccessLevelResult::exclude: return {};
    }
    return {};
}

QCoro::Task<std::optional<EditAccessLevelResult>> requestAccessLevelInput(QWidget* context, int count)
{
    QPointer<AlertDialog> dialog = new AlertDialog(context, true, kCancelled);
    dialog->setObjectName(QStringLiteral("accessLevelDialog"));
    dialog->setTitle(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Change access level"));
    // A count of 1 gives "this recipient", a count of 3 gives "these 3 recipients"; the phrase is
    // then inserted into the prompt below.
    const QString whom = count == 1 ? QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "this recipient") : QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "these %1 recipients").arg(count);
    QLabel* prompt = plainLabel(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Chose the access level to give to %1.").arg(whom), QuorvelFont::bodyNormal());
    prompt->setObjectName(QStringLiteral("accessLevelPrompt"));
    prompt->setWordWrap(true);
    dialog->content()->addWidget(prompt);
    // Indexed by the enum value, so the order must match EditAccessLevelResult: index 0 is owner
    // and index 4 is exclude.
    static const char* const kNames[] = {"ownerChoice", "editorChoice", "readerChoice", "blindChoice", "excludeChoice"};
    for (int i = 0; i < 5; ++i) {
        const auto level = static_cast<EditAccessLevelResult>(i);
        const bool destructive = level == EditAccessLevelResult::exclude;
        QPushButton* choice = accessLevelEditChoice(accessGroupTitle(level), accessGroupDescription(level), destructive);
        choice->setObjectName(QString::fromLatin1(kNames[i]));
        // Closes with the level plus one: owner (0) closes with 1 and exclude (4) with 5. The
        // guarded pointer and i are captured by value, since the click comes long after this loop
        // has ended.
        QObject::connect(choice, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(i + 1); });
        dialog->content()->addSpacing(8);
        dialog->content()->addWidget(choice);
    }
    dialog->addAction(dialogButtonText(QCoreApplication::translate("tessaly::ProSharedVaultInfosScreen", "Cancel")), [dialog] { dialog->done(kCancelled); },
                      QStringLiteral("cancelButton"));
    const int result = co_await execDialog(dialog);
    // Both -1 for a cancel and 0 for a dialog that was destroyed fall outside 1 to 5 and become
    // "no choice". A result of 3 maps back to 2, which is reader. The dialog itself is not touched
    // after the wait.
    if (result < 1 || result > 5) co_return std::nullopt;
    co_return static_cast<EditAccessLevelResult>(result - 1);
}

}  // namespace tessaly
