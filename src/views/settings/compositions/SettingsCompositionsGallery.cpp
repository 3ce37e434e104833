// The compositions page of the settings window in the gallery: one
// composition, several, a long right-to-left name, a shared OSC number, and
// the notes for none and for several selected.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "views/composition/CompositionGalleryFixture.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/settings/SettingsHome.h"

#include <QMessageBox>

namespace kestrin {
namespace {

class GalleryCompositionsWindow : public SettingsHome {
public:
    GalleryCompositionsWindow(AppCoordinator& coordinator, SceneViewModel& scene,
                              std::unique_ptr<CompositionGalleryFixture> fixture)
        : SettingsHome(coordinator, scene), scene_(scene), fixture_(std::move(fixture)) {}
    ~GalleryCompositionsWindow() override {
        // The pages go before the compositions they show.
        delete centralWidget();
        scene_.setSettingsCompositionsItems({});
        fixture_.reset();
    }

private:
    SceneViewModel& scene_;
    std::unique_ptr<CompositionGalleryFixture> fixture_;
};

std::set<SettingsCompositionsItem> items(const std::vector<std::shared_ptr<Composition>>& compositions) {
    std::set<SettingsCompositionsItem> selected;
    for (const auto& composition : compositions)
        if (composition) selected.insert(SettingsCompositionsItem::composition(composition->id()));
    return selected;
}

const GalleryRegistration compositionsPage{GalleryScreen{
    QStringLiteral("settings-compositions"),
    {QStringLiteral("one"), QStringLiteral("several"), QStringLiteral("long-rtl"), QStringLiteral("shared-osc-id"),
     QStringLiteral("none-selected"), QStringLiteral("several-selected")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& document = *context.coordinator().portableSettings();
        auto& scene = context.scene();
        auto fixture = std::make_unique<CompositionGalleryFixture>(document);
        std::vector<std::shared_ptr<Composition>> selected;
        if (state == QLatin1String("one")) {
            auto only = fixture->add(QString(), 1920, 1080);
            fixture->activate(only);
            selected = {only};
        } else {
            auto hd = fixture->add(QString(), 1280, 720);
            auto main = fixture->add(QStringLiteral("Main stage"), 1920, 1080);
            auto uhd = fixture->add(QString(), 3840, 2160);
            auto portrait = fixture->add(QStringLiteral("Lobby screen"), 1080, 1920);
            auto wide = fixture->add(QStringLiteral("Wide cyclorama"), 16384, 9216);
            fixture->activate(main);
            if (state == QLatin1String("several")) selected = {main};
            if (state == QLatin1String("long-rtl")) {
                auto long_ = fixture->add(galleryLongRightToLeftName(), 1920, 1080);
                selected = {long_};
            }
            if (state == QLatin1String("shared-osc-id")) {
                wide->setOscId(main->oscId());
                selected = {wide};
            }
            if (state == QLatin1String("several-selected")) selected = {hd, uhd, portrait};
        }
        scene.setSettingsSidebarItem(SettingsRootItem::compositions);
        scene.setSettingsCompositionsItems(items(selected));
        return std::make_unique<GalleryCompositionsWindow>(context.coordinator(), scene, std::move(fixture));
    },
    QSize(1100, 760),
}};

} // namespace
} // namespace kestrin
