/*
 * Follows up a crash of the previous run. start() installs the handler and passes any pending
 * report to handleLastRunStatus(), which tries to send it and then queues the feedback window,
 * whether or not the sending worked. The window's form sends through the same sender_, reached by
 * a guarded pointer. At most one window is tracked in crashFeedbackWindow_, and the event filter
 * forgets it as soon as it is closed.
 */
#include "views/crash/Monitoring.h"

#include "BuildInfo.h"
#include "foundation/Log.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"
#include "views/crash/CrashFeedbackView.h"
#include "views/common/WindowPlacement.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kestrin {

std::filesystem::path Monitoring::defaultReportDirectory() { return supportRootDirectory() / "Crash Reports"; }

QString Monitoring::configuredEndpoint() {
    // Being set is what counts, not having a value: a variable set to nothing still replaces the
    // build's endpoint with an empty one.
    if (qEnvironmentVariableIsSet("KESTRIN_CRASH_REPORT_ENDPOINT")) {
        return qEnvironmentVariable("KESTRIN_CRASH_REPORT_ENDPOINT");
    }
    return QString::fromUtf8(buildinfo::crashReportEndpoint);
}

// Only stores its arguments; no handler is installed and no report is read until start().
Monitoring::Monitoring(std::optional<QString> releaseName, QString endpoint, std::filesystem::path reportDirectory,
                       QObject* parent)
    : QObject(parent), releaseName_(std::move(releaseName)), reportDirectory_(std::move(reportDirectory)),
      sender_(std::move(endpoint)) {}

Monitoring::~Monitoring() {
    // The window has no parent, so no object tree deletes it. The pointer is null if the window
    // was closed or never opened.
    if (crashFeedbackWindow_) delete crashFeedbackWindow_.data();
}

void Monitoring::start() {
    // A failed installation is only logged, and the report of the previous run is still handled
    // below.
    if (!crashreporter::install(reportDirectory_, releaseName_.value_or(QStringLiteral("unknown")).toStdString())) {
        Log::systemError("Crash reporting is not available: the crash handler could not be installed");
    }
    handleLastRunStatus(crashreporter::takePendingReport(reportDirectory_));
}

void Monitoring::handleLastRunStatus(std::optional<crashreporter::PendingReport> report) {
    if (!report) return;
    Log::systemInfo("The previous run ended in a crash; its report is " + report->eventId.toStdString());
    const bool sent = sender_.sendEvent(*report, releaseName_.value_or(QString()), [](int status) {
        // Any status from 200 to 299 is a success: 204 logs nothing, 404 logs an error. The
        // callback captures nothing, so it does not depend on this object when the answer arrives.
        if (status < 200 || status >= 300) {
            Log::systemError("Sending the crash report failed with HTTP status " + std::to_string(status));
        }
    });
    if (!sent) {
        Log::systemInfo("No usable crash report address is set: the report is not sent and stays in " +
                        Log::escaped(report->storedPath.string()));
    }
    // The id and path are copied into the task because the report ends with this call.
    postToMain(this, [this, eventId = report->eventId, location = report->storedPath] {
        showCrashFeedback(eventId, location);
    });
}

QWidget* Monitoring::makeCrashFeedbackWindow(const QString& eventId,
                                            std::function<bool(const CrashReportSender::Feedback&)> send,
                                            bool sendingEnabled, const std::filesystem::path& reportLocation) {
    // CustomizeWindowHint turns off the default decorations, leaving just the ones listed; there
    // is no maximise button, in keeping with the fixed size.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window->setObjectName("feedback");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(localized("WINDOW_CRASH_FEEDBACK_TITLE"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new CrashFeedbackView(
        eventId,
        [send = std::move(send)](const CrashFeedbackView::Feedback& feedback) {
            // The two Feedback types are separate structs filled by position, so their fields must
            // stay in the same order. An empty send function gives false, which the form treats as
            // a failed send.
            return send && send({feedback.eventId, feedback.name, feedback.email, feedback.comments});
        },
        window);
    layout->addWidget(form);
    const QString location = QString::fromStdString(reportLocation.string());
    // No address: say so before anyone types a name and an address for nothing.
    if (!sendingEnabled) form->showSendingUnavailable(location);
    // A failed send ends in the same closed-off state as a missing address, naming the same report
    // location.
    QObject::connect(form, &CrashFeedbackView::sendingFailed, form,
                     [form, location] { form->showSendingUnavailable(location); });
    QObject::connect(form, &CrashFeedbackView::finished, window, &QWidget::close);
    // With no layout margins the form fills the window exactly. The size is fixed before placing,
    // so that placement works with the final size.
    window->setFixedSize(CrashFeedbackView::width, CrashFeedbackView::height);
    WindowPlacement::place(*window, window->size());
    return window;
}

void Monitoring::showCrashFeedback(const QString& eventId, const std::filesystem::path& reportLocation) {
    // If this object is gone by the time the form submits, the callback returns false and the form
    // shows that nothing was sent.
    QPointer<Monitoring> self(this);
    auto* window = makeCrashFeedbackWindow(
        eventId, [self](const CrashReportSender::Feedback& feedback) { return self && self->sender_.sendFeedback(feedback); },
        sender_.isEnabled(), reportLocation);
    window->installEventFilter(this);
    // The old window is closed before the new one is stored: the filter then still recognises it
    // and clears the pointer. Stored first, the new window would be the one closed here.
    if (crashFeedbackWindow_) crashFeedbackWindow_->close();
    crashFeedbackWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

bool Monitoring::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == crashFeedbackWindow_.data()) {
        // A closed window is deleted later, by the event loop, so waiting for the pointer to clear
        // itself would leave it naming a closed window. The event is passed on, so the close goes
        // ahead.
        crashFeedbackWindow_.clear();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrin
