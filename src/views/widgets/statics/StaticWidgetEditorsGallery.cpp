// The static image and static text widget editors in the gallery: an image
// widget without a picture, with one and switched off; a text widget alone,
// with several lines aligned trailing, and a mixed pair.
#include "models/layout/composition/CompositionModel.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "views/widgets/statics/StaticWidgetEditors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <filesystem>

namespace kestrin {
namespace {

template <class Done>
void waitFor(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A picture in the document's images folder, as an embedded copy would be.
std::filesystem::path fixturePicture() {
    const auto folder = portableImagesFolder();
    std::filesystem::create_directories(folder);
    const auto file = folder / "GALLERY-PICTURE.png";
    QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 120));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 190, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(480, 110), 60, 60);
    painter.setBrush(QColor(40, 140, 70));
    painter.drawRect(0, 250, 640, 110);
    painter.end();
    image.save(QString::fromStdString(file.string()));
    return file;
}

std::unique_ptr<QWidget> imageSheet(const QString& state) {
    auto widget = sheetWidget<StaticImageWidget>();
    if (state != QLatin1String("empty")) {
        widget->setImageURL(fixturePicture());
        widget->setImageImportURL(QStringLiteral("file:///home/operator/Pictures/Stage%20Logo.png"));
        waitFor([&] { return widget->image().has_value(); });
    }
    if (state == QLatin1String("disabled")) widget->common().setEnabled(false);
    return widgetEditorSheet<StaticImageWidgetEditor>(std::vector{widget});
}

std::vector<std::shared_ptr<StaticTextWidget>> textWidgetsFor(const QString& state) {
    auto first = sheetWidget<StaticTextWidget>();
    if (state == QLatin1String("single")) return {first};
    if (state == QLatin1String("multiline")) {
        first->alignable()->setAlignment(WidgetAlignment::bottomTrailing);
        first->setText(QStringLiteral("Act One\nScene Two\n\u05E1\u05E6\u05E0\u05D4 \u05E9\u05E0\u05D9\u05D9\u05D4"));
        return {first};
    }
    auto second = sheetWidget<StaticTextWidget>();
    second->setText(QStringLiteral("Another text"));
    return {first, second};
}

const GalleryRegistration imageEditor(GalleryScreen{
    QStringLiteral("static-image-widget-editor"),
    {QStringLiteral("empty"), QStringLiteral("picture"), QStringLiteral("disabled")},
    [](GalleryContext&, const QString& state) { return imageSheet(state); },
    {}});

const GalleryRegistration textEditor(GalleryScreen{
    QStringLiteral("static-text-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("multiline"), QStringLiteral("mixed")},
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<StaticTextWidgetEditor>(textWidgetsFor(state));
    },
    {}});

} // namespace
} // namespace kestrin
