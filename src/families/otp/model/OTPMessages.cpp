#include "families/otp/model/OTPMessages.h"

#include <algorithm>
#include <cstring>

namespace kestrin::otp {

namespace {

constexpr std::uint8_t identifier[12] = {'O', 'T', 'P', '-', 'E', '1', '.', '5', '9', 0, 0, 0};
constexpr std::size_t otpHeaderBytes = 79;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> d) : d_(d) {}
    bool has(std::size_t at, std::size_t n) const { return at <= d_.size() && d_.size() - at >= n; }
    std::uint8_t u8(std::size_t at) const { return d_[at]; }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>((d_[at] << 8) | d_[at + 1]); }
    std::uint32_t u32(std::size_t at) const {
        return (std::uint32_t(d_[at]) << 24) | (std::uint32_t(d_[at + 1]) << 16) | (std::uint32_t(d_[at + 2]) << 8) |
               std::uint32_t(d_[at + 3]);
    }
    std::string text(std::size_t at, std::size_t n) const {
        const auto* begin = reinterpret_cast<const char*>(d_.data() + at);
        return std::string(begin, strnlen(begin, n));
    }

private:
    std::span<const std::uint8_t> d_;
};

// A layer: its vector and the byte range [begin, end) of its data.
struct Layer {
    std::uint16_t vector = 0;
    std::size_t begin = 0, end = 0;
};
std::optional<Layer> layerAt(const Reader& r, std::size_t at, std::size_t limit) {
    if (at > limit || limit - at < 4) return std::nullopt;
    const std::size_t length = r.u16(at + 2);
    if (length > limit - at - 4) return std::nullopt;
    return Layer{r.u16(at), at + 4, at + 4 + length};
}

std::optional<Point> readPoint(const Reader& r, const Layer& layer) {
    if (layer.end - layer.begin < 20) return std::nullopt;
    Point point;
    point.priority = r.u8(layer.begin);
    point.group = r.u16(layer.begin + 1);
    point.number = r.u32(layer.begin + 3);
    for (std::size_t at = layer.begin + 20; at < layer.end;) {
        const auto module = layerAt(r, at, layer.end);
        if (!module || module->end - module->begin < 2) return std::nullopt;
        const std::uint16_t number = r.u16(module->begin);
        const std::size_t size = module->end - module->begin - 2;
        const std::size_t data = module->begin + 2;
        if (module->vector == esta && number == positionModule) {
            if (size != 13) return std::nullopt;
            point.position = Position{(r.u8(data) & 0x80) != 0, std::int32_t(r.u32(data + 1)),
                                      std::int32_t(r.u32(data + 5)), std::int32_t(r.u32(data + 9))};
        } else if (module->vector == esta && number == rotationModule) {
            if (size != 12) return std::nullopt;
            point.rotation = Rotation{r.u32(data), r.u32(data + 4), r.u32(data + 8)};
        }
        at = module->end;
    }
    return point;
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, std::uint16_t(v >> 16));
    putU16(out, std::uint16_t(v));
}
void setU16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t v) {
    out[at] = std::uint8_t(v >> 8);
    out[at + 1] = std::uint8_t(v);
}

// The OTP layer of an advertisement, lengths filled in by finish.
std::vector<std::uint8_t> advertisementStart(const Cid& cid, const std::string& name, std::uint32_t folio,
                                             std::uint16_t kind) {
    std::vector<std::uint8_t> out(identifier, identifier + 12);
    putU16(out, advertisementVector);
    putU16(out, 0);
    out.push_back(0); // footer options
    out.push_back(0); // footer length
    out.insert(out.end(), cid.begin(), cid.end());
    putU32(out, folio);
    putU16(out, 0);
    putU16(out, 0);
    out.push_back(0);
    putU32(out, 0);
    // A name longer than the field is cut before a whole character, never
    // inside one.
    std::size_t end = std::min(name.size(), componentNameBytes);
    while (end < name.size() && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    std::string cut = name.substr(0, end);
    cut.resize(componentNameBytes, '\0');
    out.insert(out.end(), cut.begin(), cut.end());
    putU16(out, kind); // advertisement layer
    putU16(out, 0);
    putU32(out, 0);
    putU16(out, 0x0001); // its list layer
    putU16(out, 0);
    return out;
}
void finish(std::vector<std::uint8_t>& out) {
    setU16(out, 14, out.size() - 16);
    setU16(out, otpHeaderBytes + 2, out.size() - otpHeaderBytes - 4);
    setU16(out, otpHeaderBytes + 10, out.size() - otpHeaderBytes - 12);
}

} // namespace

const char* refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::tooShort: return "too short";
    case Refusal::tooLong: return "too long";
    case Refusal::wrongIdentifier: return "not an OTP message";
    case Refusal::wrongVector: return "unknown vector";
    case Refusal::lengthMismatch: return "lengths disagree with the datagram";
    case Refusal::malformedLayer: return "malformed layer";
    }
    return "refused";
}

Message readMessage(std::span<const std::uint8_t> d) {
    if (d.size() > maximumMessageBytes) return Refusal::tooLong;
    if (d.size() < otpHeaderBytes + 4) return Refusal::tooShort;
    if (std::memcmp(d.data(), identifier, 12) != 0) return Refusal::wrongIdentifier;
    const Reader r(d);
    const std::uint16_t vector = r.u16(12);
    const std::size_t length = r.u16(14);
    const std::size_t footer = r.u8(17);
    if (16 + length + footer != d.size()) return Refusal::lengthMismatch;
    const std::size_t end = 16 + length;
    Header header;
    std::copy_n(d.begin() + 18, 16, header.cid.begin());
    header.folio = r.u32(34);
    header.page = r.u16(38);
    header.lastPage = r.u16(40);
    header.componentName = r.text(47, componentNameBytes);
    if (header.page > header.lastPage) return Refusal::malformedLayer;

    const auto top = layerAt(r, otpHeaderBytes, end);
    if (!top || top->end != end) return Refusal::lengthMismatch;
    if (vector == transformVector) {
        if (top->vector != 0x0001) return Refusal::wrongVector;
        if (top->end - top->begin < 14) return Refusal::malformedLayer;
        Transform transform;
        transform.header = std::move(header);
        transform.system = r.u8(top->begin);
        transform.fullPointSet = (r.u8(top->begin + 9) & 0x80) != 0;
        if (transform.system < minimumSystem || transform.system > maximumSystem) return Refusal::malformedLayer;
        for (std::size_t at = top->begin + 14; at < top->end;) {
            const auto layer = layerAt(r, at, top->end);
            if (!layer) return Refusal::lengthMismatch;
            if (layer->vector == 0x0001) {
                auto point = readPoint(r, *layer);
                if (!point) return Refusal::malformedLayer;
                transform.points.push_back(*point);
            }
            at = layer->end;
        }
        return transform;
    }
    if (vector != advertisementVector) return Refusal::wrongVector;
    if (top->end - top->begin < 4) return Refusal::malformedLayer;
    if (top->vector != 0x0002) return OtherAdvertisement{std::move(header)};
    const auto list = layerAt(r, top->begin + 4, top->end);
    if (!list || list->end != top->end) return Refusal::lengthMismatch;
    if (list->vector != 0x0001 || list->end - list->begin < 5) return Refusal::malformedLayer;
    NameAdvertisement names;
    names.header = std::move(header);
    names.response = (r.u8(list->begin) & 0x80) != 0;
    const std::size_t first = list->begin + 5;
    if ((list->end - first) % 39 != 0) return Refusal::malformedLayer;
    for (std::size_t at = first; at < list->end; at += 39)
        names.names.push_back({r.u8(at), r.u16(at + 1), r.u32(at + 3), r.text(at + 7, componentNameBytes)});
    return names;
}

std::vector<std::uint8_t> moduleAdvertisement(const Cid& cid, const std::string& name, std::uint32_t folio,
                                              const std::vector<std::uint16_t>& modules) {
    auto out = advertisementStart(cid, name, folio, 0x0001);
    // The module list has no options byte, only its reserved word.
    putU32(out, 0);
    for (const auto module : modules) {
        putU16(out, esta);
        putU16(out, module);
    }
    finish(out);
    return out;
}

std::vector<std::uint8_t> nameRequest(const Cid& cid, const std::string& name, std::uint32_t folio) {
    auto out = advertisementStart(cid, name, folio, 0x0002);
    out.push_back(0); // options: a request
    putU32(out, 0);
    finish(out);
    return out;
}

} // namespace kestrin::otp
