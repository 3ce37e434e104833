#pragma once

namespace kestrin {

// Qt's own messages (qDebug, qInfo, qWarning, qCritical, qFatal) go into the
// application log: warnings and critical ones as system errors, the others
// as system info, their text escaped like any outside text. They still reach
// the handler that was installed before (stderr by default). A fatal message
// is logged and flushed, then the process aborts. Qt may call the handler on
// any thread; it keeps no state of its own but the previous handler.
class QtMessageLog {
public:
    QtMessageLog() = delete;

    // Installs the handler; once, at start, before other threads run. A line
    // reads "Qt warning: text", with the category when it is not the default
    // one ("Qt warning (qt.dbus): text").
    static void install();
};

} // namespace kestrin
