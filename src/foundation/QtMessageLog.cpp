#include "foundation/QtMessageLog.h"

#include "foundation/Log.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrin {

namespace {

std::atomic<QtMessageHandler> previousHandler{nullptr};
// A message raised while logging one (the log itself warning through Qt)
// goes only to the previous handler, never round again.
thread_local bool handling = false;

std::string_view typeName(QtMsgType type) noexcept {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "message";
}

bool isError(QtMsgType type) noexcept {
    return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
}

std::string lineText(QtMsgType type, const char* category, const QString& message) {
    const std::string body = Log::escaped(message.toStdString());
    if (!category || !*category || std::strcmp(category, "default") == 0) {
        return fmt::format("Qt {}: {}", typeName(type), body);
    }
    return fmt::format("Qt {} ({}): {}", typeName(type), Log::escaped(category, 128), body);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!handling) {
        handling = true;
        try {
            const std::string text = lineText(type, context.category, message);
            if (isError(type)) {
                Log::systemError(text);
            } else {
                Log::systemInfo(text);
            }
        } catch (...) {
            // Out of memory while logging: the message still reaches stderr.
        }
        handling = false;
    }
    if (const QtMessageHandler previous = previousHandler.load()) {
        previous(type, context, message);
    }
    if (type == QtFatalMsg) {
        // Qt would abort after us as well, but not before the line is on disk.
        Log::flush(std::chrono::seconds(2));
        std::abort();
    }
}

} // namespace

void QtMessageLog::install() {
    const QtMessageHandler previous = qInstallMessageHandler(handle);
    // Installing twice must not make the handler its own previous one.
    if (previous != handle) {
        previousHandler.store(previous);
    }
}

} // namespace kestrin
