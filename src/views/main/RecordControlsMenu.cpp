#include "views/main/RecordControlsMenu.h"

#include "foundation/AppShortcut.h"
#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingModel.h"

#include <QPainter>
#include <QPixmap>

namespace kestrin {

QIcon recordControlsIcon(AppSymbol symbol) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    RecordControls::drawSymbol(painter, symbol, QRectF(2, 2, 28, 28), Qt::black);
    painter.end();
    return QIcon(pixmap);
}

RecordMenuAction::RecordMenuAction(RecordingModel* recordingModel, RecordButton::Style style, QObject* parent)
    : QAction(parent), recordingModel_(recordingModel), style_(style) {
    switch (style_) {
    case RecordButton::Style::menuStart:
        setText(localized("COMMANDS_MENU_RECORDING_START_BUTTON_TITLE"));
        setIcon(recordControlsIcon(AppSymbol::recordingMenuButtonStart));
        setShortcut(AppShortcuts::keySequence(AppShortcut::startRecording));
        break;
    case RecordButton::Style::menuStop:
        setText(localized("COMMANDS_MENU_RECORDING_STOP_BUTTON_TITLE"));
        setIcon(recordControlsIcon(AppSymbol::recordingMenuButtonStop));
        setShortcut(AppShortcuts::keySequence(AppShortcut::stopRecording));
        break;
    case RecordButton::Style::menuToggle:
    case RecordButton::Style::overlayToggle:
    case RecordButton::Style::toolbarToggle:
    case RecordButton::Style::previewToggle:
    case RecordButton::Style::windowToggle:
        style_ = RecordButton::Style::menuToggle;
        setText(localized("COMMANDS_MENU_RECORDING_TOGGLE_BUTTON_TITLE"));
        setIcon(recordControlsIcon(AppSymbol::recordingMenuButtonToggle));
        setShortcut(AppShortcuts::keySequence(AppShortcut::toggleRecording));
        break;
    }
    connect(this, &QAction::triggered, this, &RecordMenuAction::press);
    if (recordingModel_) {
        connect(recordingModel_, &RecordingModel::recordButtonStateChanged, this, &RecordMenuAction::refresh);
    }
    refresh();
}

void RecordMenuAction::refresh() {
    const auto state = recordingModel_ ? recordingModel_->recordButtonState() : RecordButtonState::stopped;
    switch (style_) {
    case RecordButton::Style::menuStart: setEnabled(state == RecordButtonState::stopped); break;
    case RecordButton::Style::menuStop: setEnabled(state == RecordButtonState::started); break;
    default: setEnabled(!RecordControls::isChanging(state)); break;
    }
}

void RecordMenuAction::press() {
    QPointer<RecordingModel> model = recordingModel_;
    if (!model) return;
    const auto style = style_;
    QMetaObject::invokeMethod(
        model,
        [model, style] {
            if (!model) return;
            if (style == RecordButton::Style::menuStart) {
                RecordControls::startRecording(*model);
            } else if (style == RecordButton::Style::menuStop) {
                RecordControls::stopRecording(*model);
            } else {
                RecordControls::toggleRecording(*model);
            }
        },
        Qt::QueuedConnection);
}

SnapshotMenuAction::SnapshotMenuAction(TakeSnapshot takeSnapshot, QObject* parent) : QAction(parent) {
    setText(localized("COMMANDS_MENU_RECORDING_SNAPSHOT_BUTTON_TITLE"));
    setIcon(recordControlsIcon(AppSymbol::recordingMenuButtonSnapshot));
    setShortcut(AppShortcuts::keySequence(AppShortcut::snapshot));
    connect(this, &QAction::triggered, this, [snapshot = std::move(takeSnapshot)] { RecordControls::takeSnapshot(snapshot); });
}

} // namespace kestrin
