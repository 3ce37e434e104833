#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kestrin {

// systemd-logind's manager on the system bus: the sleep notice, inhibitor
// locks and the power-off request. Main thread: replies arrive through the
// main event loop, and one due after this object is gone is dropped.
class Logind : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr const char* path = "/org/freedesktop/login1";
    static constexpr const char* interface = "org.freedesktop.login1.Manager";

    explicit Logind(const QDBusConnection& bus, QObject* parent = nullptr);
    ~Logind() override;

    bool isConnected() const;
    const QDBusConnection& bus() const { return bus_; }

    // Asks logind to power the computer off; the answer is an empty text on
    // success, else the error's message. interactive lets polkit ask the user.
    void powerOff(bool interactive, std::function<void(const QString& error)> answer);

Q_SIGNALS:
    // true just before the system sleeps, false after it woke. Only logind's
    // own signals count, not one another peer sends with the same name.
    void prepareForSleep(bool sleeping);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
};

// One logind inhibitor lock ("sleep:idle", "block" and so on). Acquiring asks
// logind for a file descriptor; the lock lasts while that descriptor is open.
// There is at most one descriptor per object, and it is closed exactly once:
// on release, on destruction, or at once when it arrives after a release
// (or after the object is gone). Main thread.
class LogindInhibitor : public QObject {
    Q_OBJECT
public:
    enum class State { released, acquiring, held };

    LogindInhibitor(const QDBusConnection& bus, QString what, QString who, QString why, QString mode,
                    QObject* parent = nullptr);
    ~LogindInhibitor() override;

    // Nothing when already acquiring or held.
    void acquire();
    // Closes the descriptor, or drops the one still on its way.
    void release();

    State state() const { return state_; }
    // The open descriptor while held, else -1.
    int fileDescriptor() const { return fd_; }

Q_SIGNALS:
    void stateChanged();
    // logind refused or could not be reached (the message of its error).
    void failed(const QString& error);

private:
    struct Request;

    QDBusConnection bus_;
    QString what_, who_, why_, mode_;
    State state_ = State::released;
    int fd_ = -1;
    // The pending call, so a late reply can tell whether it is still wanted.
    std::shared_ptr<Request> request_;
};

} // namespace kestrin
