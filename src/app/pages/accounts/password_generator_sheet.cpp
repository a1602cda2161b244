/*
 * Offers four generated secrets side by side and returns the one that is picked. A new length,
 * from the buttons or the slider, goes through setLength() to regenerate(), which draws all four
 * anew, and on to showValues(), which fills the labels and moves the slider to match. The row
 * index ties together a row's texts, label and value. showPasswordGeneratorBottomSheet() waits for
 * the dialog to finish and then reads the value that choose() stored.
 */
#include "app/pages/accounts/password_generator_sheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/account_widgets.h"
#include "stories/generators/passphrase.h"
#include "stories/generators/tessaly_password_generator.h"
#include "ui/l10n/language.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kFaintNavy)));
    return line;
}

}  // namespace

// A null context gives a sheet without a parent, and showEvent() then leaves its size and place
// alone. The labels and the slider must all exist before the closing regenerate() call, which
// writes to them.
PasswordGeneratorSheet::PasswordGeneratorSheet(QWidget* context)
    : QDialog(context ? context->window() : nullptr), m_length(kGeneratorInitialLength)
{
    setObjectName(QStringLiteral("passwordGeneratorSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QCoreApplication::translate("PasswordGenerator", "Password generator"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);

    auto* header = new QHBoxLayout;
    header->addWidget(cardIconButton("regenerateButton", MaterialGlyph::autorenew, QCoreApplication::translate("PasswordGenerator", "Regenerate"), [this] { regenerate(); }, 24));
    QLabel* title = plainLabel(QCoreApplication::translate("PasswordGenerator", "Password generator"), QuorvelFont::bodyExtraBold());
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 1);
    header->addWidget(cardIconButton("closeGeneratorButton", MaterialGlyph::close, QCoreApplication::translate("PasswordGenerator", "Close"), [this] { reject(); }, 24));
    column->addLayout(header);

    // The order here must match the names below and the order in which regenerate() fills
    // m_values, since one index is used for all of them.
    const std::array<std::pair<QString, QString>, 4> rows{{
        {QCoreApplication::translate("PasswordGenerator", "With special characters"), QCoreApplication::translate("PasswordGenerator", "12 characters minimum recommended")},
        {QCoreApplication::translate("PasswordGenerator", "Without special characters"), QCoreApplication::translate("PasswordGenerator", "13 characters minimum recommended")},
        {QCoreApplication::translate("PasswordGenerator", "Numeric pin"), QString()},
        {QCoreApplication::translate("PasswordGenerator", "Easy to remember"), QCoreApplication::translate("PasswordGenerator", "6 words minimum recommended (length 10 on the slider)")},
    }};
    static constexpr std::array<const char*, 4> names{"generatedWithSpecials", "generatedWithoutSpecials", "generatedPin",
                                                      "generatedPassphrase"};
    for (int i = 0; i < 4; ++i) {
        column->addWidget(divider());
        auto* content = new QWidget;
        auto* rowLayout = new QHBoxLayout(content);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        QLabel* heading = plainLabel(rows[static_cast<std::size_t>(i)].first, QuorvelFont::bodySemiBold());
        heading->setWordWrap(true);
        texts->addWidget(heading);
        if (!rows[static_cast<std::size_t>(i)].second.isEmpty()) {
            QLabel* hint = plainLabel(rows[static_cast<std::size_t>(i)].second, QuorvelFont::hintItalic());
            hint->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kMutedSlate)));
            hint->setWordWrap(true);
            texts->addWidget(hint);
        }
        QLabel* value = plainLabel({}, QuorvelFont::subTitle());
        value->setObjectName(QString::fromLatin1(names[static_cast<std::size_t>(i)]));
        value->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kBrightBlue)));
        // A password has no place to break: it never widens the sheet beyond its window, and its
        // font shrinks until it is seen whole. The passphrase wraps between its words.
        value->setWordWrap(true);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The label is still empty here; the minimum keeps room for one line of text at the font's
        // present size.
        value->setMinimumHeight(value->fontMetrics().height());
        if (i != 3) shrinkFontToFit(value);
        texts->addWidget(value);
        m_labels[static_cast<std::size_t>(i)] = value;
        rowLayout->addLayout(texts, 1);
        auto* copyIcon = new QLabel;
        copyIcon->setPixmap(materialIcon(MaterialGlyph::contentCopy, 20, palette::color(palette::kIconGrey), devicePixelRatioF()));
        rowLayout->addWidget(copyIcon);
        // The index is captured by value, so each row keeps its own number after the loop has
        // moved on.
        auto* area = new ClickableArea([this, i] { choose(i); }, content, {}, true);
        area->setObjectName(QStringLiteral("generatorRow_%1").arg(i));
        area->setAccessibleName(rows[static_cast<std::size_t>(i)].first);
        column->addWidget(area);
    }

    column->addWidget(divider());
    column->addWidget(plainLabel(QCoreApplication::translate("PasswordGenerator", "Customize length"), QuorvelFont::bodySemiBold()));
    auto* lengthRow = new QHBoxLayout;
    m_lengthLabel = plainLabel({}, QuorvelFont::bodySemiBold());
    m_lengthLabel->setObjectName(QStringLiteral("generatorLength"));
    lengthRow->addWidget(m_lengthLabel);
    lengthRow->addWidget(cardIconButton("lengthMinusButton", MaterialGlyph::remove, QCoreApplication::translate("PasswordGenerator", "Shorter"), [this] {
        // The step starts from m_length and not from the slider's position. If it gives back the
        // current length, setLength() returns early and the secrets stay.
        setLength(stepGeneratorLength(m_length, -1));
    }));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("lengthSlider"));
    m_slider->setAccessibleName(QCoreApplication::translate("PasswordGenerator", "Customize length"));
    m_slider->setRange(0, kGeneratorSliderSteps);
    m_slider->setPageStep(1);
    lengthRow->addWidget(m_slider, 1);
    lengthRow->addWidget(cardIconButton("lengthPlusButton", MaterialGlyph::add, QCoreApplication::translate("PasswordGenerator", "Longer"), [this] {
        setLength(stepGeneratorLength(m_length, +1));
    }));
    column->addLayout(lengthRow);
    // Connected after the range is set, so setting up the slider generates nothing. Moves made by
    // showValues() are blocked there, which leaves the user's moves to arrive here.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) { setLength(lengthForSliderPosition(position)); });
    regenerate();
}

void PasswordGeneratorSheet::showEvent(QShowEvent* event)
{
    // A sheet along the bottom edge of its window, as wide as the window allows.
    if (QWidget* window = parentWidget()) {
        const QRect frame = window->geometry();
        // For a window at x 100, y 50 that is 1000 wide and 700 high, and a sheet 400 high, the
        // width is 640, x is 100 + 180 = 280 and y is 50 + 300 = 350. A window 500 wide gets a
        // sheet of 500. A sheet taller than its window starts at the window's top edge, because
        // the offset is never below 0.
        const int width = std::min(640, frame.width());
        resize(width, sizeHint().height());
        move(frame.x() + (frame.width() - width) / 2, frame.y() + std::max(0, frame.height() - height()));
    }
    QDialog::showEvent(event);
}

// An unchanged length returns early; otherwise secrets the user is looking at would be replaced
// for no reason. The length is taken as given, without a range check, so callers must pass one the
// generators accept.
void PasswordGeneratorSheet::setLength(int length)
{
    if (length == m_length) return;
    m_length = length;
    regenerate();
}

// All four values are replaced together, so a value not yet chosen is lost. The PIN takes no
// length and is the same size at each slider position. The passphrase reads the current language
// on each call.
void PasswordGeneratorSheet::regenerate()
{
    m_values[0] = QString::fromStdString(TessalyPasswordGenerator::generateRandomPassword(m_length));
    m_values[1] = QString::fromStdString(TessalyPasswordGenerator::generateRandomPasswordWithoutSpecialCharacters(m_length));
    m_values[2] = QString::fromStdString(TessalyPasswordGenerator::generateRandomDigicode());
    m_values[3] = QString::fromStdString(Passphrase::generate(passphraseLocaleKey(Language::locale()).toStdString(), m_length));
    showValues();
}

void PasswordGeneratorSheet::showValues()
{
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        m_labels[i]->setText(m_values[i]);
        // Runs after the new text is set, because the fitting depends on that text.
        refitFontToText(m_labels[i]);
    }
    m_lengthLabel->setText(QString::number(m_length));
    // Without the blocker, setValue() would emit valueChanged and lead back into setLength().
    // Where a position does not map back to exactly the same length, that would change the length
    // just set and generate again. The block ends with this method.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(sliderPositionForLength(m_length));
}

// The row must be 0 to 3, as the index is not checked. The value is stored before accept(), since
// the code waiting on the dialog reads chosen() once it has finished.
void PasswordGeneratorSheet::choose(int row)
{
    m_chosen = m_values[static_cast<std::size_t>(row)];
    // Closed first: the toast then shows over the window, not over the closing sheet.
    accept();
    copyValueWithToast(m_chosen, QCoreApplication::translate("PasswordGenerator", "Password"), true);
}

// The guarded pointer turns null if the sheet is destroyed during the wait, for example along with
// its parent window; the result is then empty, as it is after a plain close.
QCoro::Task<std::optional<QString>> showPasswordGeneratorBottomSheet(QWidget* context)
{
    QPointer<PasswordGeneratorSheet> sheet = new PasswordGeneratorSheet(context);
    const int result = co_await execDialog(sheet);
    // The sheet is deleted later, never before this turn ends.
    if (result != QDialog::Accepted || !sheet || sheet->chosen().isEmpty()) co_return std::nullopt;
    co_return sheet->chosen();
}

}  // namespace tessaly
