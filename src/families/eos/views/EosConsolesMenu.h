#pragma once

#include "families/eos/model/EosDiscovery.h"
#include "views/settings/connections/FoundDevicesViews.h"

#include <QAction>
#include <QUuid>

#include <memory>
#include <optional>

namespace kestrin {

class EosDiscoveryServiceLive;

// One found console in the consoles menu: "name (host)", as the console
// gave them.
class EosConsolesMenuItem : public QAction {
    Q_OBJECT
public:
    EosConsolesMenuItem(const EosDiscovery::Console& console, bool enabled, QObject* parent = nullptr);
    const QUuid& consoleId() const { return consoleId_; }
    static QString title(const EosDiscovery::Console& console);

private:
    QUuid consoleId_;
};

// The consoles the Eos discovery found, one item each, or a single disabled
// none text. Choosing a console adds a connection for it through the
// document, as the add menu does, and selects it. Follows the discovery
// while shown. Main thread.
class EosConsolesMenu : public FoundDevicesMenu {
    Q_OBJECT
public:
    EosConsolesMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

    // The found console of that id becomes a connection; its id, or none.
    std::optional<QUuid> add(const QUuid& consoleId);

private:
    void bind();
    void build();

    std::weak_ptr<EosDiscoveryServiceLive> discovery_;
};

} // namespace kestrin
