#pragma once

#include "models/network/ConnectionBase.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

namespace kestrin {

// What the connection editors' gallery screens share: one connection's
// editor in a padded column, the connection kept alive as long as the
// picture.
class ConnectionEditorSheet : public QWidget {
public:
    // A subclass that needs more around the editor first may pass none and
    // insert its own at the top.
    ConnectionEditorSheet(std::shared_ptr<ConnectionBase> connection, QWidget* editor)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        if (editor) layout->addWidget(editor);
        layout->addStretch(1);
    }

private:
    std::shared_ptr<ConnectionBase> connection_;
};

// The sheet of the editor that make builds over the connection.
template <class C, class Make>
std::unique_ptr<QWidget> connectionEditorSheet(std::shared_ptr<C> connection, Make make) {
    QWidget* editor = make(*connection);
    return std::make_unique<ConnectionEditorSheet>(std::move(connection), editor);
}

} // namespace kestrin
