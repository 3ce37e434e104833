/*
 * Builds the Qt editor for one linear-timecode connection: its sound source and channel,
 * freewheeling and the audio gate. The controls write to the connection, and its settingsChanged
 * signal runs the refresh methods, which show the stored values again, so the connection holds the
 * state and the widgets mirror it. The recording view model, which may be absent, supplies the
 * devices found, the channel counts observed and the recording state that locks the inputs. A
 * picker that is open keeps its entries until it closes and then catches up through the same
 * refresh.
 */
#include "families/ltc/views/LTCConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCTexts.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/AudioChannelCounts.h"
#include "views/capture/CaptureDeviceEditors.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRowLayout.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NumberFormatter.h"
#include "views/settings/SettingsPages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

// Any whole number is taken, then held to the channels a source can have;
// a text that is no number is refused, and the stored channel shows again.
class ChannelFormatter {
public:
    using Value = std::int64_t;
    QString text(Value value) const { return any_.text(value); }
    // The clamp comes after parsing, so 0 becomes 1 and 5000 becomes 999 instead of being refused.
    std::optional<Value> parse(const QString& typed) const {
        const auto parsed = any_.parse(typed);
        if (!parsed) return std::nullopt;
        return std::clamp(*parsed, minimum, maximum);
    }

private:
    static constexpr Value minimum = 1;
    static constexpr Value maximum = 999;
    // The widest limits there are, which leaves minimum and maximum above as the only bounds in
    // effect.
    IntegerFormatter any_{INT64_MIN, INT64_MAX};
};

// A picker whose list holds still while it is open: what changed meanwhile
// shows once it closes, after the choice that closed it has been taken.
class HeldListPicker : public QComboBox {
public:
    HeldListPicker(std::function<void()> caughtUp, QWidget* parent) : QComboBox(parent), caughtUp_(std::move(caughtUp)) {}
    // Whether a new list must wait for the open one to close.
    bool holds() {
        if (view()->isVisible()) stale_ = true;
        return stale_;
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (!stale_) return;
        // QComboBox hides its list before it emits activated for the chosen row. Catching up at
        // once would replace the entries while that row number is still on its way to the handler,
        // so the call is queued behind it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Things may have changed before the queued call runs: an earlier one may have
                // caught up already, or the list may be open again. In the second case stale_
                // stays set and the next close tries again.
                if (!stale_ || view()->isVisible()) return;
                // Cleared before the callback, because the refresh it runs asks holds() again and
                // would otherwise be told to wait.
                stale_ = false;
                caughtUp_();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> caughtUp_;
    bool stale_ = false;
};

// The pickers are kept as plain QComboBox pointers, so the kind is found at run time; null or any
// other combo box holds nothing. Like holds(), this marks an open picker as stale, so it is more
// than a query.
bool holdsList(QComboBox* picker) {
    auto* held = dynamic_cast<HeldListPicker*>(picker);
    return held && held->holds();
}

// A row whose label, in the body font, keeps its digits in equal cells, so
// that the rest of it stands still while the number changes.
class DigitsLabelRow : public FormRow {
public:
    // The base row gets an empty label, hidden at once, and digits_ takes the label's place in the
    // grid. The text must therefore be set through digits(), since label() is not seen.
    DigitsLabelRow() : FormRow(QString()), digits_(new TabularDigitsLabel(this)) {
        digits_->setObjectName(QStringLiteral("rowLabel"));
        digits_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        label()->hide();
        grid()->setLabel(digits_, Qt::AlignLeading | Qt::AlignVCenter);
    }
    QLabel* digits() const { return digits_; }

private:
    TabularDigitsLabel* digits_;
};

// Makes the button only: the caller places it in a layout and connects its click. The icon takes
// the highlight colour the parent's palette has at this moment.
QToolButton* resetButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonReset,
                                                        parent->palette().color(QPalette::Highlight), QSize(16, 16))));
    return button;
}

// A row that offers a picker where the option may be changed here, and the
// stored value as text where it may not; both are made, one is shown.
FormRow* pickerOrTextRow(const QString& label, const QString& name, QComboBox*& picker, QLabel*& shown,
                         std::function<void()> caughtUp) {
    auto* row = new FormRow(label);
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    picker = new HeldListPicker(std::move(caughtUp), content);
    picker->setObjectName(name + QStringLiteral("Picker"));
    shown = FormStyle::plainLabel(QString(), content);
    shown->setObjectName(name + QStringLiteral("Text"));
    layout->addWidget(picker);
    layout->addWidget(shown);
    row->setContent(content);
    return row;
}

// The layout makes content a child of the frame, and the frame deletes itself when it closes, as a
// Qt::Popup does on a click outside it. Pointers to the frame or its content are therefore good
// only until then.
QFrame* popup(QWidget* anchor, QWidget* content, int width) {
    auto* frame = new QFrame(anchor, Qt::Popup);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(content);
    // The limit is set before adjustSize so that the computed size keeps to it, and the frame is
    // moved before it is shown so that it does not appear elsewhere first.
    frame->setMaximumWidth(width);
    frame->adjustSize();
    // Puts the frame's top left corner at the anchor's top right one, in screen coordinates
    // because a popup is a window of its own.
    frame->move(anchor->mapToGlobal(QPoint(anchor->width(), 0)));
    frame->show();
    return frame;
}
} // namespace

// With 2 channels observed, channel 2 gets the count caption and is valid, while channel 3 gets
// the out-of-range caption and is not. With no count observed, channel 3 is valid under the
// unknown caption, since only the fixed limits can be checked.
LTCChannelCaption ltcChannelCaption(std::int64_t channel, std::optional<std::int64_t> observedCount) {
    // The same limits as in ChannelFormatter; the two must change together.
    const bool inRange = channel >= 1 && channel <= 999;
    if (!observedCount) return {LocalizedStringResource::plain("CONNECTION_LTC_AUDIO_CHANNEL_UNKNOWN_INFO"), inRange};
    if (inRange && channel <= *observedCount) return {Texts::connectionLTCAudioChannelCountInfo(*observedCount), true};
    return {Texts::connectionLTCAudioChannelOutOfRangeInfo(channel, *observedCount), false};
}

// ---- Options ----

LTCAudioCaptureDeviceOptions::LTCAudioCaptureDeviceOptions(LTCConnection& connection, RecordingViewModel* recording,
                                                           QWidget* parent)
    : QWidget(parent), connection_(&connection), recording_(recording) {
    setObjectName(QStringLiteral("ltcAudioCaptureDeviceOptions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QString(), this);
    // Both pickers share this: whichever was held back, the whole view is read afresh from the
    // connection.
    const auto caughtUp = [this] { refresh(); };
    connectionRow_ = pickerOrTextRow(text("RECORDING_COMMON_AUDIO_CONNECTION_LABEL"), QStringLiteral("audioConnection"),
                                     connectionPicker_, connectionText_, caughtUp);
    section->addRow(connectionRow_);
    channelsRow_ = pickerOrTextRow(text("RECORDING_COMMON_AUDIO_CHANNELS_LABEL"), QStringLiteral("audioChannels"),
                                   channelsPicker_, channelsText_, caughtUp);
    section->addRow(channelsRow_);
    layout->addWidget(section);

    warning_ = FormStyle::captionLabel(this);
    warning_->setObjectName(QStringLiteral("recordingDeviceWarning"));
    warning_->setText(text("CONNECTION_LTC_AUDIO_RECORDING_DEVICE_WARNING"));
    warning_->setAlignment(Qt::AlignCenter);
    FormStyle::styleCaption(warning_, true);
    layout->addWidget(warning_);

    // activated comes only from the operator's choice, not from setCurrentIndex in refresh. The
    // handler copies the whole device, changes one option and stores it back, which keeps the
    // other options as they were.
    connect(connectionPicker_, &QComboBox::activated, this, [this](int index) {
        if (!connection_ || index < 0) return;
        auto device = connection_->audioCaptureDevice();
        device.options.connection = connectionPicker_->itemText(index);
        connection_->setAudioCaptureDevice(device);
    });
    connect(channelsPicker_, &QComboBox::activated, this, [this](int index) {
        // Rows and channelChoices_ run in parallel, so the row number leads straight to the count
        // and the label is not parsed.
        if (!connection_ || index < 0 || index >= static_cast<int>(channelChoices_.size())) return;
        auto device = connection_->audioCaptureDevice();
        device.options.channelsPerFrame = static_cast<int>(channelChoices_[static_cast<std::size_t>(index)]);
        connection_->setAudioCaptureDevice(device);
    });
    connect(connection_, &ConnectionBase::settingsChanged, this, &LTCAudioCaptureDeviceOptions::refresh);
    if (recording_) {
        // What may be changed here depends on the devices the recording itself uses, so a change
        // of its audio or video device matters as much as a change of the list.
        for (auto signal : {&RecordingViewModel::audioCaptureDevicesListChanged,
                            &RecordingViewModel::audioCaptureDeviceChanged, &RecordingViewModel::videoCaptureDeviceChanged})
            connect(recording_, signal, this, &LTCAudioCaptureDeviceOptions::refresh);
    }
    refresh();
}

void LTCAudioCaptureDeviceOptions::refresh() {
    if (!connection_) return;
    const AudioCaptureDevice device = connection_->audioCaptureDevice();
    // Null without a recording view model or when the device is not in its list. Both rows are
    // then hidden, and the method returns once the warning has been settled.
    const DiscoveredAudioDevice* entry =
        recording_ ? listedAudioCaptureDevice(recording_->audioCaptureDevicesList(), device) : nullptr;
    connectionRow_->setVisible(entry && !entry->connections.isEmpty());
    channelsRow_->setVisible(entry != nullptr);
    const bool card = device.framework == CaptureFramework::blackmagic;
    // Without a recording view model there is nothing to share a card with, so the device counts
    // as different.
    const bool differsFromAudio = !recording_ || !sameCaptureDevice(device, recording_->audioCaptureDevice());
    // Already includes differsFromAudio, so it is false as soon as either the recording's audio or
    // its video uses this device, and the warning for a card follows that.
    const bool differsFromBoth = differsFromAudio && (!recording_ || !sameCaptureDevice(device, recording_->videoCaptureDevice()));
    // Whether the device is listed or not: sharing the recording's card is what the warning is about.
    warning_->setVisible(card && !(differsFromAudio && differsFromBoth));
    if (!entry) return;

    // The connection can be picked only on a card that neither the recording's audio nor its video
    // uses, whereas the channel count below only asks that the audio differs. A card shared with
    // the video alone thus shows its connection as text but still offers channel counts.
    const bool pickConnection = card && differsFromBoth;
    connectionPicker_->setVisible(pickConnection);
    connectionText_->setVisible(!pickConnection);
    connectionText_->setText(device.options.connection);
    if (!holdsList(connectionPicker_)) {
        // Keeps clear, addItems and setCurrentIndex from signalling index changes. If the stored
        // connection is not among the entries, indexOf gives -1 and the picker shows no choice.
        const QSignalBlocker blocker(connectionPicker_);
        connectionPicker_->clear();
        connectionPicker_->addItems(entry->connections);
        connectionPicker_->setCurrentIndex(static_cast<int>(entry->connections.indexOf(device.options.connection)));
    }

    // A device that lists no selectable counts gets no choices, which makes pickChannels false and
    // leaves the count as text.
    const auto choices = entry->selectableChannelCounts.empty()
                             ? std::vector<std::int64_t>{}
                             : audioChannelCountOptions(entry->selectableChannelCounts, device.options.channelsPerFrame);
    const bool pickChannels = card && differsFromAudio && !choices.empty();
    channelsPicker_->setVisible(pickChannels);
    channelsText_->setVisible(!pickChannels);
    channelsText_->setText(AudioCaptureDeviceOptions::channelCountLabel(device.options.channelsPerFrame));
    // The open list keeps the choices it shows.
    if (holdsList(channelsPicker_)) return;
    // Replaced only together with the picker's rows. Were it changed under an open list, the
    // chosen row would stand for another count.
    channelChoices_ = choices;
    const QSignalBlocker blocker(channelsPicker_);
    channelsPicker_->clear();
    // Stays -1 when the stored count is not among the choices, and the picker then shows none.
    int current = -1;
    for (std::size_t i = 0; i < channelChoices_.size(); ++i) {
        channelsPicker_->addItem(AudioCaptureDeviceOptions::channelCountLabel(channelChoices_[i]));
        if (channelChoices_[i] == device.options.channelsPerFrame) current = static_cast<int>(i);
    }
    channelsPicker_->setCurrentIndex(current);
}

// ---- Device and channel ----

struct LTCAudioCaptureDeviceEditor::Items {
    std::vector<AudioCaptureDeviceListItem> list;
};

LTCAudioCaptureDeviceEditor::LTCAudioCaptureDeviceEditor(LTCConnection& connection, RecordingViewModel* recording,
                                                         QWidget* parent)
    : FormSection(QString(), parent), connection_(&connection), recording_(recording),
      items_(std::make_unique<Items>()) {
    setObjectName(QStringLiteral("audioInputSection"));
    auto* deviceRow = new FormRow(text("CONNECTION_LTC_AUDIO_DEVICE_LABEL"));
    deviceRow->setObjectName(QStringLiteral("audioDeviceRow"));
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    picker_ = new HeldListPicker([this] { refresh(); }, content);
    picker_->setObjectName(QStringLiteral("audioDevicePicker"));
    picker_->setAccessibleName(text("CONNECTION_LTC_AUDIO_DEVICE_LABEL"));
    // Sizes the picker for 12 characters instead of the longest device name, so that a long name
    // does not widen the form. The stretch below gives it whatever width is left.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(12);
    layout->addWidget(picker_, 1);
    infoButton_ = new QToolButton(content);
    infoButton_->setObjectName(QStringLiteral("audioDeviceInfoButton"));
    // Both buttons plain, their symbols in the accent colour.
    infoButton_->setAutoRaise(true);
    const QColor accent = palette().color(QPalette::Highlight);
    infoButton_->setIcon(QIcon(recordingSymbol(AppSymbol::recordingCaptureDeviceInfo, accent, QSize(16, 16))));
    infoButton_->setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::recordingCaptureDeviceInfo)));
    layout->addWidget(infoButton_);
    optionsButton_ = new QToolButton(content);
    optionsButton_->setObjectName(QStringLiteral("audioDeviceOptionsButton"));
    optionsButton_->setAutoRaise(true);
    optionsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    optionsButton_->setText(text("SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_OPTIONS_BUTTON_TITLE"));
    optionsButton_->setIcon(QIcon(recordingSymbol(AppSymbol::commonGeneral, accent, QSize(16, 16))));
    optionsButton_->setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::commonGeneral)));
    layout->addWidget(optionsButton_);
    deviceRow->setContent(content);
    addRow(deviceRow);

    // The binding reads and writes the connection's channel through the two functions, so the
    // field keeps no stored value apart from the connection's own.
    auto* field = new MultiValueTextField(
        text("CONNECTION_LTC_AUDIO_CHANNEL_LABEL"),
        MultiBinding<std::int64_t>::single(bindConnection<std::int64_t>(
            connection, [](const LTCConnection& c) { return std::int64_t(c.audioChannel()); },
            [](LTCConnection& c, std::int64_t v) { c.setAudioChannel(v); })),
        ChannelFormatter{}, text("CONNECTION_LTC_AUDIO_CHANNEL_PLACEHOLDER"));
    channel_ = field->lineEdit();
    channel_->setObjectName(QStringLiteral("audioChannelField"));
    channelRow_ = new CaptionedRow(text("CONNECTION_LTC_AUDIO_CHANNEL_LABEL"), std::nullopt, true, field);
    channelRow_->setObjectName(QStringLiteral("audioChannelRow"));
    addRow(channelRow_);

    connect(picker_, &QComboBox::activated, this, [this](int row) {
        if (!connection_ || row < 0) return;
        // The row number is not taken as the index into the list; the index comes from the row's
        // data and is checked against the list's size before use. An entry that is not selectable
        // leaves the connection unchanged.
        const int index = picker_->itemData(row).toInt();
        if (index < 0 || index >= static_cast<int>(items_->list.size())) return;
        const auto& item = items_->list[static_cast<std::size_t>(index)];
        if (item.selectable()) connection_->setAudioCaptureDevice(item.value);
    });
    connect(infoButton_, &QToolButton::clicked, this, &LTCAudioCaptureDeviceEditor::showInfo);
    connect(optionsButton_, &QToolButton::clicked, this, &LTCAudioCaptureDeviceEditor::showOptions);
    // refresh() does not touch the text field, so the field is refreshed here as well. It is no
    // member of this class, hence the capture.
    connect(connection_, &ConnectionBase::settingsChanged, this, [this, field] {
        field->refresh();
        refresh();
    });
    if (recording_) {
        // The device list feeds the picker and the buttons, the observed counts feed the channel's
        // caption, and the recording state decides what is enabled.
        for (auto signal : {&RecordingViewModel::audioCaptureDevicesListChanged,
                            &RecordingViewModel::observedAudioChannelCountsChanged,
                            &RecordingViewModel::recordingButtonStateChanged})
            connect(recording_, signal, this, &LTCAudioCaptureDeviceEditor::refresh);
    }
    refresh();
}

LTCAudioCaptureDeviceEditor::~LTCAudioCaptureDeviceEditor() = default;

// Every state other than stopped counts as recording. Without a view model the answer is false and
// nothing is locked.
bool LTCAudioCaptureDeviceEditor::recordingInProgress() const {
    return recording_ && recording_->recordingButtonState() != RecordButtonState::stopped;
}

void LTCAudioCaptureDeviceEditor::refresh() {
    if (!connection_) return;
    const AudioCaptureDevice device = connection_->audioCaptureDevice();
    // Takes the place of the device list when there is no recording view model, so the code below
    // needs no separate case for it.
    static const std::vector<DiscoveredAudioDevice> none;
    const auto& discovered = recording_ ? recording_->audioCaptureDevicesList() : none;
    // The open list keeps the entries it shows, and what they stand for.
    if (!holdsList(picker_)) {
        // The list is built first and the picker filled from it in the same step, because the rows
        // refer to the list by index.
        items_->list = audioCaptureDeviceList(discovered, device);
        fillCaptureDevicePicker(*picker_, items_->list, device, false);
    }
    const bool listed = listedAudioCaptureDevice(discovered, device) != nullptr;
    // Both buttons need the device to be in the current list: the information is for NDI sources,
    // the options for devices that have any.
    infoButton_->setVisible(listed && device.framework == CaptureFramework::ndi);
    optionsButton_->setVisible(listed && device.hasOptions);
    // Worked out again on each refresh, since the verdict can change without the channel changing:
    // channel 4 is valid until a count of 2 is observed for the device. Without a view model the
    // count is unknown.
    const auto caption =
        ltcChannelCaption(connection_->audioChannel(),
                          recording_ ? recording_->observedAudioChannelCount(device) : std::nullopt);
    channelRow_->setCaption(caption.caption);
    channelRow_->setValid(caption.valid);
    // While recording only the two buttons take input: their popovers open
    // with their contents disabled.
    picker_->setEnabled(!recordingInProgress());
    channelRow_->setEnabled(!recordingInProgress());
    // A recording can start while a popup is open; the popup then stays on screen with its
    // contents disabled.
    if (optionsPopup_) optionsPopup_->setEnabled(!recordingInProgress());
    if (infoPopup_) infoPopup_->setEnabled(!recordingInProgress());
}

void LTCAudioCaptureDeviceEditor::showInfo() {
    if (!connection_) return;
    auto* info = new RecordingCaptureFrameworkInfo(connection_->audioCaptureDevice().framework);
    // 260 plus the popup's margins of 10 on each side makes up the limit of 280 passed below.
    info->setFixedWidth(260);
    infoPopup_ = popup(infoButton_, info, 280);
    infoPopup_->setObjectName(QStringLiteral("audioDeviceInfoPopup"));
    // The popup may be opened in the middle of a recording, and refresh would not reach it before
    // its next run.
    infoPopup_->setEnabled(!recordingInProgress());
}

void LTCAudioCaptureDeviceEditor::showOptions() {
    if (!connection_) return;
    // Created without a parent; popup() gives it to the frame, which takes it along when it
    // closes. It reads and writes the same connection as this editor, so a change made there
    // arrives here through settingsChanged.
    options_ = new LTCAudioCaptureDeviceOptions(*connection_, recording_);
    optionsPopup_ = popup(optionsButton_, options_, 340);
    optionsPopup_->setObjectName(QStringLiteral("audioDeviceOptionsPopup"));
    optionsPopup_->setEnabled(!recordingInProgress());
}

// ---- The editor ----

LTCConnectionEditor::LTCConnectionEditor(LTCConnection& connection, RecordingViewModel* recording, QWidget* parent)
    : QWidget(parent), connection_(&connection), recording_(recording) {
    setObjectName(QStringLiteral("ltcConnectionEditor"));
    // lockWhileRecording disables the sections one by one. Disabling this whole widget would not
    // do, because Qt disables the children too and the two device buttons would go with it.
    ConnectionEditors::setLocksItselfWhileRecording(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    enabled_ = new ConnectionEnabledSection(connection, this);
    layout->addWidget(enabled_);

    audioInput_ = new LTCAudioCaptureDeviceEditor(connection, recording, this);
    layout->addWidget(audioInput_);

    // The rows below are looked up by key among the connection's form fields, so the names
    // freewheel and numberFramesToFreewheel must match the ones declared there.
    ConnectionForm fields(connection, LTCConnection::fields().formFields());
    auto* freewheel = new FormSection(QString(), this);
    freewheelSection_ = freewheel;
    freewheel->setObjectName(QStringLiteral("freewheelSection"));
    freewheel_ = fields.checkBox("freewheel", QStringLiteral("freewheelToggle"));
    freewheel->addRow(freewheel_);
    frames_ = fields.number("numberFramesToFreewheel", QStringLiteral("framesField"));
    // The field and its reset button are one row, off while freewheel is.
    framesContent_ = frames_->content();
    framesContent_->setMaximumWidth(160);
    framesReset_ = resetButton(QStringLiteral("framesResetButton"), framesContent_);
    if (auto* box = qobject_cast<QBoxLayout*>(framesContent_->layout())) {
        QLineEdit* edit = frames_->field()->lineEdit();
        // Taking the edit out of the layout leaves its parent unchanged, so it can join the new
        // line beside the button. The line goes in at index 0, and whatever else the box holds
        // stays below it.
        box->removeWidget(edit);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        edit->setMaximumWidth(80);
        line->addWidget(edit, 1);
        line->addWidget(framesReset_);
        box->insertLayout(0, line);
    }
    freewheel->addRow(frames_);
    layout->addWidget(freewheel);

    auto* advanced = new FormSection(text("CONNECTION_LTC_ADVANCED_SECTION_TITLE"), this);
    advancedSection_ = advanced;
    advanced->setObjectName(QStringLiteral("advancedSection"));
    auto* warning = new QWidget;
    auto* warningLayout = new QHBoxLayout(warning);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    auto* warningIcon = new QLabel(warning);
    warningIcon->setObjectName(QStringLiteral("advancedWarningSymbol"));
    warningIcon->setPixmap(
        ConnectionStatusStyle::symbol(AppSymbol::commonWarning, palette().color(QPalette::WindowText), QSize(16, 16)));
    warningIcon->setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::commonWarning)));
    warningLayout->addWidget(warningIcon);
    auto* warningText = FormStyle::plainLabel(text("CONNECTION_LTC_ADVANCED_SECTION_WARNING"), warning);
    warningText->setWordWrap(true);
    warningLayout->addWidget(warningText, 1);
    advanced->addWidget(warning);

    auto* gateRow = new DigitsLabelRow;
    gateRow->setObjectName(QStringLiteral("gateRow"));
    gateLabel_ = gateRow->digits();
    auto* gateContent = new QWidget;
    auto* gateLayout = new QHBoxLayout(gateContent);
    gateLayout->setContentsMargins(0, 0, 0, 0);
    gateLayout->addWidget(FormStyle::plainLabel(text("CONNECTION_LTC_AUDIO_GATE_SLIDER_MIN_LABEL"), gateContent));
    gate_ = new QSlider(Qt::Horizontal, gateContent);
    gate_->setObjectName(QStringLiteral("gateSlider"));
    gate_->setAccessibleName(text("CONNECTION_LTC_AUDIO_GATE_SLIDER_LABEL"));
    // QSlider knows whole numbers only, so a position is the slider value times gateSliderScale.
    // With a scale of 100, for example, 0.25 would be position 25. The limits are cast to int
    // before scaling and need to be whole numbers.
    gate_->setRange(static_cast<int>(LTCConnection::gateSliderMinimum) * gateSliderScale,
                    static_cast<int>(LTCConnection::gateSliderMaximum) * gateSliderScale);
    gateLayout->addWidget(gate_, 1);
    // Shows gateMaximum, the limit of the gate itself, which is a separate constant from the
    // gateSliderMaximum that bounds the slider.
    gateLayout->addWidget(FormStyle::plainLabel(
        Texts::connectionLTCAudioGateSliderMaxLabel(static_cast<std::int64_t>(LTCConnection::gateMaximum)).resolved(),
        gateContent));
    gateReset_ = resetButton(QStringLiteral("gateResetButton"), gateContent);
    gateLayout->addWidget(gateReset_);
    gateRow->setContent(gateContent);
    advanced->addRow(gateRow);
    layout->addWidget(advanced);
    layout->addStretch(1);

    // Two passes: the first finds the widest label of the four sections, the second gives that
    // width to all of them, so that the contents line up from section to section.
    int labelWidth = 0;
    for (auto* section : {static_cast<FormSection*>(enabled_), static_cast<FormSection*>(audioInput_), freewheel, advanced})
        labelWidth = std::max(labelWidth, section->labelWidth());
    for (auto* section : {static_cast<FormSection*>(enabled_), static_cast<FormSection*>(audioInput_), freewheel, advanced})
        section->setMinimumLabelWidth(labelWidth);

    connect(gate_, &QSlider::valueChanged, this, [this](int value) {
        // Only the operator's moves reach here: refresh blocks the signal.
        if (connection_) connection_->setGateValueInDecibelsSlider(static_cast<float>(value) / gateSliderScale);
    });
    connect(gateReset_, &QToolButton::clicked, this, [this] {
        // Goes through the same setter as a slider move, so defaultGate is a value on the slider's
        // scale. The handle itself moves when refresh runs.
        if (connection_) connection_->setGateValueInDecibelsSlider(LTCConnection::defaultGate);
    });
    connect(framesReset_, &QToolButton::clicked, this, [this] {
        if (connection_) connection_->setNumberFramesToFreewheel(LTCConnection::defaultFramesToFreewheel);
    });
    connect(connection_, &ConnectionBase::settingsChanged, this, &LTCConnectionEditor::refresh);
    if (recording_)
        connect(recording_, &RecordingViewModel::recordingButtonStateChanged, this,
                &LTCConnectionEditor::lockWhileRecording);
    // Both are needed for the first display: refresh does not look at the recording state, and
    // lockWhileRecording does not look at the settings.
    refresh();
    lockWhileRecording();
}

void LTCConnectionEditor::lockWhileRecording() {
    // The sound source's row locks its own controls, all but its buttons.
    const bool locked = recording_ && recording_->recordingButtonState() != RecordButtonState::stopped;
    // Disabling the freewheel section also disables the frames row inside it. Qt remembers that a
    // child was disabled in its own right, so unlocking does not switch the row on while freewheel
    // is off.
    for (QWidget* section : {static_cast<QWidget*>(enabled_), freewheelSection_, advancedSection_})
        section->setEnabled(!locked);
}

void LTCConnectionEditor::refresh() {
    if (!connection_) return;
    // Covers the reset button too, which sits inside the row's content.
    frames_->setEnabled(connection_->freewheel());
    const float slider = connection_->gateValueInDecibelsSlider();
    // Without the blocker setValue would emit valueChanged, and the rounded position would be
    // stored as if the operator had moved the slider.
    const QSignalBlocker blocker(gate_);
    // A NaN or an infinity has no usable whole number, so the handle stays where it is while the
    // label is still updated. Otherwise the value is clamped, scaled and rounded to the nearest
    // position: 28.9 becomes 29, where a plain cast would give 28.
    if (std::isfinite(slider))
        gate_->setValue(static_cast<int>(std::lround(std::clamp(slider, LTCConnection::gateSliderMinimum,
                                                                 LTCConnection::gateSliderMaximum) *
                                                      gateSliderScale)));
    gateLabel_->setText(Texts::connectionLTCAudioGateLabel(connection_->gateValueText()).resolved());
}

namespace {
// Constructed during static initialisation, which registers the factory without a call from
// elsewhere. The factory returns null for a connection that is not an LTCConnection. Without a
// recording model the editor is still built, but with no devices found, no observed counts and no
// locking.
const ConnectionEditors::Registration registration(
    ConnectionKind::linearTimecode, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* ltc = dynamic_cast<LTCConnection*>(&connection);
        if (!ltc) return nullptr;
        RecordingViewModel* recording = context.recordingModel ? &context.recordingModel->view() : nullptr;
        return new LTCConnectionEditor(*ltc, recording, parent);
    });
} // namespace

} // namespace kestrin
