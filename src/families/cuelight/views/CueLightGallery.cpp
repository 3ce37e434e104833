// The cue-light editors in the gallery: the connection editor (sACN with a
// few lights, OSC over TCP, long texts) and the widget editor (one grid of
// groups, slots and a blank; a mixed selection of two).
#include "families/cuelight/model/CueLightConnection.h"
#include "families/cuelight/views/CueLightConnectionEditor.h"
#include "families/cuelight/views/CueLightWidgetEditor.h"
#include "views/connections/ConnectionEditorGallery.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

const GalleryRegistration connectionEditor(connectionEditorScreen<CueLightConnection, CueLightConnectionEditor>(
    QStringLiteral("connection-editor-cue-light"), &makeCueLightConnection,
    [](CueLightConnection& connection, const QString& state) {
        // Every state starts with two added lights, so the list shows more than one row.
        connection.addAddress();
        connection.addAddress();
        if (state == QLatin1String("listening")) {
            // Only universe 1 is ready, so a light on another universe shows the red dot beside
            // any green one.
            connection.setUniversesReady({1});
            auto list = connection.addresses();
            list.back().setValue(QStringLiteral("2/x"));
            connection.setAddresses(list);
        }
        // The client method brings in the host, port, version and timing rows and hides the dots.
        if (state == QLatin1String("long-texts")) connection.setMethod(CueLightConnection::Method::oscTcpClient);
    }));

// Relies on a fresh widget having a group in front, and on addGroup() putting a group with at
// least one slot at the end, since front() and back() are used without a test.
std::vector<std::shared_ptr<CueLightWidget>> gridWidgets(const QString& state) {
    auto first = sheetWidget<CueLightWidget>();
    first->groups().front()->addSlot();
    first->addBlank();
    first->addGroup();
    // Latin and Arabic in one name show how the field copes with mixed writing directions.
    first->groups().back()->setName(QStringLiteral("Stage left — المسرح"));
    first->groups().back()->slots()->front()->setColorSelection(CueLightWidgetSlot::ColorSelection::custom);
    // One widget gets the layout section with its grid; two get the shared settings only, with
    // differing values to mark.
    if (state != QLatin1String("mixed")) return {first};
    auto second = sheetWidget<CueLightWidget>();
    second->setOrientation(CueLightWidget::Orientation::vertical);
    auto s = second->settings();
    s.groupBackgroundColor = StoredColor{0.2, 0.2, 0.6, 1};
    second->setSettings(s);
    return {first, second};
}

const GalleryRegistration widgetEditor{GalleryScreen{
    QStringLiteral("cue-light-widget-editor"), {QStringLiteral("single"), QStringLiteral("mixed")},
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<CueLightWidgetEditor>(gridWidgets(state)); },
    {}}};

} // namespace
} // namespace kestrin
