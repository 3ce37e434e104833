// The disguise connection editor and widget editor in the gallery: a new
// connection, one on each TCP method with edited addresses, one with long
// texts and an error; one widget, a mixed selection and a long pattern.
#include "app/AppCoordinator.h"
#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/views/DisguiseConnectionEditor.h"
#include "families/disguise/views/DisguiseWidgetEditor.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

using Method = OSCTransportMethod;

std::shared_ptr<DisguiseConnection> connectionFor(const QString& state) {
    auto connection = makeConnection<DisguiseConnection>();
    auto variables = connection->variables();
    if (state == QLatin1String("tcp-client")) {
        connection->info().setName(QStringLiteral("Show server"));
        connection->setEnabled(true);
        connection->setMethod(Method::tcpClient);
        connection->setHostname(QStringLiteral("192.0.2.40"));
        connection->setPort(7000);
        variables[0].setAddress("/d3/showcontrol/trackname");
        connection->info().setStatus(ConnectionStatus::connected());
    } else if (state == QLatin1String("tcp-server")) {
        connection->setEnabled(true);
        connection->setMethod(Method::tcpServer);
        connection->setInterface(QStringLiteral("eth0"));
        connection->setStreamFraming(OSCStreamFraming::plh);
        connection->setIgnoreBundleTimeTags(false);
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral(
            "\u05DE\u05E2\u05E8\u05DB\u05EA Media server feed for the upper gallery screens <b>and</b> the pit"));
        connection->setEnabled(true);
        connection->setPort(65535);
        variables[1].setAddress("/a/very/long/address/that/the/operator/typed/for/the/second/screen/<b>bold</b>");
        variables[2].setAddress("");
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 65535 on every interface"), true));
    }
    connection->setVariables(variables);
    return connection;
}

const GalleryRegistration connectionEditor(GalleryScreen{
    QStringLiteral("connection-editor-disguise"),
    {QStringLiteral("default"), QStringLiteral("tcp-client"), QStringLiteral("tcp-server"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(connectionFor(state), [&](DisguiseConnection& connection) {
            return new DisguiseConnectionEditor(connection, *context.coordinator().networkModel(), &context.scene());
        });
    },
    QSize(640, 1100)});

std::vector<std::shared_ptr<DisguiseWidget>> widgetsFor(const QString& state) {
    auto first = sheetWidget<DisguiseWidget>();
    if (state == QLatin1String("single")) return {first};
    if (state == QLatin1String("mixed")) {
        auto second = sheetWidget<DisguiseWidget>();
        second->setVariablePattern(QStringLiteral("Track %2:1"));
        return {first, second};
    }
    if (state == QLatin1String("empty")) {
        first->setVariablePattern(QString());
        return {first};
    }
    first->setVariablePattern(QStringLiteral(
        "Cue %1:1 on %1@1 \u2014 section %3:1 of %4:1, next %5:2, bpm %6:1, <b>not bold</b> \u05E9\u05DC\u05D5\u05DD"));
    return {first};
}

const GalleryRegistration widgetEditor(GalleryScreen{
    QStringLiteral("disguise-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("empty"), QStringLiteral("long-texts")},
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<DisguiseWidgetEditor>(widgetsFor(state)); },
    {}});

} // namespace
} // namespace kestrin
