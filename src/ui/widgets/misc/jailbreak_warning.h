#pragma once

#include <QWidget>

namespace tessaly {

// The outermost wrapper of the app's content. The device is never flagged on this platform, so
// it shows its content unchanged; when first shown it starts the integrity initialisation once,
// without waiting, and whatever that gives (a failure included) the content stays.
class JailbreakWarning : public QWidget {
    Q_OBJECT
public:
    explicit JailbreakWarning(QWidget* content, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialised = false;
};

}  // namespace tessaly
