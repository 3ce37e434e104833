/*
 * Supplies the fixed tables behind the connection categories: their order, a title key for each,
 * and the connection kinds grouped under each. The lists are function-local statics, built on
 * first use and handed out by const reference, so callers can keep the reference without copying.
 */
#include "models/network/ConnectionCategory.h"

#include "models/network/ConnectionKind.h"

namespace kestrin {

const std::vector<ConnectionCategory>& allConnectionCategories() {
    // Kept by hand in the enum's order; a new enumerator does not appear here by itself and needs
    // its own entry.
    static const std::vector<ConnectionCategory> all{
        ConnectionCategory::lighting, ConnectionCategory::sound,    ConnectionCategory::automation,
        ConnectionCategory::video,    ConnectionCategory::position, ConnectionCategory::showControl,
    };
    return all;
}

LocalizedStringResource title(ConnectionCategory category) {
    // No default label, so compilers that check enum switches can warn when an enumerator has no
    // case.
    switch (category) {
    case ConnectionCategory::lighting: return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_LIGHTING_TITLE");
    case ConnectionCategory::sound: return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_SOUND_TITLE");
    case ConnectionCategory::automation:
        return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_AUTOMATION_TITLE");
    case ConnectionCategory::video: return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_VIDEO_TITLE");
    case ConnectionCategory::position: return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_POSITION_TITLE");
    case ConnectionCategory::showControl:
        return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_SHOW_CONTROL_TITLE");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it takes the show
    // control title, matching the fallback in kinds().
    return LocalizedStringResource::plain("CONNECTION_COMMON_CATEGORY_SHOW_CONTROL_TITLE");
}

const std::vector<ConnectionKind>& kinds(ConnectionCategory category) {
    using K = ConnectionKind;
    // All six lists are built on the first call, whichever category is asked for. Each kind sits
    // in one list only, so it belongs to a single category.
    static const std::vector<K> lighting{K::eos, K::ma2, K::ma3, K::sACN};
    static const std::vector<K> sound{K::digico, K::qLab};
    static const std::vector<K> automation{K::absolute, K::emtech, K::hudson, K::prg, K::showMotion, K::sts};
    static const std::vector<K> video{K::disguise};
    static const std::vector<K> position{K::otp, K::psn};
    static const std::vector<K> showControl{K::customOSC, K::cueLight, K::etcResponse, K::linearTimecode, K::midi};
    switch (category) {
    case ConnectionCategory::lighting: return lighting;
    case ConnectionCategory::sound: return sound;
    case ConnectionCategory::automation: return automation;
    case ConnectionCategory::video: return video;
    case ConnectionCategory::position: return position;
    case ConnectionCategory::showControl: return showControl;
    }
    return showControl;
}

} // namespace kestrin
