#include "views/settings/StorageMonitor.h"

#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/Storage.h"
#include "views/common/TextStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

// The track in the secondary colour at half opacity, the used part over it
// in the accent colour, from the leading edge.
class UsageBar : public QWidget {
public:
    UsageBar(const StorageMonitor& monitor, QWidget* parent) : QWidget(parent), monitor_(monitor) {
        setObjectName("storageUsageBar");
        setFixedHeight(16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor track = palette().color(QPalette::PlaceholderText);
        track.setAlphaF(0.5);
        const QRectF whole(rect());
        painter.setBrush(track);
        painter.drawRoundedRect(whole, 4, 4);
        const double width = whole.width() * monitor_.fillFraction();
        if (width <= 0) return;
        QRectF fill = whole;
        fill.setWidth(width);
        if (layoutDirection() == Qt::RightToLeft) fill.moveRight(whole.right());
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawRoundedRect(fill, 4, 4);
    }

private:
    const StorageMonitor& monitor_;
};

void secondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

} // namespace

StorageMonitor::StorageMonitor(Storage* storage, QWidget* parent) : QWidget(parent), storage_(storage) {
    setObjectName("storageMonitor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    unavailable_ = new QLabel(LocalizedStringResource::plain("STORAGE_MONITOR_UNAVAILABLE_WARNING").resolved(), this);
    unavailable_->setObjectName("storageUnavailable");
    unavailable_->setWordWrap(true);
    layout->addWidget(unavailable_);

    details_ = new QWidget(this);
    auto* stack = new QVBoxLayout(details_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    used_ = new QLabel(details_);
    used_->setObjectName("storageUsed");
    used_->setTextFormat(Qt::PlainText);
    TextStyle::apply(*used_, TextStyle::Style::callout);
    secondary(used_);
    bar_ = new UsageBar(*this, details_);
    // The model's sentence, shown as it is, wrapping rather than cut.
    time_ = new QLabel(details_);
    time_->setObjectName("storageRecordingTime");
    time_->setTextFormat(Qt::PlainText);
    time_->setWordWrap(true);
    TextStyle::apply(*time_, TextStyle::Style::caption);
    secondary(time_);
    stack->addWidget(used_);
    stack->addWidget(bar_);
    stack->addWidget(time_);
    layout->addWidget(details_);

    if (storage_) {
        connect(storage_, &Storage::totalDiskSpaceInBytesChanged, this, &StorageMonitor::update);
        connect(storage_, &Storage::freeDiskSpaceInBytesChanged, this, &StorageMonitor::update);
        connect(storage_, &Storage::recordingTimeMessageChanged, this, &StorageMonitor::update);
    }
    update();
}

double StorageMonitor::fillFraction() const {
    if (!storage_) return 0;
    return std::clamp(storage_->diskUsage(), 0.0, 1.0);
}

void StorageMonitor::update() {
    const auto usedText = storage_ ? storage_->usedDiskSpaceText() : std::nullopt;
    const auto total = storage_ ? storage_->totalDiskSpaceInBytes() : std::nullopt;
    const bool measured = usedText && total;
    unavailable_->setVisible(!measured);
    details_->setVisible(measured);
    if (!measured) return;
    used_->setText(Texts::storageMonitorDiskSpaceUsedInfo(*usedText, ByteCountFormatter::diskGigabytes().string(*total))
                       .resolved());
    time_->setText(storage_->recordingTimeMessage());
    bar_->update();
}

} // namespace kestrin
