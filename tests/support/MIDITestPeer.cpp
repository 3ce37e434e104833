#include "support/MIDITestPeer.h"

#include <RtMidi.h>

#include <thread>

namespace kestrin::test {

MIDITestPeer::MIDITestPeer(const std::string& client) : out_(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, client)) {}

MIDITestPeer::~MIDITestPeer() {
    if (out_) out_->closePort();
}

bool MIDITestPeer::connect(const std::string& port, std::chrono::milliseconds timeout) {
    const std::string suffix = ":" + port;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const unsigned count = out_->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            const std::string name = out_->getPortName(i);
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                out_->openPort(i, "out");
                // Other test processes add and remove ports on the same server: when the
                // list moved between reading the name and opening the number, try again.
                if (out_->getPortName(i) != name) {
                    out_->closePort();
                    break;
                }
                // JACK connects on its next cycle (256 frames at 48 kHz).
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void MIDITestPeer::offer(const std::string& port) { out_->openVirtualPort(port); }

void MIDITestPeer::send(const std::vector<std::uint8_t>& message) { out_->sendMessage(&message); }

std::vector<std::uint8_t> MIDITestPeer::showControl(std::uint8_t device, std::uint8_t command, const std::string& cue,
                                                    std::uint8_t format) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(cue.size() + 7);
    for (const std::uint8_t b : {std::uint8_t(0xF0), std::uint8_t(0x7F), device, std::uint8_t(0x02), format, command})
        bytes.push_back(b);
    for (const char c : cue) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0xF7);
    return bytes;
}

std::vector<std::uint8_t> MIDITestPeer::fullFrame(int h, int m, int s, int f, int rateCode) {
    return {0xF0, 0x7F, 0x7F, 0x01, 0x01, std::uint8_t((rateCode << 5) | h), std::uint8_t(m), std::uint8_t(s),
            std::uint8_t(f), 0xF7};
}

std::vector<std::chrono::steady_clock::time_point> MIDITestPeer::sendQuarterFrames(int h, int m, int s, int f,
                                                                                   int rateCode, int frames) {
    static constexpr int perSecond[] = {24, 25, 30, 30};
    const int fps = perSecond[rateCode & 3];
    const auto pieceInterval = std::chrono::microseconds(1'000'000 / (fps * 4));
    std::vector<std::chrono::steady_clock::time_point> cycles;
    auto next = std::chrono::steady_clock::now();
    for (int sent = 0; sent < frames; sent += 2) {
        cycles.push_back(next);
        const std::uint8_t pieces[8] = {
            std::uint8_t(0x00 | (f & 0x0F)), std::uint8_t(0x10 | (f >> 4)),   std::uint8_t(0x20 | (s & 0x0F)),
            std::uint8_t(0x30 | (s >> 4)),   std::uint8_t(0x40 | (m & 0x0F)), std::uint8_t(0x50 | (m >> 4)),
            std::uint8_t(0x60 | (h & 0x0F)), std::uint8_t(0x70 | (rateCode << 1) | ((h >> 4) & 1))};
        for (const auto piece : pieces) {
            std::this_thread::sleep_until(next);
            send({0xF1, piece});
            next += pieceInterval;
        }
        f += 2;
        if (f >= fps) {
            f -= fps;
            if (++s == 60) {
                s = 0;
                if (++m == 60) m = 0, ++h;
            }
        }
    }
    return cycles;
}

} // namespace kestrin::test
