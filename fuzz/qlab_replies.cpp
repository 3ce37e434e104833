// Any bytes as the JSON text of a QLab reply: every reader refuses or
// decodes it without crashing, decoded trees stay within the depth limit,
// and what decodes goes through the cue model's merges and walks.
#include "families/qlab/model/QLabCue.h"
#include "families/qlab/model/QLabReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace kestrin;

namespace {

int depth(const QLabReplyCue& cue) {
    int deepest = 0;
    if (cue.cues)
        for (const auto& child : *cue.cues) deepest = std::max(deepest, depth(child));
    return deepest + 1;
}

void exercise(const std::vector<QLabReplyCue>& replies) {
    for (const auto& reply : replies) {
        if (depth(reply) > QLabReplies::maximumDepth + 1) std::abort();
        QLabCueList list(reply);
        if (reply.cues) list.applyCues(*reply.cues);
        for (const auto& id : list.allCueIds()) {
            QLabCue* cue = list.findCue(id);
            if (!cue) std::abort();
            cue->update(reply);
            list.refreshCue(*cue);
            (void)list.cueStarted(id);
            (void)list.setPlaybackPosition(id);
        }
        (void)list.update(reply);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto reply = QLabReplies::decodeCues(text);
        if (reply.data) {
            if (const auto* list = std::get_if<std::vector<QLabReplyCue>>(&*reply.data)) exercise(*list);
            if (const auto* one = std::get_if<QLabReplyCue>(&*reply.data)) exercise({*one});
        }
    } catch (const QLabReplyError&) {
    }
    try {
        (void)QLabReplies::decodeWorkspaces(text);
    } catch (const QLabReplyError&) {
    }
    try {
        (void)QLabReplies::decodeActiveCues(text);
    } catch (const QLabReplyError&) {
    }
    try {
        (void)QLabReplies::decodeValue(text);
    } catch (const QLabReplyError&) {
    }
    return 0;
}
