#pragma once

#include <QMainWindow>

namespace tessaly {

// The app's single top-level window; the screens fill its central area.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace tessaly
