// The STS widget editors in the gallery: over one widget on a JSON
// connection, over a mixed selection of two, on a plain-text connection (the
// note shows, the playback rows are disabled), with long texts, and with a
// custom style.
#include "families/sts/model/STSConnection.h"
#include "families/sts/views/STSWidgetEditors.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/NamedPlaybackEditorSheets.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("plain-text"),
                                  QStringLiteral("long-texts"), QStringLiteral("custom")};

// A document of the gallery's own, never saved, with one STS connection of
// each message format; the application's document stays as it is.
PortableSettings& galleryDocument() {
    static const auto document = [] {
        auto made = PortableSettings::decode(PortableSettings::makeDefault()->encode(), /*suppressPersistence=*/true);
        auto json = makeSTSConnection();
        auto text = makeSTSConnection();
        text->setMethod(STSConnection::Method::ascii);
        made->setConnections({{json}, {text}});
        return made;
    }();
    return *document;
}

// The STS connection sending in the state's method.
QUuid connectionFor(const QString& state) {
    const auto wanted = state == QLatin1String("plain-text") ? STSConnection::Method::ascii : STSConnection::Method::json;
    for (const auto& entry : galleryDocument().connections())
        if (const auto* sts = dynamic_cast<const STSConnection*>(entry.connection.get()); sts && sts->method() == wanted)
            return sts->id();
    return {};
}

template <class W>
void bindTo(const std::vector<std::shared_ptr<W>>& widgets, const QUuid& connection) {
    for (const auto& widget : widgets)
        if (auto* part = widget->connection()) part->setConnectionId(connection);
}

template <class Editor, class W>
std::unique_ptr<QWidget> sheet(const QString& state, std::vector<std::shared_ptr<W>> widgets) {
    bindTo(widgets, connectionFor(state));
    auto* editor = new Editor(WidgetEditorProxy<W>{widgets}, &galleryDocument());
    return std::make_unique<WidgetEditorSheet<W>>(std::move(widgets), editor);
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("sts-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return sheet<STSCueWidgetEditor>(state,
                                         namedPlaybackCueSheetWidgets<STSCueWidget, STSCueCustomComponent>(state));
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("sts-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return sheet<STSElapsedWidgetEditor>(
            state, namedPlaybackElapsedSheetWidgets<STSElapsedWidget, STSElapsedCustomComponent>(state));
    },
    {}}};

} // namespace
} // namespace kestrin
