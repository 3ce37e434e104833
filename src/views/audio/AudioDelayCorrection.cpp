#include "views/audio/AudioDelayCorrection.h"

#include "foundation/AppSymbol.h"
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"
#include "models/device/DeviceTexts.h"
#include "app/ui/MainInspectorPage.h"
#include "views/audio/AudioViewStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/common/TextStyle.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

using namespace AudioViewStyle;

AudioDelayCorrection::AudioDelayCorrection(DeviceSettings& settings, QWidget* parent)
    : FormRow(localized("AUDIO_DELAY_CORRECTION_LABEL"), parent), settings_(settings) {
    setObjectName("audioDelayCorrection");
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    line_ = new QHBoxLayout();
    line_->setContentsMargins(0, 0, 0, 0);
    second_ = new QHBoxLayout();
    second_->setContentsMargins(0, 0, 0, 0);
    const auto& formatter = NumberFormatter::audioDelayCorrection();
    minimum_ = new QLabel(Texts::audioDelayCorrectionSliderValuesLabel(formatter.format(-range)).resolved(), content);
    maximum_ = new QLabel(Texts::audioDelayCorrectionSliderValuesLabel(formatter.format(range)).resolved(), content);
    slider_ = new QSlider(Qt::Horizontal, content);
    slider_->setObjectName("audioOffsetSlider");
    slider_->setRange(sliderPosition(-range), sliderPosition(range));
    slider_->setAccessibleName(localized("AUDIO_DELAY_CORRECTION_OFFSET_LABEL"));
    reset_ = new QToolButton(content);
    reset_->setObjectName("audioOffsetReset");
    reset_->setAutoRaise(true);
    reset_->setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonReset, accent(palette()), QSize(14, 14))));
    reset_->setAccessibleName(localized("AUDIO_DELAY_CORRECTION_OFFSET_LABEL"));
    field_ = new QLineEdit(content);
    field_->setObjectName("audioOffsetField");
    field_->setAlignment(Qt::AlignRight);
    field_->setPlaceholderText(localized("AUDIO_DELAY_CORRECTION_PLACEHOLDER"));
    field_->setAccessibleName(localized("AUDIO_DELAY_CORRECTION_OFFSET_LABEL"));
    units_ = new QLabel(localized("AUDIO_DELAY_CORRECTION_OFFSET_UNITS"), content);
    for (auto* label : {minimum_, maximum_, units_}) label->setTextFormat(Qt::PlainText);
    group_ = new QHBoxLayout();
    group_->setSpacing(4);
    group_->addWidget(field_);
    group_->addWidget(units_);
    column->addLayout(line_);
    column->addLayout(second_);
    arrange(false);
    // The number in the sentence keeps its width as it changes.
    advisory_ = new TabularDigitsLabel(content);
    advisory_->setObjectName("audioOffsetAdvisory");
    advisory_->setWordWrap(true);
    TextStyle::apply(*advisory_, TextStyle::Style::caption);
    setTextColor(*advisory_, secondary(palette()));
    column->addWidget(advisory_);
    setContent(content);

    // Only the operator's moves reach the settings: refresh() sets the
    // slider with its signals blocked.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) { settings_.setAudioOffset(position / 1000.0); });
    connect(reset_, &QToolButton::clicked, this, [this] {
        if (settings_.audioOffset() != 0) settings_.setAudioOffset(0);
    });
    connect(field_, &QLineEdit::editingFinished, this, &AudioDelayCorrection::commitField);
    connect(&settings_, &DeviceSettings::audioOffsetChanged, this, &AudioDelayCorrection::refresh);
    refresh();
}

void AudioDelayCorrection::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    arrange(sizeClass == HorizontalSizeClass::compact);
}

void AudioDelayCorrection::arrange(bool compact) {
    for (QHBoxLayout* layout : {line_, second_}) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (item->layout() != group_) delete item;
        }
    }
    // The slider's own row, then the field with its unit.
    QHBoxLayout* sliderRow = compact ? second_ : line_;
    sliderRow->addWidget(minimum_);
    sliderRow->addWidget(slider_, 1);
    sliderRow->addWidget(maximum_);
    sliderRow->addWidget(reset_);
    line_->addLayout(group_, compact ? 1 : 0);
    group_->setStretch(0, compact ? 1 : 0);
    if (compact) {
        field_->setMinimumWidth(0);
        field_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        field_->setFixedWidth(50);
    }
}

int AudioDelayCorrection::sliderPosition(double seconds) {
    return int(std::lround(std::clamp(seconds, -range, range) * 1000));
}

void AudioDelayCorrection::commitField() {
    if (!field_->isModified()) return;
    field_->setModified(false);
    // Text the formatter refuses (a word, or beyond three seconds) changes nothing.
    if (const auto value = NumberFormatter::audioDelayCorrection().parse(field_->text())) {
        settings_.setAudioOffset(*value);
    }
    refresh();
}

void AudioDelayCorrection::refresh() {
    const double offset = settings_.audioOffset();
    {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(sliderPosition(offset));
    }
    if (!field_->hasFocus() || !field_->isModified())
        field_->setText(NumberFormatter::audioDelayCorrection().format(offset));
    advisory_->setText(settings_.audioOffsetAdvisory().resolved());
}

} // namespace kestrin
