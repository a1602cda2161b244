#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include "ui/widgets/toasts/toast_host.h"

namespace tessaly::testing {

// Every toast's text, in the order they show (a new single toast hides the previous one).
class ToastRecorder : public QObject {
public:
    ToastRecorder() { qApp->installEventFilter(this); }
    ~ToastRecorder() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* toast = dynamic_cast<ToastWidget*>(watched)) texts << toast->text();
        }
        return false;
    }
};

}  // namespace tessaly::testing
