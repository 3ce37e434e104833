/*
 * Turns the discovered capture sources and the stored one into a flat list of picker rows, then
 * shows that list in a combo box. The video and audio functions share the same templates, so both
 * pickers group and match alike. A list is built first and handed to the fill function, which puts
 * each item's index into its row. The caller must therefore keep that same list, unchanged, to
 * turn a chosen row back into a source. Nothing is remembered between calls.
 */
#include "views/capture/CaptureDeviceLists.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QComboBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <array>

namespace kestrin {

namespace {

// Also decides what is shown: a source whose framework is not in this array gets no group and no
// row, although it still counts as listed when compared with the stored one.
constexpr std::array<CaptureFramework, 3> frameworkOrder{CaptureFramework::avFoundation, CaptureFramework::blackmagic,
                                                         CaptureFramework::ndi};

template <class Discovered, class Device>
std::vector<CaptureDeviceListItem<Device>> build(const std::vector<Discovered>& discovered, const Device& stored,
                                                 const char* missingKey) {
    using Item = CaptureDeviceListItem<Device>;
    std::vector<Item> items;
    bool listed = false;
    for (const auto& entry : discovered) listed = listed || entry.device == stored;
    if (!listed) {
        // Keeps the stored source as the row's value, so the picker can still select it while it
        // is absent. It has no framework and so gets no icon.
        items.push_back({Item::Kind::missing, LocalizedStringResource::plain(missingKey).resolved(), std::nullopt, stored});
    }
    bool firstGroup = true;
    for (const CaptureFramework framework : frameworkOrder) {
        bool any = false;
        for (const auto& entry : discovered) any = any || entry.device.framework == framework;
        if (!any) continue;
        // A separator precedes each group except one that would open the list. With a missing
        // stored source, one AVFoundation and one NDI device, the result is missing, separator,
        // device, separator, heading, device.
        if (!firstGroup || !items.empty()) items.push_back({Item::Kind::separator, {}, std::nullopt, {}});
        firstGroup = false;
        // AVFoundation devices follow without a heading.
        if (framework == CaptureFramework::blackmagic) {
            items.push_back({Item::Kind::heading,
                             LocalizedStringResource::plain("CAPTURE_FRAMEWORK_BLACKMAGIC_HEADING").resolved(),
                             std::nullopt,
                             {}});
        } else if (framework == CaptureFramework::ndi) {
            items.push_back({Item::Kind::heading, LocalizedStringResource::plain("CAPTURE_FRAMEWORK_NDI_HEADING").resolved(),
                             std::nullopt,
                             {}});
        }
        for (const auto& entry : discovered) {
            if (entry.device.framework == framework) items.push_back({Item::Kind::device, entry.name, framework, entry.device});
        }
    }
    return items;
}

// The result points into the caller's vector, so it is valid only while that vector lives and is
// not modified. Of equal entries the first is returned.
template <class Discovered, class Device>
const Discovered* listed(const std::vector<Discovered>& discovered, const Device& stored) {
    for (const auto& entry : discovered) {
        if (entry.device == stored) return &entry;
    }
    return nullptr;
}

// The NDI mark: its letters in a rounded frame.
QPixmap ndiSymbol(const QColor& tint, QSize size) {
    // Twice the pixels at a ratio of 2, so the drawing below still uses logical units: a 21 by 21
    // size gives 42 by 42 pixels.
    QPixmap pixmap(size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint, 1.2));
    // For 21 by 21 the frame starts at (0.5, 4.2) and measures 20 by 12.6; the letters get
    // int(8.82) = 8 pixels.
    const QRectF frame(0.5, size.height() * 0.2, size.width() - 1.0, size.height() * 0.6);
    p.drawRoundedRect(frame, 2, 2);
    QFont font = p.font();
    font.setPixelSize(qMax(6, int(size.height() * 0.42)));
    font.setBold(true);
    p.setFont(font);
    p.drawText(frame, Qt::AlignCenter, QStringLiteral("NDI"));
    return pixmap;
}

} // namespace

QPixmap recordingSymbol(AppSymbol role, const QColor& tint, QSize size) {
    return ConnectionStatusStyle::symbol(role, tint, size);
}

std::vector<VideoCaptureDeviceListItem> videoCaptureDeviceList(const std::vector<DiscoveredVideoDevice>& discovered,
                                                               const VideoCaptureDevice& stored) {
    return build(discovered, stored, "SETTINGS_RECORDING_VIDEO_CAPTURE_DEVICE_MISSING_LABEL");
}

std::vector<AudioCaptureDeviceListItem> audioCaptureDeviceList(const std::vector<DiscoveredAudioDevice>& discovered,
                                                               const AudioCaptureDevice& stored) {
    return build(discovered, stored, "SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_MISSING_LABEL");
}

const DiscoveredVideoDevice* listedVideoCaptureDevice(const std::vector<DiscoveredVideoDevice>& discovered,
                                                      const VideoCaptureDevice& stored) {
    return listed(discovered, stored);
}

const DiscoveredAudioDevice* listedAudioCaptureDevice(const std::vector<DiscoveredAudioDevice>& discovered,
                                                      const AudioCaptureDevice& stored) {
    return listed(discovered, stored);
}

// The video flag matters only for AVFoundation; the other frameworks have one icon for both
// pickers.
QIcon captureFrameworkIcon(CaptureFramework framework, bool video, const QColor& tint) {
    const QSize size = captureFrameworkIconSize;
    switch (framework) {
    case CaptureFramework::avFoundation:
        return QIcon(recordingSymbol(
            video ? AppSymbol::recordingFrameworkAVFVideo : AppSymbol::recordingFrameworkAVFAudio, tint, size));
    case CaptureFramework::blackmagic:
        return QIcon(recordingSymbol(AppSymbol::recordingFrameworkBlackmagic, tint, size));
    case CaptureFramework::ndi: return QIcon(ndiSymbol(tint, size));
    }
    return {};
}

template <class Device>
int fillCaptureDevicePicker(QComboBox& picker, const std::vector<CaptureDeviceListItem<Device>>& items,
                            const Device& current, bool video) {
    using Item = CaptureDeviceListItem<Device>;
    // Clearing, adding and selecting would otherwise emit index changes that look like a user's
    // choice. Listeners hear nothing of the refill, so the caller must act on the returned row.
    const QSignalBlocker blocker(&picker);
    picker.clear();
    picker.setIconSize(captureFrameworkIconSize);
    // The colour is painted into the icons now; a later palette change shows only after another
    // fill.
    const QColor tint = picker.palette().color(QPalette::Text);
    int currentRow = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.kind == Item::Kind::separator) {
            // A separator takes up a row but carries no item index.
            picker.insertSeparator(picker.count());
            continue;
        }
        const int row = picker.count();
        if (item.framework) {
            picker.addItem(captureFrameworkIcon(*item.framework, video, tint), item.text, int(i));
        } else {
            picker.addItem(item.text, int(i));
        }
        if (item.kind == Item::Kind::heading) {
            // Disabling the row keeps a heading from being picked. This relies on the combo box's
            // default model; with another model type the heading stays an ordinary row.
            if (auto* model = qobject_cast<QStandardItemModel*>(picker.model())) {
                QStandardItem* heading = model->item(row);
                heading->setFlags(heading->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
                QFont bold = heading->font();
                bold.setBold(true);
                heading->setFont(bold);
            }
        } else if (currentRow < 0 && item.value == current) {
            // The first match wins if a source appears twice. Headings never get here, so their
            // default value cannot match an empty current source.
            currentRow = row;
        }
    }
    // Needed even without a match: Qt makes the first row added to an empty combo box current, and
    // -1 undoes that.
    picker.setCurrentIndex(currentRow);
    return currentRow;
}

// The template's body is visible only in this source file, so callers elsewhere can link just
// these two forms; another device type needs its own instantiation.
template int fillCaptureDevicePicker(QComboBox&, const std::vector<VideoCaptureDeviceListItem>&,
                                     const VideoCaptureDevice&, bool);
template int fillCaptureDevicePicker(QComboBox&, const std::vector<AudioCaptureDeviceListItem>&,
                                     const AudioCaptureDevice&, bool);

} // namespace kestrin
