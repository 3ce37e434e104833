/*
 * Decides which sequence pushes reach a cue or elapsed widget, and which previous cue it follows,
 * from its choice of data pool and sequence and, for pushes, the newest flags.
 */
#include "families/ma3/model/MA3WidgetData.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

const std::vector<WidgetMA3ObserveDataPools>& allObserveDataPools() {
    static const std::vector<WidgetMA3ObserveDataPools> all{WidgetMA3ObserveDataPools::all,
                                                            WidgetMA3ObserveDataPools::pool};
    return all;
}

const std::vector<WidgetMA3ObserveSequences>& allObserveSequences() {
    static const std::vector<WidgetMA3ObserveSequences> all{WidgetMA3ObserveSequences::all,
                                                            WidgetMA3ObserveSequences::sequence};
    return all;
}

QString label(WidgetMA3ObserveSequences observe) {
    return observe == WidgetMA3ObserveSequences::all ? localized("WIDGET_MA3_SEQUENCES_ALL_LABEL")
                                                     : localized("WIDGET_MA3_SEQUENCES_SEQUENCE_LABEL");
}

bool WidgetMA3CueData::admits(std::int64_t pool, std::int64_t sequenceNumber, MA3Newest newest) const {
    const bool onePool = observedDataPools == WidgetMA3ObserveDataPools::pool;
    const bool oneSequence = observeSequences == WidgetMA3ObserveSequences::sequence;
    if (onePool && oneSequence) return dataPool == pool && sequence == sequenceNumber;
    // With dataPool 1 and every sequence observed, sequence 7 of pool 1 gets through when inPool
    // is set, even if another pool holds the connection's newest.
    if (onePool) return newest.inPool && dataPool == pool;
    // The flags are ignored here: with sequence 5 chosen over all pools, sequence 5 of pool 1 and
    // of pool 3 both get through.
    if (oneSequence) return sequence == sequenceNumber;
    return newest.inConnection;
}

WidgetMA3CueData::Transition WidgetMA3CueData::transitionFollowed() const {
    // A chosen sequence decides before the pool does, so the pool choice matters only while all
    // sequences are observed.
    if (observeSequences == WidgetMA3ObserveSequences::sequence) return Transition::sequence;
    return observedDataPools == WidgetMA3ObserveDataPools::pool ? Transition::pool : Transition::connection;
}

} // namespace kestrin
