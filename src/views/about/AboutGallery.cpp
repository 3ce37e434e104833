#include "views/about/AboutWindow.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

const GalleryRegistration about{GalleryScreen{
    QStringLiteral("about"),
    {QStringLiteral("about"), QStringLiteral("acknowledgements"), QStringLiteral("empty")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        const std::vector<Acknowledgement> none;
        auto window = std::make_unique<AboutWindow>(context.coordinator().buildChannel(), nullptr,
                                                    state == QLatin1String("empty") ? none : Acknowledgements::list());
        if (state != QLatin1String("about")) window->showAcknowledgements(true);
        return window;
    },
    QSize(500, 360),
}};

} // namespace
} // namespace kestrin
