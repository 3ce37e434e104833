#pragma once

#include "platform/CrashReporter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

namespace kestrin {

// Owns crash reporting for the process: installs the crash handler with the
// release name, and when the previous run left a report, sends it to the
// endpoint and opens the crash-feedback window, whose form goes to the same
// endpoint. Main thread.
class Monitoring : public QObject {
    Q_OBJECT
public:
    // The report folder under the support root.
    static std::filesystem::path defaultReportDirectory();
    // The build's endpoint, or $KESTRIN_CRASH_REPORT_ENDPOINT when set.
    static QString configuredEndpoint();

    Monitoring(std::optional<QString> releaseName, QString endpoint,
               std::filesystem::path reportDirectory = defaultReportDirectory(), QObject* parent = nullptr);
    ~Monitoring() override;

    // Installs the handler, then looks at how the previous run ended.
    void start();
    // A crashed previous run with a report: sends it and shows the form (on
    // the main thread); anything else does nothing.
    void handleLastRunStatus(std::optional<crashreporter::PendingReport> report);
    // The report's file, when kept, is named in the form when nothing can be sent.
    void showCrashFeedback(const QString& eventId, const std::filesystem::path& reportLocation = {});

    QWidget* crashFeedbackWindow() const { return crashFeedbackWindow_.data(); }

    // The crash-feedback window around its form, not shown: 460 by 520,
    // titled, closable and minimisable, deleted when it closes. Without
    // sending, the form says so and names where the report is kept.
    static QWidget* makeCrashFeedbackWindow(const QString& eventId, std::function<bool(const CrashReportSender::Feedback&)> send,
                                            bool sendingEnabled, const std::filesystem::path& reportLocation);
    CrashReportSender& sender() { return sender_; }
    const std::optional<QString>& releaseName() const { return releaseName_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> releaseName_;
    std::filesystem::path reportDirectory_;
    CrashReportSender sender_;
    QPointer<QWidget> crashFeedbackWindow_;
};

} // namespace kestrin
