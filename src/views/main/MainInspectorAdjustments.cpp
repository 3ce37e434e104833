#include "views/main/MainInspectorAdjustments.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingViewModel.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/main/ResolutionContainer.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

InspectorAdjustmentsView::InspectorAdjustmentsView(DeviceSettings& deviceSettings,
                                                   RecordingViewModel& recordingViewModel, QWidget* parent)
    : QWidget(parent), deviceSettings_(&deviceSettings), recordingViewModel_(&recordingViewModel),
      framing_(new QGroupBox(this)),
      horizontal_(new QCheckBox(localized("SETTINGS_RECORDING_FLIP_HORIZONTAL_LABEL"), framing_)),
      vertical_(new QCheckBox(localized("SETTINGS_RECORDING_FLIP_VERTICAL_LABEL"), framing_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    // The camera, focus, exposure, white-balance and light sections have no
    // content on this system; framing is the one section shown.
    auto* section = new QVBoxLayout(framing_);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new QLabel(framing_);
    icon->setPixmap(ConnectionStatusStyle::symbol(AppSymbol::adjustmentsFraming, palette().color(QPalette::WindowText),
                                                  QSize(16, 16)));
    auto* title = new QLabel(localized("COMMON_ADJUSTMENTS_FRAMING_SECTION_TITLE"), framing_);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(icon);
    header->addWidget(title);
    header->addStretch(1);
    section->addLayout(header);
    auto* form = new QFormLayout;
    section->addLayout(form);
    auto* switches = new QVBoxLayout;
    switches->addWidget(horizontal_);
    switches->addWidget(vertical_);
    form->addRow(localized("SETTINGS_RECORDING_FLIP_LABEL"), switches);
    // The switches' marks in the accent colour; their titles keep the text's.
    for (QCheckBox* box : {horizontal_, vertical_}) {
        QPalette tinted = box->palette();
        tinted.setColor(QPalette::Text, ResolutionContainer::accentColor());
        box->setPalette(tinted);
    }
    column->addWidget(framing_);
    column->addStretch(1);

    // Only what the operator toggles is written back.
    connect(horizontal_, &QCheckBox::clicked, this, [this](bool on) {
        if (deviceSettings_) deviceSettings_->videoCaptureDeviceConfiguration().setMirrorH(on);
    });
    connect(vertical_, &QCheckBox::clicked, this, [this](bool on) {
        if (deviceSettings_) deviceSettings_->videoCaptureDeviceConfiguration().setMirrorV(on);
    });
    connect(&deviceSettings, &DeviceSettings::videoCaptureDeviceConfigurationChanged, this, [this] {
        relinkConfiguration();
        redraw();
    });
    connect(&recordingViewModel, &RecordingViewModel::recordingButtonStateChanged, this,
            &InspectorAdjustmentsView::redraw);
    relinkConfiguration();
    redraw();
}

void InspectorAdjustmentsView::relinkConfiguration() {
    for (auto& link : configurationLinks_) disconnect(link);
    configurationLinks_.clear();
    if (!deviceSettings_) return;
    auto& configuration = deviceSettings_->videoCaptureDeviceConfiguration();
    configurationLinks_.push_back(connect(&configuration, &VideoCaptureDeviceConfiguration::mirrorHChanged, this,
                                          &InspectorAdjustmentsView::redraw));
    configurationLinks_.push_back(connect(&configuration, &VideoCaptureDeviceConfiguration::mirrorVChanged, this,
                                          &InspectorAdjustmentsView::redraw));
}

void InspectorAdjustmentsView::redraw() {
    if (deviceSettings_) {
        const auto& configuration = deviceSettings_->videoCaptureDeviceConfiguration();
        horizontal_->setChecked(configuration.mirrorH());
        vertical_->setChecked(configuration.mirrorV());
    }
    framing_->setEnabled(recordingViewModel_ &&
                         recordingViewModel_->recordingButtonState() == RecordButtonState::stopped);
}

} // namespace kestrin
