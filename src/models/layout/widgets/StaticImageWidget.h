#pragma once

#include "models/layout/widgets/StaticImageReading.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <nlohmann/json.hpp>

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class Composition;
class LegacyWidget;

// Asks the operator for one picture file; none when cancelled. The views
// give the file chooser, tests a fixed answer.
class ImageFilePicker {
public:
    virtual ~ImageFilePicker() = default;
    virtual std::optional<std::filesystem::path> imageFile() = 0;
};

// One picture chosen by the operator, burnt into the picture in the widget's
// frame. The picture itself is an embedded copy in the document's images
// folder (the embedded image store: embedImage, clearImage and the deletion
// of copies no widget uses); the widget keeps the copy's file name and where
// the chosen file was. A widget without a picture draws the built-in default
// image. Main thread; files are decoded on a background queue.
class StaticImageWidget : public QObject, public Widget {
    Q_OBJECT
public:
    static constexpr WidgetKind staticKind = WidgetKind::staticImage;

    static std::shared_ptr<StaticImageWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                   WidgetAlignment alignment, bool editable);
    // None unless the source is a static image widget; the copy shares the
    // source's embedded file and loaded picture.
    static std::shared_ptr<StaticImageWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<StaticImageWidget> converting(Widget& source);
    // Throws StoredValueError for a missing or malformed "location" or
    // "size" (or, with a preset, "row", "column", "alignment"). A stored
    // "imageURL" that is not a plain file name gives a widget without a
    // picture: no document reaches outside the images folder.
    static std::shared_ptr<StaticImageWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                     std::optional<ResolutionPreset> preset);
    static std::shared_ptr<StaticImageWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);

    StaticImageWidget(std::unique_ptr<WidgetCommon> common, std::unique_ptr<WidgetPlacement> placement);

    WidgetKind kind() const override { return staticKind; }
    WidgetCommon& common() override { return *common_; }
    WidgetPlacement& placement() override { return *placement_; }

    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    void refreshListSubtitle() override;
    // Decodes imageURL off the main thread; the newest request wins.
    void reloadImage() override;
    std::optional<bool> canResetSize() const override;
    void resetSize() override;

    // The embedded copy, always inside the images folder.
    const std::optional<std::filesystem::path>& imageURL() const noexcept { return imageURL_; }
    // A change schedules a save and reloads the picture.
    void setImageURL(std::optional<std::filesystem::path> url);
    // Where the chosen file was, as an address: only shown, never opened.
    const std::optional<QString>& imageImportURL() const noexcept { return imageImportURL_; }
    void setImageImportURL(std::optional<QString> url);
    // "kestrinhq" without a picture; the chosen file's name with one.
    QString subtitle() const;
    const std::optional<QImage>& image() const noexcept { return image_; }
    const QImage& imagePreview() const noexcept { return imagePreview_; }

    // The embedded image store.
    // Asks the picker for a file and embeds it; a cancelled chooser changes nothing.
    void importImage(ImageFilePicker& picker);
    // Queued on the main thread: an identical copy in the folder is reused,
    // or the file is copied in under a fresh name (a failed copy leaves the
    // widget as it was); the previous copy goes once no widget uses it. The
    // picture itself is checked when the copy is loaded.
    void embedImage(const std::filesystem::path& source, bool deletingSource);
    // Drops the picture; the copy goes once no widget uses it. The old copy.
    std::optional<std::filesystem::path> clearImage();
    void deleteEmbeddedImageIfUnused(const std::optional<std::filesystem::path>& url);

    // What a widget without a picture draws, and its editor shows.
    static const QImage& defaultImage();

Q_SIGNALS:
    void imageURLChanged();
    void imageImportURLChanged();
    void imageChanged();
    void imagePreviewChanged();
    // An embedding ended; with a refusal or failure, why (the operator's words).
    void imageImportFinished(const QString& failure);

private:
    void setImage(std::optional<QImage> image);
    void setImagePreview(const QImage& preview);
    void finishLoad(std::uint64_t generation, const std::filesystem::path& file, StaticImageReadResult result);
    void reconfigureHandler();
    void embedNow(const std::filesystem::path& source, bool deletingSource);

    std::unique_ptr<WidgetCommon> common_;
    std::unique_ptr<WidgetPlacement> placement_;
    std::optional<std::filesystem::path> imageURL_;
    std::optional<QString> imageImportURL_;
    std::optional<QImage> image_;
    QImage imagePreview_;
    std::uint64_t loadGeneration_ = 0;
};

// Every static image widget of the compositions, in list order and, within
// a composition, in widget order.
std::vector<StaticImageWidget*> staticImageWidgets(const std::vector<Composition*>& compositions);

// The live renderer of one static image widget: the picture is sized to the
// frame once per picture and size (the widget's own picture stretched, the
// default image fitted), and each render only hands it over. Widget handler
// queue after construction.
class StaticImageWidgetHandler : public WidgetHandler {
public:
    StaticImageWidgetHandler(const WidgetData& data, const Resolution& resolution,
                             std::weak_ptr<WidgetHandlerHost> composition, std::optional<QImage> image);
    void configure(const WidgetData& data, const Resolution& resolution, std::optional<QImage> image);
    // Once installed: draws (it has no connection).
    void refreshConnectionCondition() override;
    void render(std::function<void()> completion = {});
    // The picture as the frame takes it; null when there is nothing to draw.
    const QImage& preparedImage();

private:
    std::optional<QImage> source_;
    QImage prepared_;
    bool preparedValid_ = false;
};

} // namespace kestrin
