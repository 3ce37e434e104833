#include "views/main/RecordButton.h"

#include "models/recording/RecordingModel.h"
#include "views/main/CommandButton.h"
#include "views/main/RecordControls.h"

namespace kestrin {

namespace {

SymbolButton::Shape shapeOf(RecordButton::Style style) {
    switch (style) {
    case RecordButton::Style::overlayToggle: return SymbolButton::Shape::overlay;
    case RecordButton::Style::previewToggle: return SymbolButton::Shape::preview;
    case RecordButton::Style::windowToggle: return SymbolButton::Shape::hidden;
    case RecordButton::Style::toolbarToggle:
    case RecordButton::Style::menuToggle:
    case RecordButton::Style::menuStart:
    case RecordButton::Style::menuStop: break;
    }
    return SymbolButton::Shape::toolbar;
}

} // namespace

RecordButton::RecordButton(RecordingModel* recordingModel, Style style, std::optional<RecordButtonState> state,
                           QWidget* parent)
    : SymbolButton(shapeOf(style), parent), recordingModel_(recordingModel), style_(style), state_(state) {
    if (style_ == Style::windowToggle) {
        setFocusPolicy(Qt::NoFocus);
        setFlat(true);
        setFixedSize(0, 0);
        commandButton_ = new CommandButton(Qt::Key_Space, Qt::NoModifier, [this] { press(); }, this);
    } else {
        connect(this, &QPushButton::clicked, this, &RecordButton::press);
    }
    if (recordingModel_) {
        connect(recordingModel_, &RecordingModel::recordButtonStateChanged, this, &RecordButton::refresh);
    }
    refresh();
}

RecordButtonState RecordButton::effectiveState() const {
    if (state_) return *state_;
    return recordingModel_ ? recordingModel_->recordButtonState() : RecordButtonState::stopped;
}

void RecordButton::setState(std::optional<RecordButtonState> state) {
    if (state == state_) return;
    state_ = state;
    refresh();
}

void RecordButton::setInspectorPresented(bool presented) {
    if (presented == inspectorPresented_) return;
    inspectorPresented_ = presented;
    refresh();
}

QString RecordButton::titleText() const {
    return style_ == Style::toolbarToggle ? RecordControls::title(effectiveState()) : QString();
}

void RecordButton::refresh() {
    const auto state = effectiveState();
    bool disabled = false;
    switch (style_) {
    case Style::overlayToggle:
    case Style::toolbarToggle:
    case Style::menuToggle:
    case Style::previewToggle: disabled = RecordControls::isChanging(state); break;
    case Style::menuStart: disabled = state != RecordButtonState::stopped; break;
    case Style::menuStop: disabled = state != RecordButtonState::started; break;
    case Style::windowToggle: disabled = RecordControls::isChanging(state) || inspectorPresented_; break;
    }
    setEnabled(!disabled);
    if (commandButton_) commandButton_->setEnabled(!disabled);
    setAccessibleName(RecordControls::title(state));
    updateGeometry();
    update();
}

void RecordButton::press() {
    if (style_ == Style::windowToggle && inspectorPresented_) return;
    // Returns at once; the model's call runs as its own step of the main loop.
    QPointer<RecordingModel> model = recordingModel_;
    const Style style = style_;
    if (!model) return;
    QMetaObject::invokeMethod(
        model,
        [model, style] {
            if (!model) return;
            switch (style) {
            case Style::menuStart: RecordControls::startRecording(*model); break;
            case Style::menuStop: RecordControls::stopRecording(*model); break;
            case Style::overlayToggle:
            case Style::toolbarToggle:
            case Style::menuToggle:
            case Style::previewToggle:
            case Style::windowToggle: RecordControls::toggleRecording(*model); break;
            }
        },
        Qt::QueuedConnection);
}

void RecordButton::drawSymbol(QPainter& painter, const QRectF& box, const QColor& color) const {
    const auto state = effectiveState();
    const bool round = shape() == Shape::overlay || shape() == Shape::preview;
    RecordControls::drawSymbol(painter, round ? RecordControls::overlaySymbol(state) : RecordControls::toolbarSymbol(state),
                               box, color);
}

} // namespace kestrin
