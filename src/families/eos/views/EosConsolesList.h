#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrin {

class EosConnection;
class PortableSettings;

// The found Eos consoles under an Eos connection's form, each with a button
// that points the connection at it. Follows the discovery. Main thread.
class EosConsolesList : public QWidget {
    Q_OBJECT
public:
    EosConsolesList(PortableSettings& document, EosConnection& connection, QWidget* parent = nullptr);

private:
    void build();

    PortableSettings& document_;
    QPointer<EosConnection> connection_;
    QWidget* rows_;
};

} // namespace kestrin
