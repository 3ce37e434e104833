// The MIDI connection editor in the gallery: a new connection, one on a
// chosen MIDI source with filters, one whose source went missing, one that
// offers a destination, and one with long texts and an error.
#include "app/AppCoordinator.h"
#include "families/midi/model/MIDIConnection.h"
#include "families/midi/views/MIDIConnectionEditor.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

// The computer's sources again once the picture is gone.
class GalleryMIDISheet : public ConnectionEditorSheet {
public:
    GalleryMIDISheet(std::shared_ptr<MIDIConnection> connection, NetworkModel& network, SceneViewModel& scene,
                     std::vector<RtMidiBackend::Endpoint> sources)
        : ConnectionEditorSheet(connection, nullptr), endpoints_(network.service<MIDIOutputEndpoints>()) {
        if (endpoints_) {
            previous_ = endpoints_->endpoints();
            endpoints_->setEndpoints(std::move(sources));
        }
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, new MIDIConnectionEditor(*connection, network, &scene));
    }
    ~GalleryMIDISheet() override {
        if (endpoints_) endpoints_->setEndpoints(previous_);
    }

private:
    std::shared_ptr<MIDIOutputEndpoints> endpoints_;
    std::vector<RtMidiBackend::Endpoint> previous_;
};

std::shared_ptr<MIDIConnection> connectionFor(const QString& state) {
    auto connection = makeMIDIConnection();
    if (state == QLatin1String("source")) {
        connection->info().setName(QStringLiteral("Sound desk"));
        connection->setEnabled(true);
        connection->setOutputEndpoint(22, QStringLiteral("Desk MIDI 2"));
        connection->setMSC({5, MSCCommandFormats::raw(MSCCommandFormat::soundGeneral), MSCCommand::go});
        connection->info().setStatus(ConnectionStatus::connected());
    } else if (state == QLatin1String("source-missing")) {
        connection->setEnabled(true);
        connection->setOutputEndpoint(123456, QStringLiteral("Unplugged interface"));
        connection->info().setStatus(ConnectionStatus::disconnected(QStringLiteral("The MIDI device is missing"), false));
    } else if (state == QLatin1String("destination")) {
        connection->setEnabled(true);
        connection->setMethod(MIDIConnection::Method::midiInput);
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("MIDI from the show computer in the upper gallery and the pit, "
                                                  "\u05D1\u05DE\u05D4 <b>stage left</b>"));
        connection->setEnabled(true);
        connection->setOutputEndpoint(33, QStringLiteral("<b>A very long MIDI interface name with many ports, port 16</b>"));
        connection->setMSC({126, MSCCommandFormats::raw(MSCCommandFormat::videoCharacterGenerators),
                            MSCCommand::closeCuePath});
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("The MIDI service could not open the chosen source because another program holds it"), true));
    }
    return connection;
}

std::vector<RtMidiBackend::Endpoint> sourcesFor(const QString& state) {
    if (state == QLatin1String("default") || state == QLatin1String("destination")) return {};
    return {{11, "Desk MIDI 1"},
            {22, "Desk MIDI 2"},
            {33, "<b>A very long MIDI interface name with many ports, port 16</b>"}};
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-midi"),
    {QStringLiteral("default"), QStringLiteral("source"), QStringLiteral("source-missing"),
     QStringLiteral("destination"), QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryMIDISheet>(connectionFor(state), *context.coordinator().networkModel(),
                                                   context.scene(), sourcesFor(state));
    },
    QSize(640, 900)});

} // namespace
} // namespace kestrin
