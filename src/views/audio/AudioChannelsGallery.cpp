// The audio channel views in the gallery, over an input held in memory: the
// tiles of sixteen channels, the channel editor in its states (a selection, a
// drag with its drop box, a recording, a filter) and the channels section.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingModelState.h"
#include "models/recording/RecordingViewModel.h"
#include "views/audio/AudioChannelsFixture.h"
#include "views/audio/AudioChannelsSection.h"
#include "views/audio/AudioMeters.h"
#include "views/audio/SidebarAudioMeters.h"
#include "app/ui/MainInspectorPage.h"
#include "views/audio/AudioDelayCorrection.h"
#include "views/gallery/GalleryRegistry.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

namespace kestrin {
namespace {

// Owns the fixture and the window's models for as long as it is shown.
class GalleryAudioWindow : public QWidget {
public:
    explicit GalleryAudioWindow(int channels)
        : fixture(channels), scene(std::filesystem::path(folder.path().toStdString()) / "navigation.json", nullptr),
          view(RecordingModelConfig{}) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        std::vector<float> levels;
        for (int i = 0; i < channels; ++i) levels.push_back(float(-48 + std::fmod(i * 13.0, 46.0)));
        fixture.setLevels(levels);
    }
    ~GalleryAudioWindow() override {
        if (restore) restore();
        // The views read the scene and the fixture below until they go: they
        // go first, before this window closes and tells them it is no longer
        // active.
        for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    }
    AudioChannelEditor::Context context() { return {scene, view, fixture.preview(), nullptr, nullptr}; }

    std::function<void()> restore;

    QTemporaryDir folder;
    AudioChannelsFixture fixture;
    SceneViewModel scene;
    RecordingViewModel view;
};

void nameSome(AudioChannelsFixture& fixture) {
    const QStringList names{QStringLiteral("Lead vocal"), QStringLiteral("Choir L"), QStringLiteral("Choir R"),
                            QStringLiteral("Timecode"), QStringLiteral("Kick"), QStringLiteral("Snare")};
    for (int i = 0; i < names.size() && i < int(fixture.channels().size()); ++i) fixture.channels()[std::size_t(i)].name = names[i];
}

const GalleryRegistration channelTiles{GalleryScreen{
    QStringLiteral("audio-channel-tiles"),
    {QStringLiteral("sixteen"), QStringLiteral("sixteen-selected-reordered"), QStringLiteral("long-names")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<GalleryAudioWindow>(16);
        auto& fixture = window->fixture;
        if (state == QStringLiteral("long-names")) {
            fixture.channels()[0].name = QStringLiteral("Radio mic 4 (spare, stage left, behind the set)");
            fixture.channels()[1].name = QStringLiteral("מיקרופון ראשי");
            fixture.channels()[2].name = QStringLiteral("<b>not bold</b>");
        } else {
            nameSome(fixture);
        }
        fixture.setTimecodeChannel(3);
        if (state == QStringLiteral("sixteen-selected-reordered")) {
            fixture.channels()[5].isEnabled = false;
            fixture.channels()[6].isEnabled = false;
            fixture.setAudioChannelOrder({1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
            window->scene.audioChannelSelection()->selectAll({4, 5, 6});
        }
        fixture.rebuild();
        auto* editor = new AudioChannelEditor(window->context(), window.get());
        window->layout()->addWidget(editor);
        qobject_cast<QVBoxLayout*>(window->layout())->addStretch(1);
        return window;
    },
    QSize(880, 760),
}};

const GalleryRegistration channelEditor{GalleryScreen{
    QStringLiteral("audio-channel-editor"),
    {QStringLiteral("six"), QStringLiteral("dragging"), QStringLiteral("recording"), QStringLiteral("filter-disabled"),
     QStringLiteral("empty")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<GalleryAudioWindow>(state == QStringLiteral("empty") ? 0 : 6);
        auto& fixture = window->fixture;
        nameSome(fixture);
        if (fixture.channels().size() == 6) {
            fixture.channels()[2].isEnabled = false;
            fixture.channels()[4].level = 2.4f;
        }
        fixture.rebuild();
        auto* selection = window->scene.audioChannelSelection();
        if (state == QStringLiteral("recording")) window->view.setRecordingButtonState(RecordButtonState::started);
        if (state == QStringLiteral("filter-disabled")) window->scene.setAudioChannelFilter(AudioChannelFilter::disabled);
        if (state != QStringLiteral("empty")) selection->selectAll({1, 4});
        auto* editor = new AudioChannelEditor(window->context(), window.get());
        window->layout()->addWidget(editor);
        qobject_cast<QVBoxLayout*>(window->layout())->addStretch(1);
        editor->setFixedWidth(760);
        editor->redrawNow();
        if (state == QStringLiteral("dragging")) {
            editor->dragItems({1, 4});
            // The pointer over the left half of the tile of channel 4.
            auto delegate = editor->dropDelegate(3);
            delegate.dropEntered(10);
            editor->redrawNow();
        }
        return window;
    },
    QSize(800, 480),
}};

const GalleryRegistration channelsSection{GalleryScreen{
    QStringLiteral("audio-channels-section"),
    {QStringLiteral("eight"), QStringLiteral("sixteen-meters"), QStringLiteral("sixteen-edit"),
     QStringLiteral("delay-correction"), QStringLiteral("delay-correction-compact"), QStringLiteral("sidebar-meters")},
    [](GalleryContext& gallery, const QString& state) -> std::unique_ptr<QWidget> {
        const bool many = state.startsWith(QStringLiteral("sixteen"));
        auto window = std::make_unique<GalleryAudioWindow>(many ? 16 : 8);
        auto& fixture = window->fixture;
        nameSome(fixture);
        fixture.setTimecodeChannel(3);
        if (many) {
            fixture.channels()[9].isEnabled = false;
            fixture.setAudioChannelOrder({1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
            window->scene.audioChannelSelection()->selectAll({2});
        }
        fixture.rebuild();
        if (state == QStringLiteral("sixteen-edit")) window->scene.setAudioChannelDisplayMode(AudioChannelDisplayMode::edit);
        if (state == QStringLiteral("sidebar-meters")) {
            // The main window's sidebar column, expanded, two channels not recorded.
            fixture.channels()[2].isEnabled = false;
            fixture.channels()[5].isEnabled = false;
            fixture.setAudioChannelOrder({1, 0, 2, 3, 4, 5, 6, 7});
            fixture.rebuild();
            window->scene.setIsMainViewSidebarAudioSectionExpanded(true);
            auto* sidebar = new SidebarAudioMeters(fixture.preview(), nullptr, window->scene, window.get());
            sidebar->setFixedWidth(184);
            window->layout()->addWidget(sidebar);
            qobject_cast<QVBoxLayout*>(window->layout())->addStretch(1);
            return window;
        }
        if (state.startsWith(QStringLiteral("delay-correction"))) {
            if (auto* device = gallery.coordinator().deviceSettings()) {
                const double before = device->audioOffset();
                device->setAudioOffset(0.04);
                window->restore = [device, before] { device->setAudioOffset(before); };
                auto* delay = new AudioDelayCorrection(*device, window.get());
                if (state.endsWith(QStringLiteral("compact"))) delay->setHorizontalSizeClass(HorizontalSizeClass::compact);
                window->layout()->addWidget(delay);
                qobject_cast<QVBoxLayout*>(window->layout())->addStretch(1);
            }
            return window;
        }
        auto* section = new AudioChannelsSection(window->context(), window.get());
        window->layout()->addWidget(section);
        qobject_cast<QVBoxLayout*>(window->layout())->addStretch(1);
        return window;
    },
    QSize(820, 900),
}};

} // namespace
} // namespace kestrin
