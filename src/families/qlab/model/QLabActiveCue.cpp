#include "families/qlab/model/QLabActiveCue.h"

#include "families/qlab/model/QLabReplies.h"

#include <fmt/format.h>

namespace kestrin {

bool operator==(const QLabActiveCue& a, const QLabActiveCue& b) noexcept {
    return a.id == b.id && a.shouldDisplay == b.shouldDisplay && a.isRoot == b.isRoot && a.type == b.type &&
           a.name == b.name && a.number == b.number && a.notes == b.notes && a.preWait == b.preWait &&
           a.duration == b.duration && a.postWait == b.postWait && a.continueMode == b.continueMode &&
           a.groupMode == b.groupMode && a.isBroken == b.isBroken && a.state == b.state;
}

std::string QLabActiveCue::description() const {
    auto optional = [](const auto& value, auto text) { return value ? text(*value) : std::string("-"); };
    return fmt::format(
        "=====\nCue ID: {}\nShould Display: {}\nIs Root: {}\nType: {}\nName: {}\nNumber: {}\nNotes: {}\nPre Wait: {}"
        "\nDuration: {}\nPost Wait: {}\nContinue Mode: {}\nGroup Mode: {}\nIs Broken: {}\nState: {}\n=====",
        QLabReplies::oscText(id), shouldDisplay, isRoot,
        optional(type, [](QLabCueType t) { return std::string(QLabCueTypes::rawValue(t)); }), name.toStdString(),
        number.toStdString(), notes.toStdString(), preWait, duration, postWait,
        optional(continueMode, [](QLabCueContinueMode m) { return std::to_string(static_cast<std::int64_t>(m)); }),
        optional(groupMode, [](QLabCueMode m) { return std::to_string(static_cast<std::int64_t>(m)); }), isBroken,
        kestrin::description(state));
}

const QLabWorkspaceGlobalID& QLabWorkspaceGlobalID::unassigned() {
    static const QLabWorkspaceGlobalID id{QLabServerOrigin::discovered(QStringLiteral("Unassigned")),
                                          QUuid(QStringLiteral("9d7d85fe-cd60-4013-a217-8ff3021c9b0c"))};
    return id;
}

std::string QLabWorkspaceGlobalID::description() const {
    return "[" + origin.description() + "] " + QLabReplies::oscText(workspaceId);
}

stored::Json QLabWorkspaceGlobalID::encode() const {
    stored::Json object = stored::Json::object();
    object["origin"] = origin.encode();
    object["workspaceId"] = QLabReplies::oscText(workspaceId);
    return object;
}

QLabWorkspaceGlobalID QLabWorkspaceGlobalID::decode(const stored::Json& json) {
    stored::toObject(json, "workspaceId");
    QLabWorkspaceGlobalID id;
    id.origin = QLabServerOrigin::decode(stored::require(json, "origin"));
    const auto text = stored::toString(stored::require(json, "workspaceId"), "workspaceId.workspaceId");
    const auto uuid = QLabReplies::parseUuid(text);
    if (!uuid) throw StoredValueError("workspaceId.workspaceId: is not a UUID");
    id.workspaceId = *uuid;
    return id;
}

} // namespace kestrin
