#pragma once

#include "families/ma3/model/MA3Master.h"
#include "families/ma3/model/MA3Sequence.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// What a grandMA3 cue or elapsed widget follows; the raw values are stored.
enum class WidgetMA3ObserveDataPools { all = 1, pool = 2 };
enum class WidgetMA3ObserveSequences { all = 1, sequence = 2 };
const std::vector<WidgetMA3ObserveDataPools>& allObserveDataPools();
const std::vector<WidgetMA3ObserveSequences>& allObserveSequences();
QString label(WidgetMA3ObserveSequences observe);

// Which flags a push of one sequence's state or cue carries: whether it is
// the newest of the connection and the newest of its data pool.
struct MA3Newest {
    bool inConnection = false;
    bool inPool = false;
};

// The choice of a cue or elapsed widget.
struct WidgetMA3CueData {
    WidgetMA3ObserveDataPools observedDataPools = WidgetMA3ObserveDataPools::pool;
    std::int64_t dataPool = 1;
    WidgetMA3ObserveSequences observeSequences = WidgetMA3ObserveSequences::sequence;
    std::int64_t sequence = 1;
    // The cue widget's sequence master; none for the elapsed widget.
    std::optional<MA3SelectedMaster> selectedMaster;

    // Whether a push of pool's sequence with these flags reaches the widget.
    bool admits(std::int64_t pool, std::int64_t sequenceNumber, MA3Newest newest) const;
    // Which previous cue a refresh hands it: of the sequence, of the pool or
    // of the connection.
    enum class Transition { sequence, pool, connection };
    Transition transitionFollowed() const;
};

// The master a master widget follows; the data pool only for a subtype that
// lives in one.
struct WidgetMA3MasterData {
    std::optional<std::int64_t> dataPool;
    MA3MasterAddress address;

    bool admits(const std::optional<std::int64_t>& masterDataPool, const MA3MasterAddress& masterAddress) const {
        return dataPool == masterDataPool && address == masterAddress;
    }
};

// What a running cue and the one before it were, as a refresh hands it to
// an elapsed widget (times on the monotonic clock).
struct MA3ElapsedState {
    std::optional<std::chrono::steady_clock::time_point> lastCue;
    std::optional<std::int64_t> lastDataPoolNumber;
    std::optional<std::int64_t> lastSequenceNumber;
    std::optional<double> previousTime;
    std::optional<std::int64_t> previousDataPoolNumber;
    std::optional<std::int64_t> previousSequenceNumber;
};

} // namespace kestrin
