// The crash-feedback window in the gallery: a fresh form, one filled in, one
// with an address that is not one, and the form where nothing can be sent.
#include "views/crash/CrashFeedbackView.h"
#include "views/crash/Monitoring.h"
#include "views/gallery/GalleryRegistry.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrin {
namespace {

const GalleryRegistration crashFeedback{GalleryScreen{
    QStringLiteral("crash-feedback"),
    {QStringLiteral("fresh"), QStringLiteral("filled"), QStringLiteral("invalid-email"), QStringLiteral("unavailable")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        const bool unavailable = state == QLatin1String("unavailable");
        std::unique_ptr<QWidget> window(Monitoring::makeCrashFeedbackWindow(
            QStringLiteral("0123456789abcdef0123456789abcdef"), [](const CrashReportSender::Feedback&) { return true; },
            !unavailable, unavailable ? "/home/operator/.local/share/Kestrin/Crash Reports/Kestrin-0123.crash" : ""));
        // The gallery owns the picture's window.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* form = window->findChild<CrashFeedbackView*>();
        if (form && state == QLatin1String("filled")) {
            form->nameField()->setText(QStringLiteral("Alex Operator"));
            form->emailField()->setText(QStringLiteral("alex@example.org"));
            form->commentsEditor()->setPlainText(QStringLiteral("The recorder stopped when the console went offline."));
        }
        if (form && state == QLatin1String("invalid-email")) {
            form->nameField()->setText(QStringLiteral("Alex Operator"));
            form->emailField()->setText(QStringLiteral("alex@example.o"));
        }
        return window;
    },
    QSize(460, 520),
}};

} // namespace
} // namespace kestrin
