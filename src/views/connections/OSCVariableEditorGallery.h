/*
 * Builds sample connections and widgets for the gallery and registers two screens that show them
 * in their editors. Each registration carries a list of state names and a factory; the factory
 * turns a state name into a filled model and wraps it in an editor sheet. The names are the only
 * link between the lists and the builders, so a name added to a list needs a matching branch in
 * its builder.
 */
#pragma once

// The states the OSC variable families' editors are drawn in by the gallery:
// a new connection, one on each TCP method, one with long texts and an
// error; one widget, a mixed selection, an empty and a long pattern.
#include "app/AppCoordinator.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/connections/OSCVariableConnection.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

#include <QString>

#include <memory>
#include <vector>

namespace kestrin::gallery {

// "default" has no branch in oscVariableConnection(): it shows the connection as it was made, and
// so would a misspelt name.
inline std::vector<QString> oscVariableConnectionStates() {
    return {QStringLiteral("default"), QStringLiteral("tcp-client"), QStringLiteral("tcp-server"),
            QStringLiteral("long-texts")};
}
// "long-texts" is what variablePatternWidgets() falls through to, so a name it does not know gives
// the long pattern, not the untouched widget.
inline std::vector<QString> variablePatternWidgetStates() {
    return {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("empty"), QStringLiteral("long-texts")};
}

// firstAddress: what the first variable is given on a TCP client.
template <class Family>
std::shared_ptr<OSCVariableConnection<Family>> oscVariableConnection(const QString& state, const char* firstAddress) {
    auto connection = makeConnection<OSCVariableConnection<Family>>();
    // The branches edit this local list and setVariables() at the end hands it back. They index
    // entries 0, 1 and 2, so a new connection of the family must come with at least three
    // variables.
    auto variables = connection->variables();
    if (state == QLatin1String("tcp-client")) {
        connection->info().setName(QStringLiteral("Show server"));
        connection->setEnabled(true);
        connection->setMethod(OSCTransportMethod::tcpClient);
        connection->setHostname(QStringLiteral("192.0.2.40"));
        connection->setPort(7000);
        variables[0].setAddress(firstAddress);
        connection->info().setStatus(ConnectionStatus::connected());
    } else if (state == QLatin1String("tcp-server")) {
        connection->setEnabled(true);
        connection->setMethod(OSCTransportMethod::tcpServer);
        connection->setInterface(QStringLiteral("eth0"));
        connection->setStreamFraming(OSCStreamFraming::plh);
        connection->setIgnoreBundleTimeTags(false);
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("long-texts")) {
        // Right-to-left letters, Latin text and a tag in one name show how the editor handles
        // mixed direction and whether the tag appears as typed or is taken as markup.
        connection->info().setName(QStringLiteral(
            "\u05DE\u05E2\u05E8\u05DB\u05EA Media server feed for the upper gallery screens <b>and</b> the pit"));
        connection->setEnabled(true);
        // The highest port number there is, so also the widest the port row has to fit.
        connection->setPort(65535);
        variables[1].setAddress("/a/very/long/address/that/the/operator/typed/for/the/second/screen/<b>bold</b>");
        variables[2].setAddress("");
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 65535 on every interface"), true));
    }
    connection->setVariables(variables);
    return connection;
}

template <class W>
std::vector<std::shared_ptr<W>> variablePatternWidgets(const QString& state) {
    auto first = sheetWidget<W>();
    if (state == QLatin1String("single")) return {first};
    if (state == QLatin1String("mixed")) {
        auto second = sheetWidget<W>();
        // Only the second widget gets this pattern; the first keeps the one it was made with,
        // which is what makes the selection mixed.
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

// A family's two screens: its connection editor in the connection states,
// firstAddress as above, then its widget editor in the widget states.
template <class Family, class ConnectionEditor, class WidgetEditor, class Widget>
struct OSCVariableScreens {
    // firstAddress is kept as a bare pointer in the factory, which runs later, once for a
    // requested state. The characters must therefore outlive the registration, as a string literal
    // does.
    OSCVariableScreens(const QString& connectionScreen, const QString& widgetScreen, const char* firstAddress)
        : connectionEditor(GalleryScreen{
              connectionScreen, oscVariableConnectionStates(),
              [firstAddress](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
                  return connectionEditorSheet(oscVariableConnection<Family>(state, firstAddress),
                                               [&](OSCVariableConnection<Family>& connection) {
                                                   // This inner lambda holds context by reference, so
                                                   // it may run only while the factory's context is
                                                   // alive. The scene becomes the editor's parent.
                                                   return new ConnectionEditor(
                                                       connection, *context.coordinator().networkModel(),
                                                       &context.scene());
                                               });
              },
              QSize(640, 1100)}),
          widgetEditor(GalleryScreen{widgetScreen, variablePatternWidgetStates(),
                                     [](GalleryContext&, const QString& state) {
                                         return widgetEditorSheet<WidgetEditor>(variablePatternWidgets<Widget>(state));
                                     },
                                     {}}) {}

    // Initialised in this order, connection screen first, and destroyed in the reverse order.
    GalleryRegistration connectionEditor;
    GalleryRegistration widgetEditor;
};

} // namespace kestrin::gallery
