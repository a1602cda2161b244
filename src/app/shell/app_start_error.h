#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tessaly {

// The support address the start-up error screen names: TESSALY_SUPPORT_EMAIL, or the build's.
QString supportEmailAddress();

// The page shown instead of the app when start-up failed: the localised message, then the
// error's text and its stack trace in red.
class AppStartError : public QWidget {
    Q_OBJECT
public:
    AppStartError(QString error, QString stackTrace, QWidget* parent = nullptr);

    QString message() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_message;
};

}  // namespace tessaly
