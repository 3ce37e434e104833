#include "models/layout/widgets/StaticImageWidget.h"

#include "foundation/ImageHelpers.h"
#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "foundation/StoredJson.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetDocument.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace kestrin {

namespace fs = std::filesystem;

namespace {

const WidgetKindRegistry::Registration registration(WidgetKindEntry::of<StaticImageWidget>(QSizeF(652, 123), nullptr));

// Decoding is slow for large pictures: one queue of its own, away from the
// widget handlers and the main thread.
std::shared_ptr<SerialQueue> loadingQueue() {
    static const auto queue = SerialQueue::named(QueueLabels::staticImageLoading);
    return queue;
}

// The stored name of an embedded copy, taken only when it stays inside the
// images folder.
std::optional<fs::path> embeddedFile(const std::string& name) {
    if (!isPlainName(fs::path(name))) {
        logWidgetImageRefused("not a plain file name", name);
        return std::nullopt;
    }
    return portableImagesFolder() / name;
}

// A regular file directly inside the images folder (no link, FIFO or device).
bool isEmbeddedCopy(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
    const fs::path folder = fs::weakly_canonical(portableImagesFolder(), ec);
    return fs::weakly_canonical(file.parent_path(), ec) == folder && isPlainName(file.filename());
}

bool sameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    if (!x || !y) return false;
    std::array<char, 65536> bx{};
    std::array<char, 65536> by{};
    while (x && y) {
        x.read(bx.data(), bx.size());
        y.read(by.data(), by.size());
        if (x.gcount() != y.gcount()) return false;
        if (!std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
    }
    return x.eof() && y.eof();
}

QString addressOf(const fs::path& file) { return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(); }

// Embedded copies are named by a fresh UUID and the picked file's extension
// as it stands (none leaves the name ending in the full stop).
std::string copyName(const fs::path& source) {
    const std::string extension = source.extension().string();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + "." +
           (extension.empty() ? std::string() : extension.substr(1));
}

QImage drawDefaultImage() {
    QImage image(435, 82, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 1.5, 432, 79), 10, 10);
    painter.fillPath(frame, QColor(20, 24, 32, 200));
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
    painter.drawPath(frame);
    // A small picture glyph: a mountain under a sun.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(QPointF(40, 30), 7, 7);
    QPainterPath hill;
    hill.moveTo(18, 64);
    hill.lineTo(42, 38);
    hill.lineTo(56, 52);
    hill.lineTo(64, 44);
    hill.lineTo(82, 64);
    hill.closeSubpath();
    painter.drawPath(hill);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 230));
    painter.drawText(QRectF(96, 0, 330, 82), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("kestrinhq"));
    return image;
}

} // namespace

const QImage& StaticImageWidget::defaultImage() {
    static const QImage image = drawDefaultImage();
    return image;
}

std::vector<StaticImageWidget*> staticImageWidgets(const std::vector<Composition*>& compositions) {
    std::vector<StaticImageWidget*> found;
    for (auto* composition : compositions) {
        if (!composition) continue;
        for (const auto& widget : composition->widgets())
            if (auto* image = dynamic_cast<StaticImageWidget*>(widget.get())) found.push_back(image);
    }
    return found;
}

StaticImageWidget::StaticImageWidget(std::unique_ptr<WidgetCommon> common, std::unique_ptr<WidgetPlacement> placement)
    : common_(std::move(common)), placement_(std::move(placement)), imagePreview_(defaultImage()) {
    linkParts();
}

std::shared_ptr<StaticImageWidget> StaticImageWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                           WidgetAlignment, bool editable) {
    const QUuid id = QUuid::createUuid();
    return std::make_shared<StaticImageWidget>(
        std::make_unique<WidgetCommon>(id, staticKind, title(staticKind).resolved(), enabled, editable),
        std::make_unique<WidgetPlacement>(id, location, size));
}

std::shared_ptr<StaticImageWidget> StaticImageWidget::duplicating(Widget& source, bool enabled,
                                                                  std::optional<QSizeF> scale) {
    auto* from = dynamic_cast<StaticImageWidget*>(&source);
    if (!from) return nullptr;
    auto common = WidgetCommon::duplicating(from->common(), enabled);
    auto placement = WidgetPlacement::duplicating(from->placement(), common->id(), scale);
    auto copy = std::make_shared<StaticImageWidget>(std::move(common), std::move(placement));
    copy->imageURL_ = from->imageURL_;
    copy->imageImportURL_ = from->imageImportURL_;
    copy->image_ = from->image_;
    copy->imagePreview_ = from->imagePreview_;
    copy->refreshListSubtitle();
    return copy;
}

std::shared_ptr<StaticImageWidget> StaticImageWidget::converting(Widget& source) {
    auto common = WidgetCommon::converting(source, staticKind, QUuid::createUuid());
    auto placement =
        std::make_unique<WidgetPlacement>(common->id(), source.placement().location(), source.placement().size());
    return std::make_shared<StaticImageWidget>(std::move(common), std::move(placement));
}

std::shared_ptr<StaticImageWidget> StaticImageWidget::decode(const nlohmann::ordered_json& object,
                                                             const WidgetMigrationIds& ids,
                                                             std::optional<ResolutionPreset> preset) {
    if (!object.is_object()) throw StoredValueError("A stored widget is not an object.");
    auto common = WidgetCommon::decode(object, staticKind, ids);
    std::optional<fs::path> url;
    if (const auto* stored = stored::find(object, "imageURL")) url = embeddedFile(stored::toString(*stored, "imageURL"));
    std::unique_ptr<WidgetPlacement> placement;
    if (!preset) {
        const auto [location, size] = WidgetPlacement::decode(object);
        placement = std::make_unique<WidgetPlacement>(common->id(), location, size);
    } else {
        const auto& point = stored::toArray(stored::require(object, "location"), "location");
        if (point.size() != 2) throw StoredValueError("The stored widget location is not a point.");
        const QPointF location(stored::toDouble(point.at(0), "location"), stored::toDouble(point.at(1), "location"));
        const auto row = stored::toInteger(stored::require(object, "row"), "row", INT64_MIN, INT64_MAX);
        const auto column = stored::toInteger(stored::require(object, "column"), "column", INT64_MIN, INT64_MAX);
        const auto alignment = widgetAlignmentFromRawValue(
            stored::toInteger(stored::require(object, "alignment"), "alignment", INT64_MIN, INT64_MAX));
        if (!alignment) throw StoredValueError("The stored widget alignment is not one of 1 to 9.");
        const auto step = legacyWidgetSizeFromRawValue(
                              stored::toInteger(stored::require(object, "size"), "size", INT64_MIN, INT64_MAX))
                              .value_or(LegacyWidgetSize::medium);
        const QSizeF size = LegacyWidgetPlacement::staticImageSize(url, step, *preset);
        placement = std::make_unique<WidgetPlacement>(
            common->id(), LegacyWidgetPlacement::staticImageLocation(*preset, row, column, location, *alignment, size),
            size);
    }
    auto widget = std::make_shared<StaticImageWidget>(std::move(common), std::move(placement));
    widget->imageURL_ = url;
    if (const auto* stored = stored::find(object, "imageImportURL"))
        widget->imageImportURL_ = QString::fromStdString(stored::toString(*stored, "imageImportURL"));
    widget->refreshListSubtitle();
    return widget;
}

std::shared_ptr<StaticImageWidget> StaticImageWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    auto common = WidgetCommon::legacy(legacy, staticKind);
    const QSizeF size = LegacyWidgetPlacement::staticImageSize(legacy.staticImageURL, legacy.size, preset);
    auto placement = std::make_unique<WidgetPlacement>(
        common->id(),
        LegacyWidgetPlacement::staticImageLocation(preset, legacy.row, legacy.column, legacy.location,
                                                   legacy.alignment, size),
        size);
    auto widget = std::make_shared<StaticImageWidget>(std::move(common), std::move(placement));
    widget->imageURL_ = legacy.staticImageURL;
    if (legacy.staticImageImportURL) widget->imageImportURL_ = QString::fromStdString(*legacy.staticImageImportURL);
    widget->refreshListSubtitle();
    return widget;
}

nlohmann::ordered_json StaticImageWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    common_->encode(object);
    placement_->encode(object);
    if (imageURL_) object["imageURL"] = imageURL_->filename().string();
    if (imageImportURL_) object["imageImportURL"] = imageImportURL_->toStdString();
    return object;
}

QString StaticImageWidget::subtitle() const {
    if (!image_) return QStringLiteral("kestrinhq");
    if (!imageImportURL_) return QString();
    const QUrl url(*imageImportURL_);
    const QString name = url.isValid() && !url.scheme().isEmpty() ? url.fileName() : QString();
    return name.isEmpty() ? imageImportURL_->section(QLatin1Char('/'), -1) : name;
}

void StaticImageWidget::refreshListSubtitle() { common().setListSubtitle(subtitle()); }

void StaticImageWidget::setImageURL(std::optional<fs::path> url) {
    if (url == imageURL_) return;
    imageURL_ = std::move(url);
    Q_EMIT imageURLChanged();
    if (auto* owner = composition(); owner && owner->portableSettings()) owner->portableSettings()->scheduleSave(false, false);
    reloadImage();
}

void StaticImageWidget::setImageImportURL(std::optional<QString> url) {
    const bool changed = url != imageImportURL_;
    imageImportURL_ = std::move(url);
    refreshListSubtitle();
    if (changed) Q_EMIT imageImportURLChanged();
}

void StaticImageWidget::setImage(std::optional<QImage> image) {
    const bool changed = image.has_value() != image_.has_value() || (image && image->cacheKey() != image_->cacheKey());
    image_ = std::move(image);
    refreshListSubtitle();
    if (changed) Q_EMIT imageChanged();
}

void StaticImageWidget::setImagePreview(const QImage& preview) {
    if (preview.cacheKey() == imagePreview_.cacheKey()) return;
    imagePreview_ = preview;
    Q_EMIT imagePreviewChanged();
}

void StaticImageWidget::reconfigureHandler() {
    if (auto* owner = composition(); owner && owner->portableSettings())
        owner->portableSettings()->applyWidgetsChange({id()}, false);
}

void StaticImageWidget::reloadImage() {
    const bool had = image_.has_value();
    const std::uint64_t generation = ++loadGeneration_;
    if (!imageURL_) {
        setImage(std::nullopt);
        setImagePreview(defaultImage());
        if (had) reconfigureHandler();
        return;
    }
    QPointer<StaticImageWidget> self(this);
    loadingQueue()->async([self, file = *imageURL_, generation] {
        auto result = isEmbeddedCopy(file) ? staticimage::readFile(file)
                                           : StaticImageReadResult{QImage(), StaticImageRefusal::unreadable};
        postToMain([self, generation, file, result = std::move(result)]() mutable {
            if (self) self->finishLoad(generation, file, std::move(result));
        });
    });
}

void StaticImageWidget::finishLoad(std::uint64_t generation, const fs::path& file, StaticImageReadResult result) {
    // A newer load was asked for while this one ran: its answer wins.
    if (generation != loadGeneration_) return;
    // A file that cannot be read is no picture, silently; only a picture
    // refused for its size, which the decode could not hold, is logged.
    if (result.refusal == StaticImageRefusal::tooLarge)
        logStaticImageRefused(file.string(), description(*result.refusal).toStdString());
    // Zero stands for no picture: a loaded image's key never is.
    const qint64 previous = image_ ? image_->cacheKey() : 0;
    if (result.ok()) {
        setImage(result.image);
        setImagePreview(result.image);
    } else {
        setImage(std::nullopt);
        setImagePreview(defaultImage());
    }
    const qint64 now = image_ ? image_->cacheKey() : 0;
    if (previous != now) reconfigureHandler();
}

std::optional<bool> StaticImageWidget::canResetSize() const {
    if (!image_) return false;
    return QSizeF(image_->size()) != placement_->size();
}

void StaticImageWidget::resetSize() {
    if (image_) placement_->setSize(QSizeF(image_->size()), true);
}

// ---- The embedded image store ----

void StaticImageWidget::importImage(ImageFilePicker& picker) {
    if (const auto file = picker.imageFile()) embedImage(*file, false);
}

void StaticImageWidget::embedImage(const fs::path& source, bool deletingSource) {
    postToMain(this, [this, source, deletingSource] { embedNow(source, deletingSource); });
}

void StaticImageWidget::embedNow(const fs::path& source, bool deletingSource) {
    const fs::path folder = portableImagesFolder();
    const auto previous = imageURL_;
    // Embedding replaces the picture: the widget's own copy picked again is
    // saved with the newly picked file and loaded anew like any other.
    const auto take = [this, &source](const fs::path& copy) {
        if (copy == imageURL_) {
            if (auto* owner = composition(); owner && owner->portableSettings())
                owner->portableSettings()->scheduleSave(false, false);
            reloadImage();
        } else {
            setImageURL(copy);
        }
        setImageImportURL(addressOf(source));
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path candidate = it->path();
        // A leftover partial copy (a dot name) is never taken for a picture.
        if (candidate.filename().string().starts_with('.')) continue;
        if (!isEmbeddedCopy(candidate) || !sameContent(candidate, source)) continue;
        logImageImportDuplicate();
        take(candidate);
        postToMain(this, [this, previous] { deleteEmbeddedImageIfUnused(previous); });
        Q_EMIT imageImportFinished(QString());
        return;
    }
    // Copied under a temporary name and renamed, so a failed copy leaves no
    // half file and the widget keeps the picture it had.
    const fs::path destination = folder / copyName(source);
    const fs::path partial = folder / ("." + destination.filename().string() + ".part");
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, destination, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        logImageImportFailed(ec.message());
        Q_EMIT imageImportFinished(QString::fromStdString(ec.message()));
        return;
    }
    take(destination);
    postToMain(this, [this, previous] { deleteEmbeddedImageIfUnused(previous); });
    if (deletingSource && fs::exists(source, ec)) {
        fs::remove(source, ec);
        if (ec) logImageImportFailed(ec.message());
    }
    Q_EMIT imageImportFinished(QString());
}

std::optional<fs::path> StaticImageWidget::clearImage() {
    const auto previous = imageURL_;
    setImageURL(std::nullopt);
    setImageImportURL(std::nullopt);
    postToMain(this, [this, previous] { deleteEmbeddedImageIfUnused(previous); });
    return previous;
}

void StaticImageWidget::deleteEmbeddedImageIfUnused(const std::optional<fs::path>& url) {
    if (!url) return;
    auto* owner = composition();
    if (!owner || !owner->portableSettings()) return;
    for (auto* widget : staticImageWidgets(owner->portableSettings()->widgetCompositions()))
        if (widget->imageURL() == url) return;
    // Only a regular file directly inside the images folder is ever removed.
    if (!isEmbeddedCopy(*url)) return;
    std::error_code ec;
    if (fs::remove(*url, ec) && !ec) logEmbeddedImageDeleted();
}

std::shared_ptr<WidgetHandler> StaticImageWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                              std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<StaticImageWidgetHandler>(data, resolution, std::move(composition), image_);
}

WidgetReconfiguration StaticImageWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    return {data.id, [data, resolution, image = image_](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<StaticImageWidgetHandler*>(&handler)) h->configure(data, resolution, image);
            }};
}

// ---- Handler ----

StaticImageWidgetHandler::StaticImageWidgetHandler(const WidgetData& data, const Resolution& resolution,
                                                   std::weak_ptr<WidgetHandlerHost> composition,
                                                   std::optional<QImage> image)
    : WidgetHandler(data, resolution, std::move(composition)), source_(std::move(image)) {}

void StaticImageWidgetHandler::configure(const WidgetData& data, const Resolution& resolution,
                                         std::optional<QImage> image) {
    const bool samePicture = image.has_value() == source_.has_value() && (!image || image->cacheKey() == source_->cacheKey());
    if (!samePicture || data.size != this->data().size) preparedValid_ = false;
    setResolution(resolution);
    setOrigin(data.location);
    setData(data);
    source_ = std::move(image);
    render();
}

void StaticImageWidgetHandler::refreshConnectionCondition() { render(); }

const QImage& StaticImageWidgetHandler::preparedImage() {
    if (!preparedValid_) {
        const QSizeF target(std::round(data().size.width()), std::round(data().size.height()));
        // A frame past the output would only allocate pixels never seen.
        const QSizeF bounded(std::min(target.width(), resolution().size().width() * 2),
                             std::min(target.height(), resolution().size().height() * 2));
        const QImage resized = source_ ? ImageHelpers::resized(*source_, bounded, false)
                                       : ImageHelpers::resized(StaticImageWidget::defaultImage(), bounded, true);
        prepared_ = ImageHelpers::compositingImage(resized).value_or(QImage());
        preparedValid_ = true;
    }
    return prepared_;
}

void StaticImageWidgetHandler::render(std::function<void()> completion) {
    const QImage& image = preparedImage();
    if (image.isNull()) return;
    const auto host = composition().lock();
    if (!host || !host->isInstalled(*this)) return;
    const auto sink = host->layerSink();
    if (!sink) return;
    auto layer = std::make_shared<CompositionLayer>();
    layer->image = image;
    layer->frame = QRectF(origin(), QSizeF(image.size()));
    sink->updateCompositionLayer(std::move(layer), id(), std::move(completion));
}

} // namespace kestrin
