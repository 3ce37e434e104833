#pragma once

#include "models/network/ActionsKind.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/ResourceNames.h"
#include "models/network/ConnectionCategory.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace kestrin {

// The families of show-control connections. The raw values are stored in
// settings documents: never renumber them.
enum class ConnectionKind : int {
    absolute = 0,
    cueLight = 1,
    customOSC = 2,
    digico = 3,
    disguise = 4,
    emtech = 5,
    eos = 6,
    etcResponse = 7,
    hudson = 8,
    linearTimecode = 9,
    ma2 = 10,
    ma3 = 11,
    midi = 12,
    otp = 13,
    prg = 14,
    psn = 15,
    qLab = 16,
    sACN = 17,
    showMotion = 18,
    sts = 19,
};

// Every kind in raw order.
const std::vector<ConnectionKind>& allConnectionKinds();

constexpr int rawValue(ConnectionKind kind) noexcept { return static_cast<int>(kind); }
// None for a value that names no kind.
std::optional<ConnectionKind> connectionKindFromRawValue(std::int64_t raw) noexcept;

// The case name, as in log lines ("linearTimecode").
std::string_view caseName(ConnectionKind kind) noexcept;
std::string_view titleKey(ConnectionKind kind) noexcept;
LocalizedStringResource title(ConnectionKind kind);
ImageResource image(ConnectionKind kind) noexcept;
// Only the kinds that carry small print under their title have one.
std::optional<LocalizedStringResource> smallPrint(ConnectionKind kind);
ConnectionCategory category(ConnectionKind kind) noexcept;
// None (not an empty set) for kinds that lead to no actions.
std::optional<std::set<ActionsKind>> relatedActionsKinds(ConnectionKind kind);
// The name of the kind's settings class ("LTCConnection"); its handler class
// appends "Handler".
std::string_view settingsClassName(ConnectionKind kind) noexcept;

} // namespace kestrin
