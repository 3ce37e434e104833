#pragma once

#include "models/capture/AudioPreview.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace kestrin {

class DeviceSettings;
class MainSidebarSection;
class SceneViewModel;
namespace AudioChannels {
class RedrawScheduler;
}

// One compact meter of the sidebar: the recorded track number and a thin bar.
class SidebarAudioMeter : public QWidget {
    Q_OBJECT
public:
    explicit SidebarAudioMeter(std::shared_ptr<AudioPreviewChannel> channel, QWidget* parent = nullptr);
    QLabel* trackLabel() const { return track_; }
    void refresh();

private:
    std::shared_ptr<AudioPreviewChannel> channel_;
    QLabel* track_;
};

// The sidebar's audio section: one compact meter per recorded channel, in
// recording order; gone while no channel is recorded. Its expansion lives in
// the scene model. Main thread.
class SidebarAudioMeters : public QWidget {
    Q_OBJECT
public:
    // settings: tells of order changes; may be none.
    SidebarAudioMeters(AudioPreview& preview, DeviceSettings* settings, SceneViewModel& scene, QWidget* parent = nullptr);
    MainSidebarSection* section() const { return section_; }
    const std::vector<SidebarAudioMeter*>& meters() const { return meters_; }
    void redrawNow();

private:
    void rebuild();
    SceneViewModel& scene_;
    QPointer<AudioPreview> preview_;
    MainSidebarSection* section_;
    AudioChannels::RedrawScheduler* redraw_;
    std::vector<SidebarAudioMeter*> meters_;
};

} // namespace kestrin
