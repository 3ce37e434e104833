#pragma once

#include <QMainWindow>

namespace kestrin {

// The main window; a plain frame until the application shell fills it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace kestrin
