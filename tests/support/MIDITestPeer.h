#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RtMidiOut;

namespace kestrin::test {

// Another program on the JACK server: an RtMidi output that sends to one of
// the application's MIDI inputs, found by the end of its port name.
class MIDITestPeer {
public:
    // client: the peer's JACK client name, which names its ports.
    explicit MIDITestPeer(const std::string& client = "kestrin-test-peer");
    ~MIDITestPeer();
    MIDITestPeer(const MIDITestPeer&) = delete;
    MIDITestPeer& operator=(const MIDITestPeer&) = delete;

    // Waits up to the timeout for a port whose name ends with ":" + port.
    bool connect(const std::string& port, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Or an output of its own, named so, that the application's inputs can
    // connect to; send() then goes to whoever connected.
    void offer(const std::string& port);
    void send(const std::vector<std::uint8_t>& message);

    // F0 7F <device> 02 <format> <command> <cue> F7.
    static std::vector<std::uint8_t> showControl(std::uint8_t device, std::uint8_t command, const std::string& cue,
                                                 std::uint8_t format = 0x01);
    // F0 7F 7F 01 01 hr mn sc fr F7.
    static std::vector<std::uint8_t> fullFrame(int h, int m, int s, int f, int rateCode);
    // A running quarter-frame stream from the position for so many frames,
    // paced as a real source sends it (four pieces per frame); even frames
    // start each cycle. Returns each cycle's send time.
    std::vector<std::chrono::steady_clock::time_point> sendQuarterFrames(int h, int m, int s, int f, int rateCode,
                                                                         int frames);

private:
    std::unique_ptr<RtMidiOut> out_;
};

} // namespace kestrin::test
