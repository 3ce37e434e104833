#include "support/LogindMock.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace kestrin::test {

LogindMock::LogindMock() : client_(bus_.connect("logind-client")) {
    if (!bus_.isRunning()) return;
    mock_ = DBusMock::startTemplate(bus_, "logind", "org.freedesktop.login1", "/org/freedesktop/login1");
}

std::vector<LogindMock::Inhibitor> LogindMock::inhibitors() {
    std::vector<Inhibitor> found;
    if (!mock_) return found;
    auto call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                               "org.freedesktop.login1.Manager", "ListInhibitors");
    const QDBusMessage reply = mock_->connection().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return found;
    // a(ssssuu): what, who, why, mode, user, process.
    const QDBusArgument list = reply.arguments()[0].value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Inhibitor inhibitor;
        uint user = 0, process = 0;
        list.beginStructure();
        list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> user >> process;
        list.endStructure();
        found.push_back(inhibitor);
    }
    list.endArray();
    return found;
}

std::size_t LogindMock::count(const QString& what) {
    std::size_t n = 0;
    for (const auto& inhibitor : inhibitors()) {
        if (inhibitor.what == what) ++n;
    }
    return n;
}

bool LogindMock::emitPrepareForSleep(bool sleeping) {
    return mock_ && mock_->emitSignal("org.freedesktop.login1.Manager", "PrepareForSleep", "b", {sleeping});
}

} // namespace kestrin::test
