/*
 * Talks to logind over the given bus connection: one class relays sleep notices and asks for
 * power-off, the other holds an inhibitor lock for as long as it keeps a file descriptor open.
 * Calls are asynchronous, so answers arrive through the event loop. The inhibitor moves from
 * released to acquiring to held, and a token shared with each pending reply tells whether that
 * reply is still wanted.
 */
#include "platform/Logind.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin {

Logind::Logind(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    if (bus_.isConnected()) {
        // Naming the service makes Qt match the sender against the name's
        // owner, so another peer cannot fake a sleep notice.
        bus_.connect(service, path, interface, "PrepareForSleep", this, SLOT(onPrepareForSleep(bool)));
    }
}

Logind::~Logind() {
    if (bus_.isConnected()) {
        bus_.disconnect(service, path, interface, "PrepareForSleep", this, SLOT(onPrepareForSleep(bool)));
    }
}

bool Logind::isConnected() const { return bus_.isConnected(); }

// True comes just before the system sleeps, false after it has resumed.
void Logind::onPrepareForSleep(bool sleeping) { Q_EMIT prepareForSleep(sleeping); }

void Logind::powerOff(bool interactive, std::function<void(const QString&)> answer) {
    if (!bus_.isConnected()) {
        if (answer) answer(QStringLiteral("The system bus is not available"));
        return;
    }
    auto call = QDBusMessage::createMethodCall(service, path, interface, "PowerOff");
    call << interactive;
    // Parented to this object, so destroying it drops the answer unreported; the request itself
    // may already have gone out.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<> reply = *finished;
                finished->deleteLater();
                if (!answer) return;
                // An empty string means success, so an error without a message is reported by its
                // name instead.
                answer(reply.isError() ? (reply.error().message().isEmpty() ? reply.error().name()
                                                                             : reply.error().message())
                                       : QString());
            });
}

// One per acquire(), owned jointly by the inhibitor and the reply handler, so the handler can read
// it even after the inhibitor is gone.
struct LogindInhibitor::Request {
    bool wanted = true;
};

LogindInhibitor::LogindInhibitor(const QDBusConnection& bus, QString what, QString who, QString why, QString mode,
                                 QObject* parent)
    : QObject(parent), bus_(bus), what_(std::move(what)), who_(std::move(who)), why_(std::move(why)),
      mode_(std::move(mode)) {}

LogindInhibitor::~LogindInhibitor() {
    if (request_) request_->wanted = false;
    // logind drops the lock once the last copy of its descriptor is closed.
    if (fd_ >= 0) ::close(fd_);
}

void LogindInhibitor::acquire() {
    // A call while acquiring or held does nothing, so at most one descriptor is ever kept.
    if (state_ != State::released) return;
    if (!bus_.isConnected()) {
        Q_EMIT failed(QStringLiteral("The system bus is not available"));
        return;
    }
    auto call = QDBusMessage::createMethodCall(Logind::service, Logind::path, Logind::interface, "Inhibit");
    call << what_ << who_ << why_ << mode_;
    auto request = std::make_shared<Request>();
    request_ = request;
    // Set before the signal and the call, so a slot that calls acquire() again returns early, and
    // one that calls release() finds a request to cancel.
    state_ = State::acquiring;
    Q_EMIT stateChanged();
    // Not parented to this object: a reply that comes after it is gone must
    // still be seen, so that its descriptor is closed rather than kept.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    QPointer<LogindInhibitor> self(this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [self, request](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                         finished->deleteLater();
                         int fd = -1;
                         if (!reply.isError() && reply.value().isValid()) {
                             // Our own copy: the reply's closes with the reply.
                             fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                         }
                         // After acquire(), release(), acquire(), two replies are due. The first
                         // finds its own token unwanted and closes its descriptor without touching
                         // the state; only the second matches request_ and is kept.
                         if (!self || !request->wanted || self->request_ != request) {
                             if (fd >= 0) ::close(fd);
                             return;
                         }
                         self->request_.reset();
                         if (fd < 0) {
                             // Back to released before failed is emitted, so a slot may call
                             // acquire() again to retry.
                             self->state_ = State::released;
                             Q_EMIT self->stateChanged();
                             Q_EMIT self->failed(reply.isError() ? reply.error().message()
                                                                 : QStringLiteral("No inhibitor descriptor"));
                             return;
                         }
                         self->fd_ = fd;
                         self->state_ = State::held;
                         Q_EMIT self->stateChanged();
                     });
}

void LogindInhibitor::release() {
    if (state_ == State::released) return;
    if (request_) {
        // A call already sent is not withdrawn; its reply sees the flag and closes whatever
        // descriptor it brought.
        request_->wanted = false;
        request_.reset();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        // Forgotten at once, since the system may reuse the number and the destructor would then
        // close a stranger's descriptor.
        fd_ = -1;
    }
    state_ = State::released;
    Q_EMIT stateChanged();
}

} // namespace kestrin
