/*
 * Builds the video settings section and its resolution and frame-rate rows, along with the
 * functions that turn a source's formats into picker entries. A pick goes into the view model's
 * working selection, and the view model's signals lead back to refresh, which redraws the widgets
 * from the model. Outside edit mode a new resolution is applied as soon as its signal arrives; in
 * edit mode it waits for the Apply button. The section decides the mode and hands it to both rows
 * through setEditing. Because a change of mode redraws from the selection, edit loads the
 * selection first and cancel puts it back first.
 */
#include "views/recording/SettingsRecordingVideoCapture.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingSettingsDocument.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/capture/CaptureDeviceEditors.h"
#include "views/common/AccentCheckBox.h"
#include "views/forms/StepperRow.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/recording/SectionEditKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

Resolution toResolution(const VideoDimensions& size) { return Resolution(size.width, size.height); }

// Hundredths of the fixed range's rate, half away from zero; 0 for no duration.
double roundedRate(const FrameRateRange& range) {
    // A range stores frame durations, so the rate is the reciprocal. A duration of 1001/30000 s
    // gives 100 / 0.0333667 = 2997.003, which rounds to 2997 and returns 29.97.
    const double seconds = range.minDuration.seconds();
    // Written as a negated comparison so that a NaN is caught along with zero and negative
    // durations, before the division.
    if (!(seconds > 0)) return 0;
    return std::round(100.0 / seconds) / 100.0;
}

// Only a fixed range can be common; a range that spans several rates goes to the other section
// even if one of its ends is 30. The rate is compared after rounding, so 1001/24000 s, which is
// 23.976 fps, becomes 23.98 and matches the table.
bool isCommon(const FrameRateRange& range) {
    if (!(range.minDuration == range.maxDuration)) return false;
    static constexpr std::array<double, 9> common{15, 23.98, 24, 25, 29.97, 30, 50, 59.94, 60};
    const double rate = roundedRate(range);
    for (const double c : common) {
        // Both sides are whole hundredths, so different rates lie about 0.01 apart and the
        // tolerance only absorbs floating-point noise.
        if (std::abs(rate - c) < 1e-9) return true;
    }
    return false;
}

// Headings are shown but cannot be picked.
template <class Value>
void fillPicker(QComboBox& picker, const std::vector<FormatPickerEntry<Value>>& entries, const Value& current) {
    // Clearing and refilling moves the current index several times; the blocker keeps those
    // intermediate steps from reaching listeners.
    const QSignalBlocker blocker(&picker);
    picker.clear();
    // Rows and entry indices drift apart once a separator is inserted, so the row to select is
    // tracked by itself and each value row carries its entry index as item data. With the entries
    // 720p, 1080p, heading, 640 x 480, the separator takes row 2, the heading row 3, and 640 x 480
    // sits in row 4 with data 3.
    int currentRow = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].value) {
            // A heading that comes first gets no separator, which would otherwise be a line above
            // an empty space.
            if (picker.count() > 0) picker.insertSeparator(picker.count());
            // The data -1 marks a row without a value; the handlers of activated turn it away
            // before they index entries_.
            picker.addItem(entries[i].text, -1);
            // Item flags can be changed only through the item model, which is what a combo box
            // uses unless it is given another one. With any other model the heading is still
            // listed, but keeps its flags.
            if (auto* model = qobject_cast<QStandardItemModel*>(picker.model())) {
                QStandardItem* heading = model->item(picker.count() - 1);
                heading->setFlags(heading->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            }
            continue;
        }
        picker.addItem(entries[i].text, int(i));
        // The first match wins, so a value listed twice selects its upper row.
        if (currentRow < 0 && *entries[i].value == current) currentRow = picker.count() - 1;
    }
    // If no entry equals the current value this is still -1, and the picker shows no selection
    // instead of a wrong one.
    picker.setCurrentIndex(currentRow);
}

// Without a colour the label takes the placeholder colour of its parent. The parent's palette is
// read, not the label's own, since the label's may still hold the colour set by an earlier call.
// The label must have a parent widget.
void setTextColour(QLabel* label, std::optional<QColor> colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     colour ? *colour : label->parentWidget()->palette().color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

const Recording& recordingOf(const PortableSettings& document) { return document.recording(); }

} // namespace

// Whatever is selected gets an entry that carries it, so fillPicker finds a row to make current.
// With 640 x 480, 1280 x 720 and 1920 x 1080 offered and 1024 x 768 selected, the result is 1024 x
// 768, 1280 x 720, 1920 x 1080, the heading, and 640 x 480.
std::vector<FormatPickerEntry<Resolution>> resolutionPickerEntries(const std::vector<VideoDimensions>& offered,
                                                                   const Resolution& selected) {
    std::vector<FormatPickerEntry<Resolution>> entries;
    const auto offers = [&](const Resolution& r) {
        for (const auto& size : offered) {
            if (toResolution(size) == r) return true;
        }
        return false;
    };
    // Tested before the offered sizes, so that 0 x 0 gets the unknown label and not a size as its
    // name. The entry still carries the value.
    if (selected.width() == 0 && selected.height() == 0) {
        entries.push_back({text("SETTINGS_RECORDING_RESOLUTION_UNKNOWN_LABEL"), selected});
    } else if (!offers(selected)) {
        entries.push_back({selected.displayName(), selected});
    }
    static const std::array<Resolution, 3> standard{Resolution(1280, 720), Resolution(1920, 1080),
                                                    Resolution(3840, 2160)};
    // Walks the standard sizes and not the offered ones, so their order is fixed and each appears
    // at most once, however the source lists them.
    for (const Resolution& r : standard) {
        if (offers(r)) entries.push_back({r.displayName(), r});
    }
    std::vector<FormatPickerEntry<Resolution>> others;
    for (const auto& size : offered) {
        const Resolution r = toResolution(size);
        if (std::find(standard.begin(), standard.end(), r) == standard.end()) others.push_back({r.displayName(), r});
    }
    // The heading is added only when something follows it.
    if (!others.empty()) {
        entries.push_back({text("SETTINGS_RECORDING_RESOLUTION_OTHER_SECTION_TITLE"), std::nullopt});
        entries.insert(entries.end(), others.begin(), others.end());
    }
    return entries;
}

// With fixed 24 and 30 fps and a variable range offered, and fixed 25 fps selected, the result is
// 25, 24, 30, the heading, and the variable range. A selected range that is not offered goes to
// the top whether or not its rate is a common one.
std::vector<FormatPickerEntry<FrameRateRange>> frameRatePickerEntries(const std::vector<FrameRateRange>& offered,
                                                                      const FrameRateRange& selected) {
    std::vector<FormatPickerEntry<FrameRateRange>> entries;
    if (std::find(offered.begin(), offered.end(), selected) == offered.end()) {
        entries.push_back({selected.label(), selected});
    }
    std::vector<FormatPickerEntry<FrameRateRange>> others;
    // One pass splits the ranges, so both groups keep the order in which they were offered.
    for (const auto& range : offered) {
        (isCommon(range) ? entries : others).push_back({range.label(), range});
    }
    if (!others.empty()) {
        entries.push_back({text("SETTINGS_RECORDING_FRAME_RATE_RANGE_OTHER_SECTION_TITLE"), std::nullopt});
        entries.insert(entries.end(), others.begin(), others.end());
    }
    return entries;
}

// ---- Resolution row ----

SettingsRecordingResolution::SettingsRecordingResolution(RecordingViewModel& view, PortableSettings& document,
                                                         QWidget* parent)
    : FormRow(text("SETTINGS_RECORDING_RESOLUTION_LABEL"), parent), view_(view), document_(document) {
    setObjectName("resolutionRow");
    // Picker and text share one place in the row, and refresh chooses which of them is on top.
    stack_ = new QStackedWidget(this);
    picker_ = new QComboBox(stack_);
    picker_->setObjectName("resolutionPicker");
    picker_->setAccessibleName(text("SETTINGS_RECORDING_RESOLUTION_LABEL"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker_->setMaxVisibleItems(20);
    value_ = new QLabel(stack_);
    value_->setObjectName("resolutionValue");
    value_->setTextFormat(Qt::PlainText);
    stack_->addWidget(picker_);
    stack_->addWidget(value_);
    setContent(stack_);
    // The activated signal comes from the user's choice, not from setCurrentIndex, so filling the
    // picker in refresh cannot loop back into this handler.
    connect(picker_, &QComboBox::activated, this, [this](int row) {
        const int index = picker_->itemData(row).toInt();
        // The index is checked against the present entries_ and the value against a heading, since
        // the next line dereferences it.
        if (index < 0 || std::size_t(index) >= entries_.size() || !entries_[index].value) return;
        view_.setVideoSelectedResolution(*entries_[index].value);
        // An equal pick changes nothing in the model; the picker shows it again.
        scheduleRefresh();
    });
    // Only changes after the row appeared; not the value it first shows.
    connect(&view_, &RecordingViewModel::videoSelectedResolutionChanged, this,
            &SettingsRecordingResolution::selectionChanged);
    // The picker shows the working selection and the text shows the stored recording, so the row
    // has to follow both of them as well as the device.
    refreshOn(&view_, &RecordingViewModel::activeVideoCaptureDeviceChanged);
    refreshOn(&view_, &RecordingViewModel::videoSelectedResolutionChanged);
    refreshOn(&document_, &PortableSettings::recordingChanged);
    refresh();
}

// No redraw is needed, as the row looks the same in both modes; the flag only decides whether
// selectionChanged answers a new selection.
void SettingsRecordingResolution::setEditing(bool editing) { editing_ = editing; }

void SettingsRecordingResolution::selectionChanged() {
    // Only a row the operator sees answers; a closed window's row writes nothing.
    if (editing_ || !isVisible()) return;
    // Compares the selection with the stored size. With 1920 x 1080 stored, a selection of 1280 x
    // 720 is applied, while 0 x 0 is no real size and is replaced by 1920 x 1080. If that
    // replacement raises the signal again, the two sizes are equal by then and the second pass
    // does nothing.
    const Recording& recording = recordingOf(document_);
    const Resolution selected = view_.videoSelectedResolution();
    const Resolution stored(recording.resolution.width, recording.resolution.height);
    if (selected != stored && !(selected.width() == 0 && selected.height() == 0)) {
        view_.applyVideoSelectedResolution(recording);
    } else if (selected != stored) {
        view_.setVideoSelectedResolution(stored);
    }
}

void SettingsRecordingResolution::refresh() {
    const auto& active = view_.activeVideoCaptureDevice();
    // Picking needs a device whose sizes and formats are known and whose format is not left to
    // others to change. If one of these conditions fails, the row falls back to the stored size as
    // text.
    if (active && active->resolutions && active->formats && !active->allowsExternalFormatChanges) {
        entries_ = resolutionPickerEntries(*active->resolutions, view_.videoSelectedResolution());
        fillPicker(*picker_, entries_, view_.videoSelectedResolution());
        stack_->setCurrentWidget(picker_);
    } else {
        // Leaves no entry behind for a row index of the hidden picker to refer to.
        entries_.clear();
        const VideoDimensions stored = recordingOf(document_).resolution;
        value_->setText(stored.width == 0 && stored.height == 0
                            ? text("SETTINGS_RECORDING_RESOLUTION_NONE")
                            : Resolution::displayName(stored.width, stored.height));
        stack_->setCurrentWidget(value_);
    }
    // A stacked widget asks for the height of its tallest page. Fixing it to the current page
    // keeps the text from taking up the picker's height, and it has to be set anew after each
    // switch.
    stack_->setFixedHeight(stack_->currentWidget()->sizeHint().height());
}

// ---- Frame-rate row ----

SettingsRecordingFrameRate::SettingsRecordingFrameRate(RecordingViewModel& view, PortableSettings& document,
                                                       RecordingFrameAnalyzer* analyzer, QWidget* parent)
    : FormRow(text("SETTINGS_RECORDING_FRAME_RATE_LABEL"), parent), view_(view), document_(document),
      analyzer_(analyzer) {
    setObjectName("frameRateRow");
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    value_ = new QLabel(content);
    value_->setObjectName("frameRateValue");
    value_->setTextFormat(Qt::PlainText);
    column->addWidget(value_);

    // One grid of labels and values, both columns at the trailing edge.
    editor_ = new QWidget(content);
    auto* grid = new QGridLayout(editor_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    // Lays out one label and value per line. For the lines that make sense only with a variable
    // range it also records both widgets in variableCells_, so that refresh can hide or show them
    // together.
    const auto place = [grid, this](int line, const char* labelKey, QWidget* value, bool variable) {
        auto* label = new QLabel(text(labelKey), editor_);
        label->setTextFormat(Qt::PlainText);
        grid->addWidget(label, line, 0, Qt::AlignTrailing | Qt::AlignVCenter);
        grid->addWidget(value, line, 1, Qt::AlignTrailing | Qt::AlignVCenter);
        if (variable) variableCells_.insert(variableCells_.end(), {label, value});
    };
    range_ = new QComboBox(editor_);
    range_->setObjectName("frameRatePicker");
    range_->setAccessibleName(text("SETTINGS_RECORDING_FRAME_RATE_RANGE_LABEL"));
    range_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    range_->setMaxVisibleItems(20);
    place(0, "SETTINGS_RECORDING_FRAME_RATE_RANGE_LABEL", range_, false);

    // Both number rows are built from these options, which keeps their fields equally wide.
    StepperRow::Options numberOptions;
    numberOptions.keyboardHint = KeyboardHint::numberPad;
    numberOptions.fieldWidth = 100;
    // The row gets a reader and a writer instead of a copy of the number. What is typed goes
    // straight to the view model's selection, whose signal then redraws the rate and interval
    // below it.
    numerator_ = new StepperRow(
        text("SETTINGS_RECORDING_FRAME_RATE_NUMERATOR_LABEL"), text("SETTINGS_RECORDING_FRAME_RATE_NUMERATOR_PLACEHOLDER"),
        {[this] { return view_.videoSelectedNumerator(); },
         [this](const std::int64_t& n) { view_.setVideoSelectedNumerator(n); }},
        RecordingViewModel::numeratorRange.first, RecordingViewModel::numeratorRange.second,
        IntegerFormatter(RecordingViewModel::numeratorRange.first, RecordingViewModel::numeratorRange.second),
        numberOptions, editor_);
    numerator_->setObjectName("frameRateNumerator");
    denominator_ = new StepperRow(
        text("SETTINGS_RECORDING_FRAME_RATE_DENOMINATOR_LABEL"),
        text("SETTINGS_RECORDING_FRAME_RATE_DENOMINATOR_PLACEHOLDER"),
        {[this] { return view_.videoSelectedDenominator(); },
         [this](const std::int64_t& d) { view_.setVideoSelectedDenominator(d); }},
        RecordingViewModel::denominatorRange.first, RecordingViewModel::denominatorRange.second,
        IntegerFormatter(RecordingViewModel::denominatorRange.first, RecordingViewModel::denominatorRange.second),
        numberOptions, editor_);
    denominator_->setObjectName("frameRateDenominator");
    // The grid's own label stands for each number's.
    numerator_->label()->hide();
    denominator_->label()->hide();
    place(1, "SETTINGS_RECORDING_FRAME_RATE_NUMERATOR_LABEL", numerator_, true);
    place(2, "SETTINGS_RECORDING_FRAME_RATE_DENOMINATOR_LABEL", denominator_, true);
    rate_ = new QLabel(editor_);
    rate_->setObjectName("frameRateText");
    rate_->setTextFormat(Qt::PlainText);
    interval_ = new QLabel(editor_);
    interval_->setObjectName("frameIntervalText");
    interval_->setTextFormat(Qt::PlainText);
    place(3, "SETTINGS_RECORDING_FRAME_RATE_FPS_LABEL", rate_, true);
    place(4, "SETTINGS_RECORDING_FRAME_RATE_INTERVAL_LABEL", interval_, true);
    column->addWidget(editor_);
    setContent(content);

    connect(range_, &QComboBox::activated, this, [this](int row) {
        const int index = range_->itemData(row).toInt();
        // Headings carry -1 and stop here; the remaining tests protect the dereference that
        // follows.
        if (index < 0 || std::size_t(index) >= entries_.size() || !entries_[index].value) return;
        view_.setVideoSelectedFrameRateRange(*entries_[index].value);
    });
    refreshOn(&view_, &RecordingViewModel::activeVideoCaptureDeviceChanged);
    refreshOn(&view_, &RecordingViewModel::activeVideoCaptureFrameRateChanged);
    // The ranges on offer depend on the selected size, so a new resolution has to rebuild this
    // picker too.
    refreshOn(&view_, &RecordingViewModel::videoSelectedResolutionChanged);
    refreshOn(&view_, &RecordingViewModel::videoSelectedFrameRateRangeChanged);
    refreshOn(&view_, &RecordingViewModel::videoSelectedNumeratorChanged);
    refreshOn(&view_, &RecordingViewModel::videoSelectedDenominatorChanged);
    refreshOn(&document_, &PortableSettings::recordingChanged);
    // The analyzer is optional, and refresh tests the pointer again each time because a QPointer
    // becomes null when its object is destroyed.
    if (analyzer_) refreshOn(analyzer_.data(), &RecordingFrameAnalyzer::framesPerSecondChanged);
    refresh();
}

void SettingsRecordingFrameRate::setEditing(bool editing) {
    editing_ = editing;
    // Text and editor trade places with the mode, and the editor is not kept up to date while
    // hidden, so it must be filled now.
    refresh();
}

void SettingsRecordingFrameRate::refresh() {
    const auto& active = view_.activeVideoCaptureDevice();
    value_->setVisible(!editing_);
    editor_->setVisible(editing_);
    // While viewing, only the text is updated and the method returns before it touches the editor.
    if (!editing_) {
        if (active && active->formats) {
            const auto& rate = view_.activeVideoCaptureFrameRate();
            QString shown = rate ? rate->label() : QStringLiteral("- fps");
            // The star marks a rate where the recording has a frame rate stored; without one the
            // label stands alone.
            if (recordingOf(document_).frameRate) shown += QLatin1Char('*');
            value_->setText(shown);
        } else {
            // Without device formats the text comes from the analyzer, or is a row of dots when
            // there is none.
            value_->setText(analyzer_ ? analyzer_->framesPerSecondText() : QStringLiteral("..."));
        }
        return;
    }
    const Resolution selected = view_.videoSelectedResolution();
    const auto offered =
        active ? active->frameRateRanges(VideoDimensions{selected.width(), selected.height()}) : std::nullopt;
    // With no ranges for this size the picker is hidden and entries_ becomes empty, so fillPicker
    // clears it and leaves nothing selected.
    range_->setVisible(offered.has_value());
    entries_ = offered ? frameRatePickerEntries(*offered, view_.videoSelectedFrameRateRange())
                       : std::vector<FormatPickerEntry<FrameRateRange>>{};
    fillPicker(*range_, entries_, view_.videoSelectedFrameRateRange());
    const FrameRateRange& range = view_.videoSelectedFrameRateRange();
    // Equal shortest and longest durations mean one fixed rate, with nothing to type: 1/30 s to
    // 1/30 s hides the number rows, while 1/60 s to 1/15 s shows them.
    const bool variable = !(range.minDuration == range.maxDuration);
    for (QWidget* cell : variableCells_) cell->setVisible(variable);
    if (variable) {
        // The number rows fetch their values through the readers given in the constructor, so they
        // have to be told to read again.
        numerator_->refresh();
        denominator_->refresh();
        rate_->setText(view_.videoSelectedFrameRateText());
        interval_->setText(view_.videoSelectedFrameIntervalText());
        // The same test decides in the section whether Apply is enabled, so red text and a
        // disabled button go together. A supported rate passes no colour and returns to the muted
        // one.
        const bool supported = view_.isVideoSelectedFrameRateSupported();
        const std::optional<QColor> colour = supported ? std::nullopt : std::optional(QColor(0xff, 0x3b, 0x30));
        setTextColour(rate_, colour);
        setTextColour(interval_, colour);
    }
}

// ---- Section ----

SettingsRecordingVideoCapture::SettingsRecordingVideoCapture(RecordingViewModel& view, DeviceSettings& device,
                                                             PortableSettings& document,
                                                             RecordingFrameAnalyzer* analyzer, QWidget* parent)
    : QWidget(parent), view_(view), deviceSettings_(device), document_(document) {
    setObjectName("settingsRecordingVideoCapture");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(recordingSymbol(AppSymbol::recordingVideo, palette().color(QPalette::Text),
                                                  QSize(16, 16)));
    header->addWidget(icon);
    auto* title = new QLabel(text("SETTINGS_RECORDING_VIDEO_SECTION_TITLE"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    layout->addLayout(header);

    auto* form = new FormSection(QString(), this);
    layout->addWidget(form);
    device_ = new RecordingVideoCaptureDeviceEditor(view_, deviceSettings_);
    form->addRow(device_);
    resolution_ = new SettingsRecordingResolution(view_, document_);
    form->addRow(resolution_);
    frameRate_ = new SettingsRecordingFrameRate(view_, document_, analyzer);
    form->addRow(frameRate_);

    auto* flips = new QWidget(this);
    auto* flipsLayout = new QHBoxLayout(flips);
    flipsLayout->setContentsMargins(0, 0, 0, 0);
    flipH_ = new AccentCheckBox(text("SETTINGS_RECORDING_FLIP_HORIZONTAL_LABEL"), flips);
    flipH_->setObjectName("flipHorizontal");
    flipV_ = new AccentCheckBox(text("SETTINGS_RECORDING_FLIP_VERTICAL_LABEL"), flips);
    flipV_->setObjectName("flipVertical");
    flipsLayout->addWidget(flipH_);
    flipsLayout->addWidget(flipV_);
    flipsLayout->addStretch(1);
    flipRow_ = new AdaptiveLabeledContent(text("SETTINGS_RECORDING_FLIP_LABEL"), flips);
    form->addRow(flipRow_);
    // A click writes; a redraw does not.
    connect(flipH_, &QCheckBox::clicked, this, [this](bool on) {
        auto& configuration = deviceSettings_.videoCaptureDeviceConfiguration();
        // A click that agrees with the stored flag is not written again.
        if (configuration.mirrorH() != on) configuration.setMirrorH(on);
    });
    connect(flipV_, &QCheckBox::clicked, this, [this](bool on) {
        auto& configuration = deviceSettings_.videoCaptureDeviceConfiguration();
        if (configuration.mirrorV() != on) configuration.setMirrorV(on);
    });

    progress_ = new ChangesInProgressInfo(view_, [this] { return view_.videoChangesInProgress(); }, this);
    progress_->setObjectName("videoChangesInProgressInfo");
    layout->addWidget(progress_);
    connect(&view_, &RecordingViewModel::videoChangesInProgressChanged, progress_, &ChangesInProgressInfo::follow);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(text("COMMON_CANCEL_BUTTON_TITLE"), this);
    cancel_->setObjectName("videoCancelButton");
    reset_ = new QPushButton(text("SETTINGS_RECORDING_RESET_BUTTON_TITLE"), this);
    reset_->setObjectName("videoResetButton");
    edit_ = new QPushButton(this);
    edit_->setObjectName("videoEditButton");
    buttons->addWidget(cancel_);
    buttons->addWidget(reset_);
    buttons->addWidget(edit_);
    layout->addLayout(buttons);
    // Apply reads the selection before leaving edit mode.
    connect(edit_, &QPushButton::clicked, this, [this] {
        // One button serves both to start editing and to apply, and editing_ tells which. Its
        // caption is set from the same flag in refresh, so the mode should change only through
        // setEditing.
        if (!editing_) {
            edit();
            return;
        }
        view_.applyVideoSelectedFrameRate(document_.recording());
        setEditing(false);
    });
    connect(cancel_, &QPushButton::clicked, this, &SettingsRecordingVideoCapture::cancel);
    connect(reset_, &QPushButton::clicked, this, &SettingsRecordingVideoCapture::reset);
    // The keys ask for the mode through a function each time, so they need no notice when editing_
    // changes.
    new SectionEditKeys(*this, [this] { return editing_; }, *edit_, *cancel_, [this] { cancel(); });

    // The braced list needs all its signals to have one and the same member pointer type, so a
    // signal with other parameters requires a connect of its own. Each of them affects something
    // refresh works out, chiefly whether the edit button is enabled.
    for (auto signal : {&RecordingViewModel::videoChangesInProgressChanged, &RecordingViewModel::audioChangesInProgressChanged,
                        &RecordingViewModel::activeVideoCaptureDeviceChanged,
                        &RecordingViewModel::videoSelectedResolutionChanged,
                        &RecordingViewModel::videoSelectedFrameRateRangeChanged,
                        &RecordingViewModel::videoSelectedNumeratorChanged,
                        &RecordingViewModel::videoSelectedDenominatorChanged,
                        &RecordingViewModel::recordingButtonStateChanged}) {
        connect(&view_, signal, this, &SettingsRecordingVideoCapture::refresh);
    }
    connect(&deviceSettings_, &DeviceSettings::videoCaptureDeviceConfigurationChanged, this,
            &SettingsRecordingVideoCapture::refresh);
    auto& configuration = deviceSettings_.videoCaptureDeviceConfiguration();
    connect(&configuration, &VideoCaptureDeviceConfiguration::mirrorHChanged, this,
            &SettingsRecordingVideoCapture::refresh);
    connect(&configuration, &VideoCaptureDeviceConfiguration::mirrorVChanged, this,
            &SettingsRecordingVideoCapture::refresh);
    refresh();
}

void SettingsRecordingVideoCapture::edit() {
    // Loaded before the switch, because setEditing redraws the rows and the Apply state from the
    // selection. The resolution row is not yet in edit mode here, so a signal raised by the load
    // reaches selectionChanged, which leaves a selection equal to the stored size alone.
    view_.loadVideoSelections(document_.recording());
    setEditing(true);
}

void SettingsRecordingVideoCapture::cancel() {
    // Restored while the resolution row is still in edit mode, so selectionChanged ignores the
    // signal and undoing the selection applies nothing. In the opposite order the row would answer
    // it like a pick.
    view_.selectRecordingResolution(document_.recording());
    setEditing(false);
}

void SettingsRecordingVideoCapture::reset() {
    // The settings document can be null; then nothing is reset and the section only leaves edit
    // mode. Unlike Apply, this does not use the working selection.
    if (auto* target = view_.recordingSettingsDocument()) target->resetFrameRate();
    setEditing(false);
}

void SettingsRecordingVideoCapture::setEditing(bool editing) {
    // The flag is set first because the section's refresh reads it for the buttons and the enabled
    // states.
    editing_ = editing;
    resolution_->setEditing(editing);
    frameRate_->setEditing(editing);
    refresh();
}

void SettingsRecordingVideoCapture::refresh() {
    // Changes to the audio side lock the video rows as well, not only changes to the video source.
    const bool reconfiguring = view_.videoChangesInProgress() || view_.audioChangesInProgress();
    // While recording the section takes no input (the window's lock), but
    // the source's info and options still open.
    const bool recording = view_.recordingButtonState() != RecordButtonState::stopped;
    // The source cannot be changed during editing, as the working selection is checked against the
    // formats of the active device.
    device_->setEnabled(!reconfiguring && !editing_);
    device_->picker()->setEnabled(!recording);
    // These two rows stay enabled in edit mode, since they are what is being edited.
    resolution_->setEnabled(!reconfiguring && !recording);
    frameRate_->setEnabled(!reconfiguring && !recording);
    // The flips write at once and take no part in Apply or Cancel, so they are locked until
    // editing ends.
    flipRow_->setEnabled(!reconfiguring && !editing_ && !recording);
    auto& configuration = deviceSettings_.videoCaptureDeviceConfiguration();
    // Setting the state from code does not emit clicked, so these lines cannot write the flags
    // back to the configuration.
    flipH_->setChecked(configuration.mirrorH());
    flipV_->setChecked(configuration.mirrorV());
    cancel_->setVisible(editing_);
    reset_->setVisible(editing_);
    cancel_->setEnabled(!recording);
    reset_->setEnabled(!recording);
    edit_->setText(text(editing_ ? "SETTINGS_RECORDING_APPLY_BUTTON_TITLE" : "SETTINGS_RECORDING_ADVANCED_EDIT_BUTTON_TITLE"));
    // In a dialog the default button answers the Enter key, so Enter applies only while there is
    // something to apply.
    edit_->setDefault(editing_);
    bool enabled = false;
    if (reconfiguring || recording) {
        enabled = false;
    } else if (editing_) {
        // Size and rate are applied together, so both must be supported; a valid size with an
        // unsupported rate keeps Apply disabled.
        enabled = view_.isVideoSelectedResolutionSupported() && view_.isVideoSelectedFrameRateSupported();
    } else {
        const auto& active = view_.activeVideoCaptureDevice();
        // The same device flag that sends the resolution row to plain text also blocks editing. An
        // absent device or one without formats leaves the button disabled too.
        enabled = active && active->formats && !active->allowsExternalFormatChanges;
    }
    edit_->setEnabled(enabled);
}

} // namespace kestrin
