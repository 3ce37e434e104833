#pragma once

#include <QMetaObject>
#include <QObject>

#include <vector>

namespace kestrin {

class UpdateController;

// Whether the update service can start a check now, for the check-for-updates
// command. Main thread.
class UpdaterViewModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UpdaterViewModel() override;

    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    // Observers hear only of a different value.
    void setCanCheckForUpdates(bool value);
    // Takes the controller's value now and after every change.
    void follow(UpdateController& controller);

Q_SIGNALS:
    void canCheckForUpdatesChanged();

private:
    bool canCheckForUpdates_ = false;
    std::vector<QMetaObject::Connection> cancellables_;
};

} // namespace kestrin
