#include "views/main/RecordControls.h"

#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/RecordingModel.h"

#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace kestrin::RecordControls {

QString title(RecordButtonState state) {
    switch (state) {
    case RecordButtonState::stopped: return localized("COMMON_RECORDING_RECORD_START_BUTTON_TITLE");
    case RecordButtonState::starting: return localized("COMMON_RECORDING_RECORD_STARTING_BUTTON_TITLE");
    case RecordButtonState::started: return localized("COMMON_RECORDING_RECORD_STOP_BUTTON_TITLE");
    case RecordButtonState::stopping: return localized("COMMON_RECORDING_RECORD_STOPPING_BUTTON_TITLE");
    }
    return {};
}

AppSymbol overlaySymbol(RecordButtonState state) {
    switch (state) {
    case RecordButtonState::stopped: return AppSymbol::recordingOverlayButtonInactive;
    case RecordButtonState::started: return AppSymbol::recordingOverlayButtonActive;
    case RecordButtonState::starting:
    case RecordButtonState::stopping: return AppSymbol::recordingOverlayButtonChange;
    }
    return AppSymbol::recordingOverlayButtonInactive;
}

AppSymbol toolbarSymbol(RecordButtonState state) {
    switch (state) {
    case RecordButtonState::stopped: return AppSymbol::recordingToolbarButtonInactive;
    case RecordButtonState::started: return AppSymbol::recordingToolbarButtonActive;
    case RecordButtonState::starting:
    case RecordButtonState::stopping: return AppSymbol::recordingToolbarButtonChange;
    }
    return AppSymbol::recordingToolbarButtonInactive;
}

std::optional<const char*> startFailureReason(RecordingError error) {
    switch (error) {
    case RecordingError::sessionInterrupted: return "capture session is interrupted";
    case RecordingError::noFrames: return "no frames received";
    case RecordingError::startNoURL: return "no URL was found";
    case RecordingError::snapshotNoURL: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<const char*> snapshotFailureReason(RecordingError error) {
    switch (error) {
    case RecordingError::sessionInterrupted: return "capture session is interrupted";
    case RecordingError::noFrames: return "no frames received";
    case RecordingError::snapshotNoURL: return "no URL was found";
    case RecordingError::startNoURL: return std::nullopt;
    }
    return std::nullopt;
}

namespace {

std::optional<RecordingError> startErrorOf(RecordingEvent::Kind kind) {
    using K = RecordingEvent::Kind;
    switch (kind) {
    case K::sessionInterrupted: return RecordingError::sessionInterrupted;
    case K::noFrames: return RecordingError::noFrames;
    case K::recordingNoLocation: return RecordingError::startNoURL;
    default: return std::nullopt;
    }
}

// Runs a start or stop call of the model and logs the start error it reported
// while handling it. The call completes through its done callback, which may
// come later; the watch ends there.
void callWatchingErrors(RecordingModel& model,
                        const std::function<void(RecordingModel&, std::function<void()>)>& call) {
    struct Watch {
        QMetaObject::Connection connection;
        std::optional<RecordingError> error;
        bool finished = false;
    };
    auto watch = std::make_shared<Watch>();
    watch->connection = QObject::connect(&model, &RecordingModel::recordingEventReported, &model,
                                         [watch](const RecordingEvent& event) {
                                             if (!watch->error) watch->error = startErrorOf(event.kind);
                                         });
    call(model, [watch] {
        if (watch->finished) return;
        watch->finished = true;
        QObject::disconnect(watch->connection);
        if (!watch->error) return;
        if (const auto reason = startFailureReason(*watch->error)) Log::recordingStartFailed(*reason);
    });
}

} // namespace

namespace {

bool isRecording(RecordingModel& model) {
    std::lock_guard lock(model.stateLock());
    return model.state().recording;
}

} // namespace

void toggleRecording(RecordingModel& model) {
    // Only a start has start errors; what a stop reports the model logs itself.
    if (isRecording(model)) {
        model.toggleRecording(RecordActionSource::user);
        return;
    }
    callWatchingErrors(model, [](RecordingModel& m, std::function<void()> done) {
        m.toggleRecording(RecordActionSource::user, std::move(done));
    });
}

void startRecording(RecordingModel& model) {
    if (isRecording(model)) return;
    toggleRecording(model);
}

void stopRecording(RecordingModel& model) {
    model.stopRecording(RecordingStopReason::action(RecordActionSource::user), false);
}

void takeSnapshot(const TakeSnapshot& snapshot) {
    if (!snapshot) return;
    const auto error = snapshot();
    if (!error) return;
    if (const auto reason = snapshotFailureReason(*error)) Log::snapshotStartFailed(*reason);
}

void drawSymbol(QPainter& painter, AppSymbol symbol, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const qreal stroke = std::max<qreal>(1.0, side / 12);
    const QRectF ring = square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(color, stroke);
    auto outline = [&] {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
    };
    auto centred = [&](qreal fraction) {
        const qreal s = side * fraction;
        return QRectF(square.center().x() - s / 2, square.center().y() - s / 2, s, s);
    };
    switch (symbol) {
    case AppSymbol::recordingOverlayButtonInactive: // record.circle.fill: a red dot in a filled disc
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(ring);
        painter.setBrush(QColor(0xff, 0x3b, 0x30));
        painter.drawEllipse(centred(0.5));
        break;
    case AppSymbol::recordingToolbarButtonInactive:
    case AppSymbol::recordingMenuButtonStart: // record.circle
        outline();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centred(0.5));
        break;
    case AppSymbol::recordingOverlayButtonActive: // stop.circle.fill
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(ring);
        painter.setBrush(QColor(0xff, 0x3b, 0x30));
        painter.drawRoundedRect(centred(0.4), side * 0.05, side * 0.05);
        break;
    case AppSymbol::recordingToolbarButtonActive: // stop.circle
        outline();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(centred(0.4), side * 0.05, side * 0.05);
        break;
    case AppSymbol::recordingOverlayButtonChange:
    case AppSymbol::recordingToolbarButtonChange: { // circle.dotted.circle
        pen.setStyle(Qt::DotLine);
        outline();
        painter.setPen(QPen(color, stroke));
        painter.drawEllipse(centred(0.5));
        break;
    }
    case AppSymbol::recordingMenuButtonToggle: // circle.slash
        outline();
        painter.drawLine(QLineF(ring.bottomLeft() + QPointF(side * 0.15, -side * 0.15),
                                ring.topRight() + QPointF(-side * 0.15, side * 0.15)));
        break;
    case AppSymbol::recordingMenuButtonStop: // stop
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(centred(0.7), side * 0.08, side * 0.08);
        break;
    case AppSymbol::recordingMenuButtonSnapshot:
    case AppSymbol::recordingSnapshot: { // camera, camera.fill
        const bool filled = symbol == AppSymbol::recordingSnapshot;
        const QRectF body(square.left() + side * 0.05, square.top() + side * 0.3, side * 0.9, side * 0.55);
        QPainterPath path;
        path.addRoundedRect(body, side * 0.08, side * 0.08);
        path.addRect(QRectF(square.left() + side * 0.32, square.top() + side * 0.18, side * 0.3, side * 0.14));
        painter.setPen(filled ? Qt::NoPen : pen);
        painter.setBrush(filled ? QBrush(color) : Qt::NoBrush);
        painter.drawPath(path.simplified());
        const QRectF lens(body.center().x() - side * 0.15, body.center().y() - side * 0.15, side * 0.3, side * 0.3);
        painter.setPen(filled ? QPen(Qt::black, stroke) : pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(lens);
        break;
    }
    default: // a plain disc for any role drawn here by mistake
        outline();
        break;
    }
    painter.restore();
}

} // namespace kestrin::RecordControls
