#pragma once

#include "families/eos/model/EosDiscovery.h"
#include "views/settings/connections/FoundDevicesViews.h"

#include <QPointer>

namespace kestrin {

class EosConnection;
class PortableSettings;

// One found console under an Eos connection's form: its name, a use button
// that points the connection at it, and its host.
class EosConsolesListItem : public FoundDeviceRow {
    Q_OBJECT
public:
    EosConsolesListItem(const EosDiscovery::Console& console, EosConnection* connection, QWidget* parent = nullptr);

private:
    EosDiscovery::Console console_;
    QPointer<EosConnection> connection_;
};

// The found Eos consoles under an Eos connection's form, each with a button
// that points the connection at it. Follows the discovery. Main thread.
class EosConsolesList : public FoundDevicesSection {
    Q_OBJECT
public:
    EosConsolesList(PortableSettings& document, EosConnection& connection, QWidget* parent = nullptr);

private:
    void build();

    PortableSettings& document_;
    QPointer<EosConnection> connection_;
};

} // namespace kestrin
