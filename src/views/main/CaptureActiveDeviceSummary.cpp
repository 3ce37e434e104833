#include "views/main/CaptureActiveDeviceSummary.h"

#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace kestrin {

namespace {

constexpr int iconWidth = 21;

// The icon of a row, drawn by its symbol name in the text colour.
class SummaryIcon : public QWidget {
public:
    explicit SummaryIcon(QWidget* parent) : QWidget(parent) { setFixedSize(iconWidth, 16); }
    void setSymbol(const QString& name) {
        if (name == symbol_) return;
        symbol_ = name;
        update();
    }
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = palette().color(QPalette::PlaceholderText);
        p.setPen(QPen(c, 1.5));
        p.setBrush(c);
        const QRectF r(3, 2, 15, 12);
        if (symbol_ == QLatin1String("camera.fill")) {
            p.drawRoundedRect(QRectF(r.left(), r.top() + 2, 15, 10), 2, 2);
            p.drawRect(QRectF(r.left() + 5, r.top(), 5, 2));
        } else if (symbol_ == QLatin1String("mic.fill")) {
            p.drawRoundedRect(QRectF(r.center().x() - 2.5, r.top(), 5, 8), 2.5, 2.5);
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(r.center().x() - 5, r.top() + 2, 10, 8), 180 * 16, 180 * 16);
            p.drawLine(QPointF(r.center().x(), r.top() + 10), QPointF(r.center().x(), r.bottom()));
        } else if (symbol_ == QLatin1String("cable.connector")) {
            p.drawRect(QRectF(r.left() + 3, r.top(), 9, 6));
            p.drawLine(QPointF(r.center().x(), r.top() + 6), QPointF(r.center().x(), r.bottom()));
        } else { // ndiSymbol
            QFont f = font();
            f.setPixelSize(8);
            f.setBold(true);
            p.setFont(f);
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("NDI"));
        }
    }

private:
    QString symbol_;
};

QString symbolFor(const std::optional<CaptureFramework>& framework, bool video) {
    const QString plain = video ? QStringLiteral("camera.fill") : QStringLiteral("mic.fill");
    if (!framework) return plain;
    switch (*framework) {
    case CaptureFramework::avFoundation: return plain;
    case CaptureFramework::blackmagic: return QStringLiteral("cable.connector");
    case CaptureFramework::ndi: return QStringLiteral("ndiSymbol");
    }
    return plain;
}

} // namespace

CaptureActiveDeviceSummary::CaptureActiveDeviceSummary(DeviceSettings* deviceSettings,
                                                       std::function<void()> openCaptureSettings, QWidget* parent)
    : QWidget(parent), deviceSettings_(deviceSettings), openCaptureSettings_(std::move(openCaptureSettings)),
      videoIcon_(new SummaryIcon(this)), audioIcon_(new SummaryIcon(this)), videoLabel_(new QLabel(this)),
      audioLabel_(new QLabel(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (auto [icon, label] : {std::pair{videoIcon_, videoLabel_}, std::pair{audioIcon_, audioLabel_}}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setForegroundRole(QPalette::PlaceholderText);
        // The whole row takes the clicks.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(icon, row, 0, Qt::AlignTop | Qt::AlignHCenter);
        grid->addWidget(label, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    if (deviceSettings_) {
        connect(deviceSettings_, &DeviceSettings::videoCaptureDeviceChanged, this, &CaptureActiveDeviceSummary::refresh);
        connect(deviceSettings_, &DeviceSettings::audioCaptureDeviceChanged, this, &CaptureActiveDeviceSummary::refresh);
    }
    refresh();
}

void CaptureActiveDeviceSummary::setVideoCaptureDevicesList(const std::vector<DiscoveredVideoDevice>& devices) {
    videoDevices_ = devices;
    refresh();
}

void CaptureActiveDeviceSummary::setAudioCaptureDevicesList(const std::vector<DiscoveredAudioDevice>& devices) {
    audioDevices_ = devices;
    refresh();
}

void CaptureActiveDeviceSummary::refresh() {
    const QString missing = localized("MAIN_VIEW_SIDEBAR_CAPTURE_DEVICE_SUMMARY_DEVICE_MISSING_LABEL");
    const DiscoveredVideoDevice* video = nullptr;
    const DiscoveredAudioDevice* audio = nullptr;
    if (deviceSettings_) {
        const auto selected = deviceSettings_->videoCaptureDevice();
        for (const auto& d : videoDevices_) {
            if (d.device.framework == selected.framework && d.device.uniqueId == selected.uniqueId) {
                video = &d;
                break;
            }
        }
        const auto selectedAudio = deviceSettings_->audioCaptureDevice();
        for (const auto& d : audioDevices_) {
            if (d.device.framework == selectedAudio.framework && d.device.uniqueId == selectedAudio.uniqueId) {
                audio = &d;
                break;
            }
        }
    }
    // A selection with no id is no selection.
    if (video && video->device.uniqueId.isEmpty()) video = nullptr;
    if (audio && audio->device.uniqueId.isEmpty()) audio = nullptr;
    videoLabel_->setText(video ? video->name : missing);
    audioLabel_->setText(audio ? audio->name : missing);
    static_cast<SummaryIcon*>(videoIcon_)->setSymbol(
        symbolFor(video ? std::optional(video->device.framework) : std::nullopt, true));
    static_cast<SummaryIcon*>(audioIcon_)->setSymbol(
        symbolFor(audio ? std::optional(audio->device.framework) : std::nullopt, false));
}

QString CaptureActiveDeviceSummary::text(Row row) const {
    return row == Row::video ? videoLabel_->text() : audioLabel_->text();
}

QString CaptureActiveDeviceSummary::symbolName(Row row) const {
    return static_cast<SummaryIcon*>(row == Row::video ? videoIcon_ : audioIcon_)->symbol();
}

QLabel* CaptureActiveDeviceSummary::label(Row row) const { return row == Row::video ? videoLabel_ : audioLabel_; }

void CaptureActiveDeviceSummary::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && openCaptureSettings_) openCaptureSettings_();
    event->accept();
}

} // namespace kestrin
