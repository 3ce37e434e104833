#pragma once

#include "views/settings/connections/FoundDevicesViews.h"

#include <QUuid>

#include <memory>
#include <optional>

namespace kestrin {

class EosDiscoveryServiceLive;

// The consoles the Eos discovery found, one item each ("name (host)"), or a
// single disabled none text. Choosing a console adds a connection for it
// through the document, as the add menu does, and selects it. Follows the
// discovery while shown. Main thread.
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
