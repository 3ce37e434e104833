#include "views/main/MainInspectorAdjustments.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingViewModel.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/forms/Stepper.h"
#include "views/main/ResolutionContainer.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

InspectorAdjustmentsView::InspectorAdjustmentsView(DeviceSettings& deviceSettings,
                                                   RecordingViewModel& recordingViewModel, QWidget* parent)
    : QWidget(parent), deviceSettings_(&deviceSettings), recordingViewModel_(&recordingViewModel),
      framing_(new QGroupBox(this)),
      horizontal_(new SwitchButton(framing_)), vertical_(new SwitchButton(framing_)) {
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
    auto* switches = new QGridLayout;
    switches->setColumnStretch(2, 1);
    // Each switch after its own title, tinted with the accent colour while on.
    const std::pair<QAbstractButton*, const char*> flips[] = {{horizontal_, "SETTINGS_RECORDING_FLIP_HORIZONTAL_LABEL"},
                                                              {vertical_, "SETTINGS_RECORDING_FLIP_VERTICAL_LABEL"}};
    int row = 0;
    for (const auto& [button, key] : flips) {
        const QString title = localized(key);
        button->setAccessibleName(title);
        QPalette tinted = button->palette();
        tinted.setColor(QPalette::Highlight, ResolutionContainer::accentColor());
        button->setPalette(tinted);
        auto* label = new QLabel(title, framing_);
        label->setBuddy(button);
        switches->addWidget(label, row, 0);
        switches->addWidget(button, row, 1);
        ++row;
    }
    form->addRow(localized("SETTINGS_RECORDING_FLIP_LABEL"), switches);
    column->addWidget(framing_);
    column->addStretch(1);

    // Only what the operator toggles is written back.
    connect(horizontal_, &QAbstractButton::clicked, this, [this](bool on) {
        if (deviceSettings_) deviceSettings_->videoCaptureDeviceConfiguration().setMirrorH(on);
    });
    connect(vertical_, &QAbstractButton::clicked, this, [this](bool on) {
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
