#include "models/network/cuephoto/CuePhotoCueListTrigger.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionDocument.h"

namespace kestrin {

CuePhotoCueListTrigger::CuePhotoCueListTrigger(std::int64_t cueList, QObject* parent)
    : QObject(parent), id_(QUuid::createUuid()), cueList_(cueList) {}

CuePhotoCueListTrigger::CuePhotoCueListTrigger(QUuid id, std::int64_t cueList, bool onExecute, bool onComplete,
                                               bool onStomp)
    : id_(id), cueList_(cueList), onExecute_(onExecute), onComplete_(onComplete), onStomp_(onStomp) {}

std::unique_ptr<CuePhotoCueListTrigger> CuePhotoCueListTrigger::duplicate() const {
    return std::unique_ptr<CuePhotoCueListTrigger>(
        new CuePhotoCueListTrigger(QUuid::createUuid(), cueList_, onExecute_, onComplete_, onStomp_));
}

stored::Json CuePhotoCueListTrigger::encode() const {
    stored::Json json = stored::Json::object();
    json["id"] = id_.toString(QUuid::WithoutBraces).toUpper().toStdString();
    json["cueList"] = cueList_;
    json["onExecute"] = onExecute_;
    json["onComplete"] = onComplete_;
    json["onStomp"] = onStomp_;
    return json;
}

std::unique_ptr<CuePhotoCueListTrigger> CuePhotoCueListTrigger::decode(const stored::Json& json) {
    stored::toObject(json, "cuePhotoCueListTriggers");
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    if (id.isNull()) throw StoredValueError("The value of \"id\" is not a UUID");
    const auto cueList =
        stored::toInteger(stored::require(json, "cueList"), "cueList", INT64_MIN, INT64_MAX);
    const bool onExecute = stored::toBool(stored::require(json, "onExecute"), "onExecute");
    const bool onComplete = stored::toBool(stored::require(json, "onComplete"), "onComplete");
    const bool onStomp = stored::toBool(stored::require(json, "onStomp"), "onStomp");
    return std::unique_ptr<CuePhotoCueListTrigger>(
        new CuePhotoCueListTrigger(id, cueList, onExecute, onComplete, onStomp));
}

void CuePhotoCueListTrigger::setConnection(const std::weak_ptr<ConnectionBase>& connection) {
    if (!connection_.owner_before(connection) && !connection.owner_before(connection_)) return;
    connection_ = connection;
    Q_EMIT connectionChanged();
}

namespace {
template <typename T>
bool store(T& member, T value) {
    if (member == value) return false;
    member = value;
    return true;
}
} // namespace

void CuePhotoCueListTrigger::setCueList(std::int64_t cueList) {
    if (!store(cueList_, cueList)) return;
    Q_EMIT cueListChanged();
    changedStored();
}

void CuePhotoCueListTrigger::setOnExecute(bool value) {
    if (!store(onExecute_, value)) return;
    Q_EMIT onExecuteChanged();
    changedStored();
}

void CuePhotoCueListTrigger::setOnComplete(bool value) {
    if (!store(onComplete_, value)) return;
    Q_EMIT onCompleteChanged();
    changedStored();
}

void CuePhotoCueListTrigger::setOnStomp(bool value) {
    if (!store(onStomp_, value)) return;
    Q_EMIT onStompChanged();
    changedStored();
}

void CuePhotoCueListTrigger::changedStored() {
    // A save alone: the handler reads the trigger when the next cue fires.
    if (const auto owner = connection())
        if (auto* document = owner->portableSettings()) document->scheduleSave(false, false);
    Q_EMIT changed();
}

bool CuePhotoCueListTrigger::fires(Action action) const {
    switch (action) {
    case Action::execute: return onExecute_;
    case Action::complete: return onComplete_;
    case Action::stomp: return onStomp_;
    }
    return false;
}

QString metadataText(CuePhotoCueListTrigger::Action action) {
    switch (action) {
    case CuePhotoCueListTrigger::Action::execute: return QStringLiteral("execute");
    case CuePhotoCueListTrigger::Action::complete: return QStringLiteral("complete");
    case CuePhotoCueListTrigger::Action::stomp: return QStringLiteral("stomp");
    }
    return {};
}

QString label(CuePhotoCueListTrigger::Action action) {
    switch (action) {
    case CuePhotoCueListTrigger::Action::execute:
        return LocalizedStringResource::plain("CONNECTION_COMMON_CUE_PHOTO_TRIGGER_ACTION_EXECUTE_LABEL").resolved();
    case CuePhotoCueListTrigger::Action::complete:
        return LocalizedStringResource::plain("CONNECTION_COMMON_CUE_PHOTO_TRIGGER_ACTION_COMPLETE_LABEL").resolved();
    case CuePhotoCueListTrigger::Action::stomp:
        return LocalizedStringResource::plain("CONNECTION_COMMON_CUE_PHOTO_TRIGGER_ACTION_STOMP_LABEL").resolved();
    }
    return {};
}

} // namespace kestrin
