#pragma once

#include <QObject>

#include <memory>
#include <mutex>
#include <string>

namespace kestrin {

// The name others on the network know this computer by: the pretty host name
// of systemd-hostnamed (org.freedesktop.hostname1 on the system bus) when it
// has one, else the host name. Watched for changes; `changed` is emitted on
// the main thread after the name changed. The watcher lives on the main
// thread; the name is guarded by a mutex, so any thread may read it.
class ComputerName : public QObject {
    Q_OBJECT

public:
    // The watcher of this computer, made once on first use.
    static std::shared_ptr<ComputerName> system();

    // Safe from any thread.
    std::string current() const;

Q_SIGNALS:
    void changed();

protected:
    explicit ComputerName(std::string initial);
    // Any thread: stores a new name; emits `changed` on the main thread when it differs.
    void setCurrent(std::string name);

private:
    mutable std::mutex mutex_;
    std::string current_;
};

} // namespace kestrin
