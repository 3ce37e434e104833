#include "views/main/MainWindow.h"

#include <QLabel>

namespace kestrin {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Kestrin");
    auto* label = new QLabel(tr("Kestrin"), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1024, 640);
}

} // namespace kestrin
