#include "views/main/RecordingTime.h"

#include "models/recording/RecordingModel.h"
#include "views/common/TextStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace kestrin {

RecordingTime::RecordingTime(RecordingModel* recordingModel, Style style, QWidget* parent)
    : QLabel(parent), recordingModel_(recordingModel), style_(style) {
    setTextFormat(Qt::PlainText);
    // The body or callout size of the label's own font, in the fixed-pitch design.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font().pointSizeF() > 0) mono.setPointSizeF(font().pointSizeF());
    else mono.setPixelSize(font().pixelSize());
    setFont(TextStyle::font(style_ == Style::preview ? TextStyle::Style::callout : TextStyle::Style::body, mono));
    if (recordingModel_) {
        connect(recordingModel_, &RecordingModel::recordingTimerTextChanged, this, &RecordingTime::refresh);
        connect(recordingModel_, &RecordingModel::stateChanged, this, &RecordingTime::refresh);
    }
    refresh();
}

void RecordingTime::refresh() {
    // The timer's text is kept after a recording ends; only a running one shows.
    QString current;
    if (recordingModel_ && recordingModel_->stateSnapshot().recording) current = recordingModel_->recordingTimerText();
    running_ = !current.isEmpty();
    QPalette p = palette();
    switch (style_) {
    case Style::overlay: setText({}); break;
    case Style::toolbar:
        setText(current);
        p.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
        break;
    case Style::preview:
        setText(running_ ? current : QStringLiteral("00:00:00"));
        p.setColor(QPalette::WindowText, running_ ? QColor(0xff, 0x3b, 0x30) : QGuiApplication::palette().color(QPalette::WindowText));
        break;
    }
    setPalette(p);
}

} // namespace kestrin
