#pragma once

// The show the LTC recording tests start from: a sound-server source of the
// test's own, a tone on channel 1 and libltc's timecode on channel 2, which
// the coordinator's recording records (linear PCM) and one LTC connection of
// the show reads on channel 2; and the movie's sound read back with libltc.

#include "app/AppCoordinator.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCConnectionHandler.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/Fixtures.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QString>

#include <compare>
#include <memory>
#include <string>
#include <vector>

namespace kestrin::test {

// An hours:minutes:seconds:frames position.
struct TimecodePosition {
    int h = 0, m = 0, s = 0, f = 0;
    friend auto operator<=>(const TimecodePosition&, const TimecodePosition&) = default;
};
std::string positionText(const TimecodePosition& position);

// A timecode frame of a movie's sound: its position and when its last bit
// ends, in seconds of the movie.
struct SoundTimecodeFrame {
    TimecodePosition position;
    double end = 0;
};

// The movie's first sound track decoded by libltc: every frame on the
// channel (counted from 0) in order. Empty when the track cannot be read.
std::vector<SoundTimecodeFrame> movieSoundTimecode(const QString& movie, int channel, double fps);

class LTCRecordingTest : public EndToEndHomeTest {
protected:
    void TearDown() override;

    // Plays the samples on channel 2 from now on, makes the coordinator with
    // the LTC connection (its actions observed when asked) and starts it;
    // returns once the recording takes the source's sound.
    void startShow(std::vector<double> timecode, bool observedByActions,
                   const std::function<void(PortableSettings&)>& arrange = {});
    void stopShow();
    RecordingModel& recording() const { return *coordinator->recordingModel(); }
    // The coordinator's one LTC handler, none when it has not exactly one.
    std::shared_ptr<LTCConnectionHandler> handler() const;

    std::unique_ptr<OwnPipeSource> source;
    AudioCaptureDevice microphone;
    std::unique_ptr<PacedPipeFeed> feed;
    std::unique_ptr<DeviceSettings> deviceSettings;
    std::unique_ptr<AppCoordinator> coordinator;
    std::shared_ptr<LTCConnection> connection;
};

} // namespace kestrin::test
