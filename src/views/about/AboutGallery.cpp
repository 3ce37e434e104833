/*
 * Adds the About window to the gallery as one screen with four states, through an object
 * constructed during static initialization. The builder picks the entries by state, makes the
 * window with an opener that only reports success, then turns to the page the state needs.
 */
#include "views/about/AboutWindow.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

// Each form of row: a notice, a licence the code host gives, another web
// address, and none.
std::vector<Acknowledgement> everyForm() {
    // The ftp address is neither http nor https, so its row takes the plain form, like the entry
    // with no address at all.
    return {
        {QStringLiteral("libexample"), QStringLiteral("Copyright the libexample authors.\nPermission is granted…"),
         QStringLiteral("MIT"), std::nullopt},
        {QStringLiteral("hosted-component"), std::nullopt, std::nullopt,
         QUrl(QStringLiteral("https://github.com/example/hosted-component.git"))},
        {QStringLiteral("elsewhere-component"), std::nullopt, std::nullopt,
         QUrl(QStringLiteral("https://example.org/elsewhere"))},
        {QStringLiteral("archived-component"), std::nullopt, std::nullopt,
         QUrl(QStringLiteral("ftp://example.org/archived"))},
        {QStringLiteral("unlisted-component"), std::nullopt, std::nullopt, std::nullopt},
    };
}

const GalleryRegistration about{GalleryScreen{
    QStringLiteral("about"),
    {QStringLiteral("about"), QStringLiteral("acknowledgements"), QStringLiteral("rows"), QStringLiteral("empty")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        const std::vector<Acknowledgement> none;
        const std::vector<Acknowledgement> entries = state == QLatin1String("empty")  ? none
                                                     : state == QLatin1String("rows") ? everyForm()
                                                                                      : Acknowledgements::list();
        AboutWindow::Services services;
        // The gallery opens nothing.
        services.openUrl = [](const QUrl&) { return true; };
        // The local entries may go when the builder returns, because each row keeps its own copy.
        auto window =
            std::make_unique<AboutWindow>(context.coordinator().buildChannel(), nullptr, entries, std::move(services));
        if (state != QLatin1String("about")) window->showAcknowledgements(true);
        // The first entry of everyForm() brings its own text, so expanding it shows a notice
        // without asking the code host. front() needs that list to stay non-empty.
        if (state == QLatin1String("rows")) window->rows().front()->setExpanded(true);
        return window;
    },
    QSize(500, 360),
}};

} // namespace
} // namespace kestrin
