// The sACN status output editor in the gallery, in the settings window's
// general page: switched off as a new show has it, and on and transmitting
// with edited settings.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/network/services/SACNOutputConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/settings/SettingsHome.h"

#include <QMessageBox>

namespace kestrin {
namespace {

// Shows the state's settings without handing them on (nothing transmits),
// and puts the document's own back when it closes.
class SACNOutputGalleryWindow : public SettingsHome {
public:
    SACNOutputGalleryWindow(AppCoordinator& coordinator, SceneViewModel& scene, const SACNOutputConnection& shown)
        : SettingsHome(coordinator, scene), output_(coordinator.portableSettings()->sACNOutputConnection()) {
        kept_.takeSettings(output_);
        output_.takeSettings(shown);
    }
    ~SACNOutputGalleryWindow() override { output_.takeSettings(kept_); }

private:
    SACNOutputConnection& output_;
    SACNOutputConnection kept_;
};

const GalleryRegistration sACNOutputEditor{GalleryScreen{
    QStringLiteral("settings-sacn-output"),
    {QStringLiteral("off"), QStringLiteral("on")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& scene = context.scene();
        scene.setSettingsSidebarItem(SettingsRootItem::general);
        scene.setSettingsGeneralItem(SettingsGeneralItem::sACNStatus);
        SACNOutputConnection shown;
        shown.setStatus(ConnectionStatus::disabled());
        if (state == QStringLiteral("on")) {
            shown.setEnabled(true);
            shown.setInterface(QStringLiteral("eth0"));
            shown.setUniverseNumber(4001);
            shown.setPriority(120);
            shown.setPerSlotPriority(false);
            shown.setStatus(ConnectionStatus::listening());
        }
        return std::make_unique<SACNOutputGalleryWindow>(context.coordinator(), scene, shown);
    },
    QSize(1000, 640),
}};

} // namespace
} // namespace kestrin
