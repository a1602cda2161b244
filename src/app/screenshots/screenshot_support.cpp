#include "screenshot_support.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include "ui/l10n/language.h"

namespace tessaly::screenshots {

void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool saveShot(const QImage& image, const QString& file)
{
    if (!image.save(file)) {
        qWarning("Could not write %s", qPrintable(file));
        return false;
    }
    qInfo("%s", qPrintable(file));
    return true;
}

bool forEachLanguageAndWidth(const QString& outputFolder, const std::function<bool(const Shot&, int width)>& render)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
        Language::install(language);
        for (const auto& [size, width] : {std::pair{QStringLiteral("narrow"), 420}, std::pair{QStringLiteral("wide"), 1100}}) {
            const QString suffix = QStringLiteral("%1_%2.png").arg(language, size);
            const Shot shot = [&](const QString& name, const QImage& image) {
                return saveShot(image, QStringLiteral("%1/%2_%3").arg(outputFolder, name, suffix));
            };
            if (!render(shot, width)) return false;
        }
    }
    return true;
}

QImage grabAtWidth(QWidget& window, int width)
{
    for (int step = 0; step < 10 && window.width() != width; ++step) {
        window.resize(width, window.height());
        settle();
    }
    return window.grab().toImage();
}

QImage withDialog(QWidget& window, QDialog* dialog)
{
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
    const QPixmap shot = dialog->grab();
    painter.drawPixmap((image.width() - shot.width()) / 2, std::max(0, (image.height() - shot.height()) / 2), shot);
    return image;
}

QDialog* openedDialog()
{
    for (int i = 0; i < 20; ++i) {
        settle();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) return dialog;
        }
    }
    return nullptr;
}

void closeDialogs()
{
    for (int round = 0; round < 3; ++round) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->done(0);
        }
        settle();
    }
}

QImage withMenus(QWidget& window)
{
    settle();
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible()) continue;
        painter.drawPixmap(window.mapFromGlobal(menu->geometry().topLeft()), menu->grab());
        menu->close();
    }
    painter.end();
    settle();
    return image;
}

}  // namespace tessaly::screenshots
