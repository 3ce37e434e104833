#include "platform/CrashReporter.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QWindow>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {
namespace crashreporter {
namespace {

// Everything the handler reads is fixed before it is installed.
char reportPath[4096];
char releaseText[256];
std::atomic<bool> installed{false};
// The alternate stack: a stack overflow leaves no room on the normal one.
constexpr std::size_t alternateStackSize = 256 * 1024;
alignas(16) char alternateStack[alternateStackSize];

constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// The trail: a ring of composed lines. A slot's number is set last, so the
// handler, which takes no lock, skips a slot being written.
struct BreadcrumbSlot {
    std::atomic<std::uint64_t> number{0};
    std::atomic<std::size_t> length{0};
    char text[240];
};
BreadcrumbSlot breadcrumbSlots[breadcrumbTrailLength];
std::atomic<std::uint64_t> breadcrumbsLeft{0};
std::mutex breadcrumbWriters;

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

// Writes to a descriptor, or into a caller's text when the descriptor is
// negative. Only write(2) and plain loops: safe inside a signal handler.
struct Writer {
    int fd = -1;
    std::string* text = nullptr;

    void put(const char* data, std::size_t size) {
        if (fd < 0) {
            if (text) text->append(data, size);
            return;
        }
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            data += n;
            size -= std::size_t(n);
        }
    }
    void put(const char* text0) { put(text0, std::strlen(text0)); }
    void decimal(long long value) {
        char digits[24];
        int at = sizeof digits;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
        do {
            digits[--at] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative) digits[--at] = '-';
        put(digits + at, sizeof digits - at);
    }
    void hex(unsigned long long value) {
        char digits[18];
        int at = sizeof digits;
        do {
            digits[--at] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        digits[--at] = 'x';
        digits[--at] = '0';
        put(digits + at, sizeof digits - at);
    }
};

void writeReport(Writer& out, int signal, const char* release) {
    out.put("Kestrin crash report\n");
    out.put("signal: ");
    out.decimal(signal);
    out.put(" ");
    out.put(signalName(signal));
    out.put("\nrelease: ");
    out.put(release);
    out.put("\nprocess: ");
    out.decimal(::getpid());
    out.put("\nbreadcrumbs:\n");
    const std::uint64_t left = breadcrumbsLeft.load(std::memory_order_acquire);
    for (std::uint64_t i = left > breadcrumbTrailLength ? left - breadcrumbTrailLength : 0; i < left; ++i) {
        const BreadcrumbSlot& slot = breadcrumbSlots[i % breadcrumbTrailLength];
        if (slot.number.load(std::memory_order_acquire) != i + 1) continue;
        out.put(slot.text, std::min(slot.length.load(std::memory_order_relaxed), sizeof slot.text));
        out.put("\n");
    }
    out.put("backtrace:\n");
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) {
        out.put("(no backtrace)\n");
        return;
    }
    for (int frame = 0; frame < 128 && unw_step(&cursor) > 0; ++frame) {
        unw_word_t ip = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        out.put("#");
        out.decimal(frame);
        out.put(" ");
        out.hex(ip);
        char name[256];
        unw_word_t offset = 0;
        if (unw_get_proc_name(&cursor, name, sizeof name, &offset) == 0) {
            name[sizeof name - 1] = '\0';
            out.put(" ");
            out.put(name);
            out.put("+");
            out.hex(offset);
        }
        out.put("\n");
    }
}

void onFatalSignal(int signal, siginfo_t*, void*) {
    const int savedErrno = errno;
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Writer out{fd, nullptr};
        writeReport(out, signal, releaseText);
        ::fsync(fd);
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was reset on entry: the signal, raised again or met again
    // when the faulting instruction reruns, ends the process as usual.
    ::raise(signal);
}

bool copyInto(char* target, std::size_t capacity, const std::string& text) {
    if (text.size() + 1 > capacity) return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool install(const std::filesystem::path& reportDirectory, const std::string& releaseName) {
    if (installed.load()) return true;
    std::error_code error;
    std::filesystem::create_directories(reportDirectory, error);
    if (error) return false;
    if (!copyInto(reportPath, sizeof reportPath, (reportDirectory / pendingReportName).string())) return false;
    if (!copyInto(releaseText, sizeof releaseText, releaseName)) copyInto(releaseText, sizeof releaseText, "unknown");

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = alternateStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) return false;

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) return false;
    }
    installed.store(true);
    startAutomaticBreadcrumbs();
    return true;
}

bool isInstalled() { return installed.load(); }

std::optional<PendingReport> takePendingReport(const std::filesystem::path& reportDirectory) {
    const auto pending = reportDirectory / pendingReportName;
    // Opening a FIFO would wait for a writer and hold the start.
    std::error_code kind;
    if (!std::filesystem::is_regular_file(pending, kind)) return std::nullopt;
    QFile file(QString::fromStdString(pending.string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A report is a few kilobytes; anything far larger is not ours to send.
    PendingReport report;
    report.text = file.read(1 << 20);
    file.close();
    report.eventId = QUuid::createUuid().toString(QUuid::Id128);
    report.storedPath = reportDirectory / (storedReportPrefix + report.eventId.toStdString() + ".crash");
    std::error_code error;
    std::filesystem::rename(pending, report.storedPath, error);
    if (error) {
        // Found again at every start otherwise.
        std::filesystem::remove(pending, error);
        report.storedPath.clear();
    }
    return report;
}

void leaveBreadcrumb(std::string_view category, std::string_view message) {
    std::string line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    line += " [";
    line.append(category);
    line += "] ";
    line.append(message);
    // One line each: the report is read line by line.
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    std::lock_guard lock(breadcrumbWriters);
    const std::uint64_t number = breadcrumbsLeft.load(std::memory_order_relaxed);
    BreadcrumbSlot& slot = breadcrumbSlots[number % breadcrumbTrailLength];
    slot.number.store(0, std::memory_order_release);
    std::size_t size = std::min(line.size(), sizeof slot.text);
    // Cut at a character's start, not inside one.
    while (size < line.size() && size > 0 && (static_cast<unsigned char>(line[size]) & 0xc0) == 0x80) --size;
    std::memcpy(slot.text, line.data(), size);
    slot.length.store(size, std::memory_order_relaxed);
    slot.number.store(number + 1, std::memory_order_release);
    breadcrumbsLeft.store(number + 1, std::memory_order_release);
}

namespace {

QString shownName(const QObject* object, const QString& title) {
    if (!title.isEmpty()) return title;
    if (!object->objectName().isEmpty()) return object->objectName();
    return QString::fromLatin1(object->metaObject()->className());
}

// What the user interface and the system did, as the application's events
// and signals tell it. Lives on the main thread with the application.
class AutomaticBreadcrumbs : public QObject {
public:
    explicit AutomaticBreadcrumbs(QGuiApplication& application) : QObject(&application) {
        application.installEventFilter(this);
        connect(&application, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            const char* name = state == Qt::ApplicationActive     ? "active"
                               : state == Qt::ApplicationInactive ? "inactive"
                               : state == Qt::ApplicationHidden   ? "hidden"
                                                                  : "suspended";
            leaveBreadcrumb("app.lifecycle", std::string("application ") + name);
        });
        connect(&application, &QGuiApplication::screenAdded, this, [](QScreen* screen) {
            leaveBreadcrumb("device.event", "screen added: " + screen->name().toStdString());
        });
        connect(&application, &QGuiApplication::screenRemoved, this, [](QScreen* screen) {
            leaveBreadcrumb("device.event", "screen removed: " + screen->name().toStdString());
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWindowType()) {
                const auto* window = static_cast<QWindow*>(watched);
                leaveBreadcrumb("ui.lifecycle", std::string(event->type() == QEvent::Show ? "window shown: "
                                                                                           : "window hidden: ") +
                                                    shownName(window, window->title()).toStdString());
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched->inherits("QAbstractButton")) {
                leaveBreadcrumb("ui.click",
                                "button: " + shownName(watched, watched->property("text").toString()).toStdString());
            }
            break;
        case QEvent::Shortcut:
            leaveBreadcrumb("ui.shortcut",
                            static_cast<QShortcutEvent*>(event)->key().toString(QKeySequence::PortableText).toStdString());
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void startAutomaticBreadcrumbs() {
    static std::once_flag once;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    std::call_once(once, [application] { new AutomaticBreadcrumbs(*application); });
}

std::vector<Breadcrumb> breadcrumbsOf(const QByteArray& reportText) {
    std::vector<Breadcrumb> trail;
    bool inTrail = false;
    for (const QByteArray& raw : reportText.split('\n')) {
        if (raw == "breadcrumbs:") {
            inTrail = true;
            continue;
        }
        if (!inTrail) continue;
        if (raw == "backtrace:") break;
        const QString line = QString::fromUtf8(raw);
        const auto open = line.indexOf(QStringLiteral(" ["));
        const auto close = open < 0 ? -1 : line.indexOf(QStringLiteral("] "), open);
        if (close < 0) continue;
        trail.push_back({line.left(open), line.mid(open + 2, close - open - 2), line.mid(close + 2)});
    }
    return trail;
}

std::string composeReportForTest(int signal, const std::string& releaseName) {
    std::string text;
    Writer out{-1, &text};
    writeReport(out, signal, releaseName.c_str());
    return text;
}

} // namespace crashreporter

CrashReportSender::CrashReportSender(QString endpoint, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint).trimmed()), network_(new QNetworkAccessManager(this)) {
    network_->setTransferTimeout(60000);
}

CrashReportSender::~CrashReportSender() = default;

QJsonObject CrashReportSender::eventBody(const crashreporter::PendingReport& report, const QString& releaseName) {
    QJsonArray breadcrumbs;
    for (const auto& crumb : crashreporter::breadcrumbsOf(report.text)) {
        breadcrumbs.append(QJsonObject{
            {"timestamp", crumb.timestamp},
            {"category", crumb.category},
            {"message", crumb.message},
        });
    }
    return QJsonObject{
        {"type", "crash"},
        {"event_id", report.eventId},
        {"release", releaseName},
        {"platform", "Linux"},
        {"report", QString::fromUtf8(report.text)},
        {"breadcrumbs", breadcrumbs},
    };
}

QJsonObject CrashReportSender::feedbackBody(const Feedback& feedback) {
    return QJsonObject{
        {"type", "feedback"},
        {"event_id", feedback.eventId},
        {"name", feedback.name},
        {"email", feedback.email},
        {"comments", feedback.comments},
        {"source", "kestrin-form"},
    };
}

bool CrashReportSender::sendEvent(const crashreporter::PendingReport& report, const QString& releaseName,
                                  std::function<void(int)> done) {
    return post(eventBody(report, releaseName), std::move(done));
}

bool CrashReportSender::sendFeedback(const Feedback& feedback, std::function<void(int)> done) {
    return post(feedbackBody(feedback), std::move(done));
}

bool CrashReportSender::post(const QJsonObject& body, std::function<void(int)> done) {
    if (endpoint_.isEmpty()) return false;
    const QUrl url(endpoint_, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    auto* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (done) done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
    return true;
}

} // namespace kestrin
