#include "app/shell/main_window.h"

namespace tessaly {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tessaly"));
    resize(1100, 720);
}

}  // namespace tessaly
