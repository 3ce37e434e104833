#pragma once

#include "foundation/StoredJson.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>

namespace kestrin {

class ConnectionBase;

// On which events of one cue list of a console a cue photo is taken. The
// cue-photo types serve every console family that takes cue photos; the
// recording model reads their tags. Owned by its connection's settings;
// equal (as a list member) by id alone. Main thread.
class CuePhotoCueListTrigger : public QObject {
    Q_OBJECT
public:
    // The console event that took a photo.
    enum class Action { execute, complete, stomp };

    // A new trigger for a list: photos on completion and stomp.
    explicit CuePhotoCueListTrigger(std::int64_t cueList, QObject* parent = nullptr);
    // The same list and flags under a fresh id, with no connection.
    std::unique_ptr<CuePhotoCueListTrigger> duplicate() const;

    // "id", "cueList", "onExecute", "onComplete", "onStomp"; all required
    // when reading (StoredValueError otherwise).
    stored::Json encode() const;
    static std::unique_ptr<CuePhotoCueListTrigger> decode(const stored::Json& json);

    const QUuid& id() const { return id_; }
    std::shared_ptr<ConnectionBase> connection() const { return connection_.lock(); }
    void setConnection(const std::weak_ptr<ConnectionBase>& connection);
    std::int64_t cueList() const { return cueList_; }
    void setCueList(std::int64_t cueList);
    bool onExecute() const { return onExecute_; }
    void setOnExecute(bool value);
    bool onComplete() const { return onComplete_; }
    void setOnComplete(bool value);
    bool onStomp() const { return onStomp_; }
    void setOnStomp(bool value);
    // The flag for that event.
    bool fires(Action action) const;

    friend bool operator==(const CuePhotoCueListTrigger& a, const CuePhotoCueListTrigger& b) { return a.id_ == b.id_; }

Q_SIGNALS:
    void connectionChanged();
    void cueListChanged();
    void onExecuteChanged();
    void onCompleteChanged();
    void onStompChanged();
    // After any stored member really changed, once the connection's
    // document has been asked for a save (no debouncer, no handler restart).
    void changed();

private:
    CuePhotoCueListTrigger(QUuid id, std::int64_t cueList, bool onExecute, bool onComplete, bool onStomp);
    void changedStored();

    std::weak_ptr<ConnectionBase> connection_;
    QUuid id_;
    std::int64_t cueList_ = 0;
    bool onExecute_ = false;
    bool onComplete_ = true;
    bool onStomp_ = true;
};

// "execute", "complete", "stomp": the words written into a photo's metadata.
QString metadataText(CuePhotoCueListTrigger::Action action);
// The localized label of the event.
QString label(CuePhotoCueListTrigger::Action action);

} // namespace kestrin
