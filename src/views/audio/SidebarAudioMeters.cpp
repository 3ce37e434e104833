#include "views/audio/SidebarAudioMeters.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "views/audio/AudioChannelsSupport.h"
#include "views/audio/AudioViewStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/main/AudioMeterBar.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/main/MainSidebarSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

using namespace AudioViewStyle;

SidebarAudioMeter::SidebarAudioMeter(std::shared_ptr<AudioPreviewChannel> channel, QWidget* parent)
    : QWidget(parent), channel_(std::move(channel)) {
    setObjectName("sidebarAudioMeter");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Digits of one width, so the bars of the rows start alike.
    track_ = new TabularDigitsLabel(this);
    track_->setObjectName("sidebarMeterTrack");
    track_->setTextFormat(Qt::PlainText);
    track_->setFont(caption2(*this));
    setTextColor(*track_, secondary(palette()));
    row->addWidget(track_);
    auto* bar = new AudioMeterBar(channel_.get(), Qt::Horizontal, std::nullopt, true, this);
    bar->setFixedHeight(8);
    row->addWidget(bar, 1);
    refresh();
}

void SidebarAudioMeter::refresh() {
    const auto& c = *channel_;
    track_->setText(c.outputIndex() ? formattedChannelNumber(*c.outputIndex() + 1, c.numberWidth())
                                    : QStringLiteral("-"));
}

SidebarAudioMeters::SidebarAudioMeters(AudioPreview& preview, DeviceSettings* settings, SceneViewModel& scene,
                                       QWidget* parent)
    : QWidget(parent), scene_(scene), preview_(&preview) {
    setObjectName("sidebarAudioMeters");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(recordingSymbol(AppSymbol::recordingAudio, ConnectionStatusStyle::secondary(), QSize(16, 16)));
    section_ = new MainSidebarSection(localized("MAIN_VIEW_SIDEBAR_AUDIO_SECTION_TITLE"), icon, true, this);
    section_->setContent(new QWidget);
    layout->addWidget(section_);
    connect(section_, &MainSidebarSection::expansionRequested, this,
            [this](bool expanded) { scene_.setIsMainViewSidebarAudioSectionExpanded(expanded); });
    connect(&scene, &SceneViewModel::isMainViewSidebarAudioSectionExpandedChanged, this,
            [this] { section_->setExpanded(scene_.isMainViewSidebarAudioSectionExpanded()); });
    redraw_ = new AudioChannels::RedrawScheduler(this, [this] { rebuild(); });
    redraw_->follow(preview);
    AudioChannels::onStoredChannelSettingsChanged(settings, redraw_, [this] { redraw_->schedule(); });
    rebuild();
}

void SidebarAudioMeters::redrawNow() { rebuild(); }

void SidebarAudioMeters::rebuild() {
    meters_.clear();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    bool any = false;
    if (preview_) {
        for (const auto& channel : preview_->orderedChannels()) {
            if (!channel->enabled()) continue;
            any = true;
            auto* meter = new SidebarAudioMeter(channel, content);
            column->addWidget(meter);
            meters_.push_back(meter);
        }
    }
    section_->setContent(content);
    section_->setExpanded(scene_.isMainViewSidebarAudioSectionExpanded());
    setVisible(any);
}

} // namespace kestrin
