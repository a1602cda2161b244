/*
 * Builds the parts shared by the payment creation and edition pages. A page makes its fields with
 * paymentField, hands them to a PaymentForm row by row, calls finish() for the button, and puts
 * the form in a scrolling frame with framePaymentPage. The button and the keyboard both end in
 * submit(), which calls onValid only when the fields pass. An edition page can add
 * replaceWhenGone, which swaps the form for a notice.
 */
#include "app/pages/payments/payment_widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/inputs/form_keyboard.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"

namespace tessaly {

FreezeSafeTextFormField* paymentField(const PaymentFieldSpec& spec)
{
    FreezeSafeTextFormField::Options options;
    options.label = spec.label;
    options.hint = spec.hint;
    options.autofocus = spec.autofocus;
    options.autocorrect = false;
    options.suggestions = false;
    options.personalisedLearning = false;
    options.spellCheck = false;
    options.keyboardType = spec.keyboard;
    options.validator = spec.validator;
    options.formatters = spec.formatters;
    options.maxLength = spec.maxLength;
    options.capitalization = spec.capitalization;
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(QString::fromLatin1(spec.name));
    field->lineEdit()->setObjectName(QString::fromLatin1(spec.name) + QStringLiteral("Input"));
    field->lineEdit()->setAccessibleName(spec.label);
    if (spec.optional) FormKeyboard::markOptional(field);
    return field;
}

PaymentForm::PaymentForm(bool isCreation, std::function<void()> onValid, QWidget* parent)
    : QWidget(parent), m_onValid(std::move(onValid)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(24, 16, 24, 16);
    m_column->setSpacing(12);
    // Enter goes through the same submit() as the button, so a disabled form ignores it too.
    new FormKeyboard(this, isCreation, [this] { submit(); });
}

void PaymentForm::addRow(const std::vector<FreezeSafeTextFormField*>& fields)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (FreezeSafeTextFormField* field : fields) {
        m_fields.push_back(field);
        row->addWidget(field, 1);
    }
    m_column->addLayout(row);
}

// To be called once, after the last addRow: the button and the closing stretch are appended below
// the rows added so far. A setEnabled() made earlier is not lost, since m_enabled is applied to
// the new button at the end.
void PaymentForm::finish()
{
    m_save = new ElevatedButton([this] { submit(); }, QCoreApplication::translate("PaymentForm", "Save"));
    m_save->setObjectName(QStringLiteral("paymentSaveButton"));
    m_save->setAccessibleName(m_save->text());
    m_save->setIcon(materialButtonIcon(MaterialGlyph::check, 20, Qt::white));
    m_column->addSpacing(12);
    m_column->addWidget(m_save, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    m_save->setEnabled(m_enabled);
}

void PaymentForm::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_save) m_save->setEnabled(enabled);
}

void PaymentForm::submit()
{
    if (!m_enabled) return;
    bool valid = true;
    // validate() stands before `&&` so that it runs even after a failure: with the first and third
    // fields wrong, both are validated in one go, not just the first.
    for (FreezeSafeTextFormField* field : m_fields) valid = field->validate() && valid;
    if (valid) m_onValid();
}

QWidget* paymentGoneNotice(const QString& text)
{
    auto* gone = new QLabel(text);
    gone->setObjectName(QStringLiteral("paymentGoneText"));
    gone->setAlignment(Qt::AlignCenter);
    gone->setWordWrap(true);
    return gone;
}

QScrollArea* framePaymentPage(QWidget* page, const QString& title, QWidget* body)
{
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto back = [page] {
        // A late or repeated back does nothing once another page lies on top of this one.
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == page) navigator->maybePop();
    };
    column->addWidget(new PageAppBar(title, back));
    backOnEscape(page, back);
    auto* scroll = plainScrollArea(new QScrollArea);
    scroll->setWidget(body);
    capContentWidth(scroll);
    column->addWidget(scroll, 1);
    askBeforeDiscardingChanges(page, changedSinceNow(body));
    return scroll;
}

void replaceWhenGone(QWidget* page, QScrollArea* body, std::function<bool(Subscriber&)> isPresent, QString notice)
{
    // The subscriber's callback needs the check and the check needs the subscriber, so the
    // callback holds a shared, still empty function that is filled in just below. It must be
    // filled before it is first called.
    auto check = std::make_shared<std::function<void()>>();
    auto* subscriber = new RebuildSubscriber(page, [check] { (*check)(); });
    *check = [subscriber, body, isPresent = std::move(isPresent), notice = std::move(notice)] {
        // Old subscriptions go first; isPresent then subscribes anew to what it reads, so they do
        // not pile up over repeated checks. When the item is gone, setWidget deletes the form
        // along with its fields.
        subscriber->clear();
        if (isPresent(subscriber->subscriber())) return;
        // Queued rebuild: the form is inside none of its own handlers here.
        body->setWidget(paymentGoneNotice(notice));
    };
    (*check)();
}

}  // namespace tessaly
