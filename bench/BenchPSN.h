#pragma once

// PosiStageNet data packets as a tracking server sends them, for the intake
// benchmarks.

#include <cstdint>
#include <cstring>
#include <string>

namespace kestrin::bench {

// Chunks are little-endian: an id, then the data's length with the top bit
// set when the data is itself chunks.
inline void psnLe16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
inline std::string psnChunk(unsigned id, const std::string& data, bool nested) {
    std::string out;
    psnLe16(out, id);
    psnLe16(out, unsigned(data.size()) | (nested ? 0x8000u : 0u));
    return out + data;
}
inline std::string psnFloats(float x, float y, float z) {
    std::string out(12, '\0');
    std::memcpy(out.data(), &x, 4);
    std::memcpy(out.data() + 4, &y, 4);
    std::memcpy(out.data() + 8, &z, 4);
    return out;
}

// One datagram of a frame: trackers first .. first + perDatagram - 1, each
// with a position and an orientation that move with the frame. `stamp` goes
// in the header's timestamp field, which the reader does not use.
inline std::string psnDataDatagram(int first, int frame, int trackers, int perDatagram, std::uint64_t stamp = 0) {
    std::string header(8, '\0');
    std::memcpy(header.data(), &stamp, sizeof stamp);
    header += std::string{char(2), char(0), char(frame & 0xFF), char(trackers / perDatagram)};
    std::string list;
    for (int id = first; id < first + perDatagram; ++id) {
        const float t = float(frame) * 0.01f + float(id);
        list += psnChunk(unsigned(id), psnChunk(0, psnFloats(t, t * 0.5f, 1.0f), false) + psnChunk(2, psnFloats(0, t, 0), false),
                         true);
    }
    return psnChunk(0x6755, psnChunk(0, header, false) + psnChunk(1, list, true), true);
}

} // namespace kestrin::bench
