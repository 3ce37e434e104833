#pragma once

#include "families/ma3/model/MA3Sequence.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace kestrin {

enum class MA3MasterType { grand = 1, speed = 2, playback = 3 };
const std::vector<MA3MasterType>& allMA3MasterTypes();
QString label(MA3MasterType type);

// Raw values as the console numbers them; 10 to 12 are no grand master.
enum class MA3GrandMaster {
    master = 1, world = 2, highlight = 3, lowlight = 4, solo = 5, rate = 6, speed = 7, programTime = 8,
    programXFade = 9, soundOut = 13,
};
// speed1 to speed15 are 1 to 15, bpm 16.
enum class MA3SpeedMaster : int { speed1 = 1, bpm = 16 };
// playback1 to playback50 are 1 to 50.
enum class MA3PlaybackMaster : int { playback1 = 1, playback50 = 50 };

const std::vector<MA3GrandMaster>& allMA3GrandMasters();
const std::vector<MA3SpeedMaster>& allMA3SpeedMasters();
const std::vector<MA3PlaybackMaster>& allMA3PlaybackMasters();
std::optional<MA3GrandMaster> ma3GrandMasterFromRaw(std::int64_t raw);
std::optional<MA3SpeedMaster> ma3SpeedMasterFromRaw(std::int64_t raw);
std::optional<MA3PlaybackMaster> ma3PlaybackMasterFromRaw(std::int64_t raw);
// The first argument of a user-environment message, exact case.
std::optional<MA3GrandMaster> ma3GrandMasterFromUserEnvFader(std::string_view faderName);

// One master of any type; two are equal when of the same enumeration and case.
using MA3MasterSubtype = std::variant<MA3GrandMaster, MA3SpeedMaster, MA3PlaybackMaster>;
MA3MasterType typeOf(const MA3MasterSubtype& subtype);
std::int64_t rawValue(const MA3MasterSubtype& subtype);
QString label(const MA3MasterSubtype& subtype);
QString unitLabel(const MA3MasterSubtype& subtype);
// The title of its instance number; none for a subtype without instances.
std::optional<QString> instanceLabel(const MA3MasterSubtype& subtype);
// Only the world grand master lives in a data pool.
bool usesDataPool(const MA3MasterSubtype& subtype);
// The displayed value of a fader percentage.
QString valueText(const MA3MasterSubtype& subtype, double percent);

struct MA3MasterAddress {
    MA3MasterType type = MA3MasterType::grand;
    MA3MasterSubtype subtype = MA3GrandMaster::master;
    std::optional<std::int64_t> instance;
    friend bool operator==(const MA3MasterAddress&, const MA3MasterAddress&) = default;
};

struct MA3MasterAddressHash {
    std::size_t operator()(const MA3MasterAddress& a) const noexcept;
};

// The state of one master as one message reports it, or as kept.
struct MA3Master {
    std::optional<std::int64_t> dataPoolNumber;
    MA3MasterAddress typeSubtype;
    std::optional<QString> keyFunction;
    std::optional<MA3KeyStatus> keyStatus;
    std::optional<QString> faderFunction;
    std::optional<MA3FaderSource> faderSource;
    std::optional<double> faderPosition;
    std::optional<std::int64_t> rotaryKnobPosition;
    std::optional<double> value;

    friend bool operator==(const MA3Master&, const MA3Master&) = default;

    // s i (key), s i f (fader: position and value within 0...100) or s i i
    // (knob step within -100...100), by the count and the third argument's
    // type; an argument of another type (or a float that is not finite)
    // leaves only its own field absent. Any other shape gives the data pool
    // and the address alone.
    static MA3Master read(std::optional<std::int64_t> dataPool, const MA3MasterAddress& address,
                          const std::vector<OSCArgument>& arguments);
    // What the newer report carries replaces what is kept; a knob step
    // moves the kept value.
    void merge(const MA3Master& newer);
};

} // namespace kestrin
