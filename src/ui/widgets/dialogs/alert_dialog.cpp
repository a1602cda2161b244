#include "ui/widgets/dialogs/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <qcorosignal.h>

#include "ui/l10n/language.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

// Reports the end of a dialog once, also when the dialog is destroyed without finishing.
class DialogEndWatcher : public QObject {
    Q_OBJECT
public:
    explicit DialogEndWatcher(QDialog* dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogEndWatcher::report);
        connect(dialog, &QObject::destroyed, this, [this] { report(QDialog::Rejected); });
    }

signals:
    void ended(int result);

private:
    void report(int result)
    {
        if (m_reported) return;
        m_reported = true;
        emit ended(result);
    }
    bool m_reported = false;
};

AlertDialog::AlertDialog(QWidget* context, bool dismissible, int dismissResult)
    : QDialog(context ? context->window() : nullptr), m_dismissible(dismissible), m_dismissResult(dismissResult)
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("alertDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 8);
    column->setSpacing(16);
    m_title = plainLabel({}, QuorvelFont::subTitle());
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    m_title->hide();
    column->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    column->addLayout(m_content);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    m_actions->addStretch();
    column->addLayout(m_actions);
    scroll->setWidget(body);
    setMinimumWidth(320);
}

void AlertDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tessaly") : title);
}

QPushButton* AlertDialog::addAction(const QString& text, std::function<void()> onPressed, const QString& objectName)
{
    auto* button = new TextButton(std::move(onPressed), text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    m_actions->addWidget(button);
    return button;
}

void AlertDialog::addActionWidget(QWidget* widget)
{
    m_actions->addWidget(widget);
}

void AlertDialog::reject()
{
    if (m_dismissible) done(m_dismissResult);
}

QCoro::Task<int> execDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    auto* end = new DialogEndWatcher(dialog);
    dialog->open();
    const int result = co_await qCoro(end, &DialogEndWatcher::ended);
    end->deleteLater();
    if (guard) guard->deleteLater();
    co_return result;
}

QString dialogButtonText(const QString& text)
{
    return Language::locale().toUpper(text);
}

}  // namespace tessaly

#include "alert_dialog.moc"
