#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// The console software line whose OSC address grammar is followed.
enum class MA3Version { v211_X = 1, v221_X = 2, v250_X = 3 };

const std::vector<MA3Version>& allMA3Versions();
std::optional<MA3Version> ma3VersionFromRaw(std::int64_t raw);
// "2.1.1", "2.2.1+", "2.5.0+": the console's own numbering, not translated.
QString label(MA3Version version);

// What an operator's OSC prefix text is good for. A valid prefix is held
// lower-cased, without its leading "/" and one trailing "/".
class MA3Prefix {
public:
    enum class Case { valid, empty, invalid, reserved };

    static MA3Prefix validating(const QString& text);

    Case kind() const { return case_; }
    // The normalised text of a valid prefix; empty otherwise.
    const QString& prefix() const { return prefix_; }
    bool isValid() const { return case_ == Case::valid; }

    friend bool operator==(const MA3Prefix& a, const MA3Prefix& b) {
        return a.case_ == b.case_ && (a.case_ != Case::valid || a.prefix_ == b.prefix_);
    }

private:
    MA3Prefix(Case c, QString prefix) : case_(c), prefix_(std::move(prefix)) {}
    Case case_;
    QString prefix_;
};

// One recognised console object address and the numbers it carries.
struct MA3Message {
    struct Sequence {
        std::int64_t dataPool;
        std::int64_t sequenceNumber;
        friend bool operator==(const Sequence&, const Sequence&) = default;
    };
    struct GrandMaster {
        std::int64_t subtype;
        friend bool operator==(const GrandMaster&, const GrandMaster&) = default;
    };
    struct GrandMasterWorld {
        std::int64_t dataPool;
        std::int64_t world;
        friend bool operator==(const GrandMasterWorld&, const GrandMasterWorld&) = default;
    };
    struct GrandMasterUserEnv {
        std::int64_t userEnv;
        friend bool operator==(const GrandMasterUserEnv&, const GrandMasterUserEnv&) = default;
    };
    struct SpeedMaster {
        std::int64_t subtype;
        friend bool operator==(const SpeedMaster&, const SpeedMaster&) = default;
    };
    struct PlaybackMaster {
        std::int64_t subtype;
        friend bool operator==(const PlaybackMaster&, const PlaybackMaster&) = default;
    };
    using Kind = std::variant<Sequence, GrandMaster, GrandMasterWorld, GrandMasterUserEnv, SpeedMaster, PlaybackMaster>;

    Kind kind;
    friend bool operator==(const MA3Message&, const MA3Message&) = default;

    // One address component (no "/"), matched as a whole against the forms
    // of the version, tried in the order of the kinds; none when no form
    // matches or a number does not fit 64 bits.
    static std::optional<MA3Message> parse(std::string_view address, MA3Version version);
};

} // namespace kestrin
