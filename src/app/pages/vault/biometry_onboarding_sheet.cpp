/*
 * Shows a window-modal sheet on which the user picks biometric unlock or password only, and
 * applies the pick when "Continue" is pressed. The constructor builds the widgets without their
 * texts and gives them object names; retranslate then finds them by name and fills them in, at the
 * start and after each language change. A click on a radio button and a tap on its row both end in
 * choose, which keeps the stored choice and the buttons in step. Only the biometric choice starts
 * asynchronous work, which may outlast the sheet.
 */
#include "app/pages/vault/biometry_onboarding_sheet.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/vaults/biometry_flags.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {

namespace {

// A row of the choice: the radio button, its text and the picture at the end; a tap anywhere on
// it chooses it.
QWidget* choiceRow(QRadioButton* radio, const QString& asset, std::function<void()> onTap)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 24, 8);
    line->setSpacing(12);
    line->addWidget(radio);
    // The text apart from the button, so that it wraps on a narrow window.
    QLabel* text = plainLabel({}, QuorvelFont::bodyNormal(), row);
    // retranslate finds this label by the radio's name plus "Text", so the radio must have its
    // object name before the row is built.
    text->setObjectName(radio->objectName() + QStringLiteral("Text"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    auto* picture = new QLabel(row);
    picture->setPixmap(SvgIcon(asset, QSize(24, 24), palette::color(palette::kIconGrey), row->devicePixelRatioF()));
    line->addWidget(picture);
    // The radio and the labels belong to row, which is handed to the clickable area together with
    // the tap handler.
    return new ClickableArea(std::move(onTap), row, {}, true);
}

}  // namespace

OnBoardBiometryView::OnBoardBiometryView(QWidget* context)
    : QDialog(context ? context->window() : nullptr),
      m_biometry(new QRadioButton),
      m_password(new QRadioButton)
{
    setObjectName(QStringLiteral("biometrySheet"));
    // Blocks the window the sheet belongs to, not the whole application.
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 8, 0);
    column->setSpacing(0);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("biometrySheetClose"));
    close->setIcon(materialButtonIcon(MaterialGlyph::close, 24, palette::color(palette::kIconGrey)));
    close->setIconSize(QSize(24, 24));
    close->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    column->addWidget(close, 0, Qt::AlignRight);
    column->addSpacing(32);
    QLabel* title = plainLabel({}, QuorvelFont::subTitle(), this);
    title->setObjectName(QStringLiteral("biometrySheetTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Normal);
    title->setFont(titleFont);
    title->setContentsMargins(24, 0, 24, 0);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(24);

    // Neither is checked at first: the choice starts as none.
    auto* group = new QButtonGroup(this);
    // Radio buttons exclude each other by themselves only under the same parent, and each of these
    // ends up in its own row. Without the group both could be checked at once.
    group->setExclusive(true);
    m_biometry->setObjectName(QStringLiteral("biometryOption"));
    m_password->setObjectName(QStringLiteral("passwordOnlyOption"));
    group->addButton(m_biometry);
    group->addButton(m_password);
    // Listens to clicked, which setChecked does not emit, so the setChecked call in choose cannot
    // lead back here.
    connect(m_biometry, &QRadioButton::clicked, this, [this] { choose(true); });
    connect(m_password, &QRadioButton::clicked, this, [this] { choose(false); });
    column->addWidget(choiceRow(m_biometry, Assets::fingerprint.path(), [this] { choose(true); }));
    column->addWidget(choiceRow(m_password, Assets::lock.path(), [this] { choose(false); }));
    column->addSpacing(12);

    auto* note = new QWidget(this);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(24, 0, 24, 0);
    auto* info = new QLabel(note);
    info->setPixmap(materialIcon(MaterialGlyph::info, 18, palette::color(palette::kMutedSlate), devicePixelRatioF()));
    noteRow->addWidget(info);
    QLabel* noteText = plainLabel({}, QuorvelFont::hintRegular(), note);
    noteText->setObjectName(QStringLiteral("biometrySheetNote"));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    column->addSpacing(12);
    auto* proceed = new ElevatedButton([this] { onContinuePressed(); }, {}, this);
    proceed->setObjectName(QStringLiteral("biometryContinueButton"));
    column->addWidget(proceed, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    // Leaves 24 pixels on each side of the window within fixed bounds: a window 400 wide gives
    // 352, one of 300 gives 280 instead of 252, and one of 1200 gives 520. Without a context the
    // width is 420.
    const int width = context ? std::clamp(context->window()->width() - 48, 280, 520) : 420;
    // Equal minimum and maximum fix the width and leave the height free, which showEvent relies
    // on.
    setMinimumWidth(width);
    setMaximumWidth(width);
    // Must come after every named widget exists, since retranslate uses the results of findChild
    // without a null check.
    retranslate();
}

void OnBoardBiometryView::choose(bool biometry)
{
    // Set here for both paths: a tap on the row does not touch the radio button, so it is also
    // checked by code below.
    m_choice = biometry;
    (biometry ? m_biometry : m_password)->setChecked(true);
}

void OnBoardBiometryView::retranslate()
{
    setWindowTitle(tr("Biometric authentication"));
    findChild<QLabel*>(QStringLiteral("biometrySheetTitle"))->setText(tr("Biometric authentication"));
    findChild<QToolButton*>(QStringLiteral("biometrySheetClose"))->setToolTip(tr("Close"));
    const std::pair<QRadioButton*, QString> options[] = {
        {m_biometry, tr("Unlock with fingerprint or facial recognition")},
        {m_password, tr("Unlock with password only")},
    };
    for (const auto& [radio, text] : options) {
        radio->setAccessibleName(text);
        // Matches the name given in choiceRow; renaming one side alone would leave findChild with
        // a null result.
        findChild<QLabel*>(radio->objectName() + QStringLiteral("Text"))->setText(text);
    }
    findChild<QLabel*>(QStringLiteral("biometrySheetNote"))->setText(tr("You will be able to change this setting later"));
    findChild<QPushButton*>(QStringLiteral("biometryContinueButton"))->setText(tr("Continue"));
}

void OnBoardBiometryView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Only ever makes the sheet taller: at a height of 300, a needed 360 resizes it and a needed 280
// does not. heightForWidth returns -1 when the layout has no such dependency, which also changes
// nothing. The base class is called last, so it sees the final size.
void OnBoardBiometryView::showEvent(QShowEvent* event)
{
    // The toolkit sizes a window for the width it would like; the sheet's width is set, and its
    // wrapped texts need the height of that width.
    if (const int needed = heightForWidth(width()); needed > height()) resize(width(), needed);
    QDialog::showEvent(event);
}

QCoro::Task<> OnBoardBiometryView::onContinuePressed()
{
    // Comparing an optional with true covers two cases at once: an empty choice and false both
    // differ from true, so both just close the sheet.
    if (m_choice != true) {
        done(QDialog::Accepted);
        co_return;
    }
    // The sheet can be closed and destroyed while activation is still running, so the callbacks
    // hold a guarded pointer in place of this.
    QPointer<OnBoardBiometryView> self(this);
    // Only a sheet still open closes and speaks.
    std::function<void()> onError = [self] {
        if (!self) return;
        self->done(QDialog::Accepted);
        TessalyNotifications::error(tr("Cannot activate biometry"));
    };
    std::function<void()> onSuccess = [self] {
        if (!self) return;
        self->done(QDialog::Accepted);
        TessalyNotifications::success(tr("Biometry activated"));
    };
    // Nothing after this await may use a member, as the sheet can be gone by then. The callbacks
    // do the closing, so the sheet stays open while activation runs.
    co_await enableBiometryForCurrentVault(std::move(onError), std::move(onSuccess));
}

QCoro::Task<> showOnBoardBiometrySheet(QWidget* context)
{
    co_await execDialog(new OnBoardBiometryView(context));
}

}  // namespace tessaly
