// The linear-timecode connection editor in the gallery: a new connection,
// one listening on a sound-server source with freewheel on, one whose source
// is missing and whose channel is beyond the channels seen, one with the gate
// off, one with long and right-to-left texts, and a listed DeckLink card and
// NDI source, whose rows show the options and information buttons.
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/views/LTCConnectionEditor.h"
#include "families/ltc/views/LTCListedSources.h"
#include "app/AppCoordinator.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingModelState.h"
#include "models/recording/RecordingViewModel.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryLTCWindow : public QWidget {
public:
    // When own is given, the editor reads that recording model and the recording argument is
    // ignored.
    GalleryLTCWindow(std::shared_ptr<LTCConnection> connection, RecordingViewModel* recording,
                     std::unique_ptr<RecordingViewModel> own = nullptr)
        : connection_(std::move(connection)), own_(std::move(own)) {
        // The layout and the editor are children of this window, so the QWidget base deletes them
        // after the members below are gone. The editor keeps both models in QPointers, which read
        // null once their objects are destroyed.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new LTCConnectionEditor(*connection_, own_ ? own_.get() : recording));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<LTCConnection> connection_;
    std::unique_ptr<RecordingViewModel> own_;
};

// Each known state name edits a fresh connection. Any other name, "default" among them, matches no
// branch and gives the connection as it was made.
std::shared_ptr<LTCConnection> connectionFor(const QString& state) {
    auto connection = makeLTCConnection();
    AudioCaptureDevice device;
    // Only the id is filled in; the device's other members keep their defaults.
    device.uniqueId = QStringLiteral("alsa_input.usb-Focusrite_Scarlett_2i2-00.analog-stereo");
    if (state == QLatin1String("listening")) {
        connection->info().setName(QStringLiteral("Front of house LTC"));
        connection->setEnabled(true);
        connection->setAudioCaptureDevice(device);
        connection->setAudioChannel(2);
        connection->setFreewheel(true);
        connection->setNumberFramesToFreewheel(12);
        connection->setGateValueInDecibelsSlider(-42);
        // The status is written by hand here, where a running connection would get it from its
        // handler.
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("missing-source")) {
        connection->info().setName(QStringLiteral("Stage LTC"));
        connection->setEnabled(true);
        connection->setAudioCaptureDevice(device);
        connection->setAudioChannel(7);
        connection->info().setStatus(
            ConnectionStatus::disconnected(localized("CONNECTION_LTC_AUDIO_INPUT_NOT_FOUND_ERROR")));
    } else if (state == QLatin1String("gate-off")) {
        // The lowest slider position is what the editor presents as a gate that is off.
        connection->setGateValueInDecibelsSlider(LTCConnection::gateSliderMinimum);
    } else if (state == QLatin1String("long-texts")) {
        // The tags are part of the name, so the picture also shows how a row treats markup in a
        // text the user typed.
        connection->info().setName(QStringLiteral("\u05E7\u05D5\u05D3 \u05D6\u05DE\u05DF <b>Stage Left</b> "
                                                  "timecode input with a very long name indeed"));
        connection->setEnabled(true);
        device.uniqueId = QStringLiteral("alsa_input.pci-0000_00_1f.3-platform-skl_hda_dsp_generic.HiFi__hw_sofhdadsp__source");
        connection->setAudioCaptureDevice(device);
        // 999 is the highest channel the caption accepts, and so the widest valid number the field
        // has to hold.
        connection->setAudioChannel(999);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("The audio input cannot be opened: the sound server refused the record stream")));
    }
    // Settle the interaction pause before the picture, so nothing is delivered.
    connection->interactionDebouncer().cancel();
    return connection;
}

// Registered during static initialisation. The state names listed here must match the ones
// compared in connectionFor and in the function below, as an unmatched name quietly gives the
// default picture.
const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-linear-timecode"),
    {QStringLiteral("default"), QStringLiteral("listening"), QStringLiteral("missing-source"),
     QStringLiteral("gate-off"), QStringLiteral("long-texts"), QStringLiteral("card"), QStringLiteral("ndi-source")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        // May be null, in which case the editor is made without a recording model.
        auto* recording = context.coordinator().recordingModel();
        if (state == QLatin1String("card") || state == QLatin1String("ndi-source")) {
            // These two states need a device list of their own. A separate view model carries it,
            // so the coordinator's list stays as it is, and the window takes ownership because the
            // editor only points to it.
            auto own = std::make_unique<RecordingViewModel>(RecordingModelConfig{});
            own->setAudioCaptureDevicesList({LTCListedSources::card(), LTCListedSources::sender()});
            auto connection = connectionFor(QStringLiteral("default"));
            // The device comes from the same function that filled the list, so the picker can find
            // it among the entries. For "card" that is the DeckLink device with SDI and 2
            // channels.
            connection->setAudioCaptureDevice(state == QLatin1String("card") ? LTCListedSources::card().device
                                                                              : LTCListedSources::sender().device);
            // Setting the device came after the cancel in connectionFor, so the pause has to be
            // settled again.
            connection->interactionDebouncer().cancel();
            return std::make_unique<GalleryLTCWindow>(connection, nullptr, std::move(own));
        }
        return std::make_unique<GalleryLTCWindow>(connectionFor(state), recording ? &recording->view() : nullptr);
    },
    QSize(560, 560)});

} // namespace
} // namespace kestrin
