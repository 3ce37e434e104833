#include "models/layout/LayoutLog.h"

#include "foundation/Log.h"

#include <fmt/format.h>

#include <mutex>
#include <set>

namespace kestrin {

std::string_view reasonText(CompositionChangeReason reason) noexcept {
    switch (reason) {
    case CompositionChangeReason::userSelection: return "user selection";
    case CompositionChangeReason::resolutionChange: return "resolution change";
    case CompositionChangeReason::oscAction: return "OSC action";
    case CompositionChangeReason::fileNew: return "file new";
    case CompositionChangeReason::fileOpen: return "file open";
    case CompositionChangeReason::deleted: return "deleted";
    }
    return "";
}

LocalizedStringResource title(CompositionChangeReason reason) {
    switch (reason) {
    case CompositionChangeReason::userSelection:
        return LocalizedStringResource::plain("EVENT_MESSAGE_COMPOSITION_REASON_USER_SELECTION");
    case CompositionChangeReason::resolutionChange:
        return LocalizedStringResource::plain("EVENT_MESSAGE_COMPOSITION_REASON_RESOLUTION_CHANGE");
    case CompositionChangeReason::oscAction:
        return LocalizedStringResource::plain("EVENT_MESSAGE_COMPOSITION_REASON_OSC_ACTION");
    case CompositionChangeReason::fileNew: return LocalizedStringResource::plain("EVENT_MESSAGE_COMPOSITION_REASON_FILE_NEW");
    case CompositionChangeReason::fileOpen: return LocalizedStringResource::plain("EVENT_MESSAGE_COMPOSITION_REASON_FILE_OPEN");
    case CompositionChangeReason::deleted: return LocalizedStringResource::plain("EVENT_MESSAGE_COMPOSITION_REASON_DELETED");
    }
    return LocalizedStringResource::plain("");
}

void logCompositionActivated(const QString& name, const QUuid& id, std::optional<CompositionChangeReason> reason) {
    std::string line = fmt::format("Activated composition {} {}", Log::escaped(name.toStdString()),
                                   id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    if (reason) line += fmt::format(" ({})", reasonText(*reason));
    Log::compositionInfo(line);
}

void logCompositionDeactivated(std::optional<CompositionChangeReason> reason) {
    if (reason) {
        Log::compositionInfo(fmt::format("Deactivated composition ({})", reasonText(*reason)));
    } else {
        Log::compositionInfo("Deactivated composition");
    }
}

namespace {
// True the first time a key is seen.
bool firstTime(const std::string& key) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard lock(mutex);
    return seen.insert(key).second;
}
} // namespace

void logFontSubstituted(std::string_view requested, std::string_view used) {
    if (!firstTime(fmt::format("font:{}", requested))) return;
    Log::compositionInfo(fmt::format("Font family {} is not installed; drawing with {}", Log::escaped(requested),
                                     Log::escaped(used)));
}

void logWidgetImageRefused(std::string_view reason, std::string_view path) {
    Log::compositionInfo(fmt::format("Refused widget image {}: {}", Log::escaped(path, 200), reason));
}

void logImageImportFailed(std::string_view error) {
    Log::settingsError(fmt::format("Importing an image failed because {}", Log::escaped(error, 300)));
}

void logStaticImageRefused(std::string_view file, std::string_view why) {
    Log::settingsError(fmt::format("Not showing the image {}: {}", Log::escaped(file, 300), Log::escaped(why, 300)));
}

void logImageImportDuplicate() { Log::settingsInfo("Importing an image discovered a duplicate so used the existing image"); }

void logEmbeddedImageDeleted() { Log::settingsInfo("Deleted an embedded image as it is no longer used by any widget"); }

} // namespace kestrin
