// The crash report's form, how the next start finds it, and the POSTs of
// report and feedback to a local HTTP server.
#include "platform/CrashReporter.h"

#include "support/Fixtures.h"
#include "support/HttpRecorder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <optional>

namespace kestrin {
namespace {

using test::spinUntil;

// The report is composed without a crash, so the process lives on and can look at the text. The
// signal numbers are spelled out as Linux gives them on x86 and ARM; on a platform where SIGBUS is
// 10, the third case fails.
TEST(CrashReporterTest, AReportNamesTheSignalTheReleaseAndTheFrames) {
    struct Case {
        int signal;
        const char* line;
    };
    for (const Case c : {Case{SIGSEGV, "signal: 11 SIGSEGV\n"}, Case{SIGABRT, "signal: 6 SIGABRT\n"},
                         Case{SIGBUS, "signal: 7 SIGBUS\n"}}) {
        const std::string report = crashreporter::composeReportForTest(c.signal, "2.4.1-beta.7");
        SCOPED_TRACE(report);
        // With a start position of 0, rfind can match only at index 0, so this demands that the
        // report begins with the heading and does not merely contain it.
        EXPECT_EQ(report.rfind("Kestrin crash report\n", 0), 0u);
        EXPECT_NE(report.find(c.line), std::string::npos);
        EXPECT_NE(report.find("release: 2.4.1-beta.7\n"), std::string::npos);
        // The newline closes the number: without it, process 123 would also match a report that
        // says 1234.
        EXPECT_NE(report.find("process: " + std::to_string(::getpid()) + "\n"), std::string::npos);
        // The caller of the composer is among the frames, by name.
        EXPECT_NE(report.find("\n#0 0x"), std::string::npos);
        EXPECT_NE(report.find("composeReportForTest"), std::string::npos);
    }
}

// The report carries the trail of the newest happenings, oldest first, one
// line each, and the sent event carries them as its breadcrumbs.
TEST(CrashReporterTest, AReportCarriesTheNewestBreadcrumbsOldestFirst) {
    // The loop leaves the trail's length plus five crumbs, numbered from 0, and the one below
    // makes six too many. Crumbs 0 to 5 drop out, so the oldest left is "button: 6". Crumbs left
    // earlier in this process are older still and do not change that.
    for (std::size_t i = 0; i < crashreporter::breadcrumbTrailLength + 5; ++i)
        crashreporter::leaveBreadcrumb("ui.click", "button: " + std::to_string(i));
    // A crumb takes one line of the report, so a newline inside a message has to become a space or
    // the trail could not be read back line by line.
    crashreporter::leaveBreadcrumb("system", "two\nlines");
    const std::string report = crashreporter::composeReportForTest(SIGSEGV, "1.0-release.1");
    SCOPED_TRACE(report);
    // The trail is parsed back from the report's text, which tests the writing and the reading
    // together.
    const auto trail = crashreporter::breadcrumbsOf(QByteArray::fromStdString(report));
    ASSERT_EQ(trail.size(), crashreporter::breadcrumbTrailLength);
    EXPECT_EQ(trail.front().category, "ui.click");
    EXPECT_EQ(trail.front().message, "button: 6") << "the oldest ones gave way";
    EXPECT_EQ(trail.back().category, "system");
    EXPECT_EQ(trail.back().message, "two lines");
    EXPECT_TRUE(QDateTime::fromString(trail.back().timestamp, Qt::ISODateWithMs).isValid())
        << trail.back().timestamp.toStdString();
    // If the breadcrumbs heading were absent, find would return npos, the largest value, and the
    // comparison would fail.
    EXPECT_LT(report.find("breadcrumbs:\n"), report.find("backtrace:\n"));

    const crashreporter::PendingReport pending{"0123456789abcdef0123456789abcdef", QByteArray::fromStdString(report), {}};
    // The body is built directly, without a sender or a server, from a pending report that has no
    // stored path.
    const QJsonArray sent = CrashReportSender::eventBody(pending, "1.0-release.1")["breadcrumbs"].toArray();
    // QJsonArray counts in the signed qsizetype, so the length is converted to compare like with
    // like.
    ASSERT_EQ(sent.size(), qsizetype(crashreporter::breadcrumbTrailLength));
    EXPECT_EQ(sent.last().toObject()["category"].toString(), "system");
    EXPECT_EQ(sent.last().toObject()["message"].toString(), "two lines");
    EXPECT_EQ(sent.last().toObject()["timestamp"].toString(), trail.back().timestamp);
}

// Taking a report renames it from the fixed pending name to one that carries a fresh event id. The
// three calls cover an empty folder, a waiting report and the same folder again after the report
// was taken.
TEST(CrashReporterTest, APendingReportIsFoundOnceAndKeptUnderItsEvent) {
    QTemporaryDir folder;
    const std::filesystem::path directory = folder.path().toStdString();
    EXPECT_EQ(crashreporter::takePendingReport(directory), std::nullopt);

    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the next line looks for it.
    std::ofstream(directory / crashreporter::pendingReportName) << "Kestrin crash report\nsignal: 11 SIGSEGV\n";
    const auto report = crashreporter::takePendingReport(directory);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->text, "Kestrin crash report\nsignal: 11 SIGSEGV\n");
    EXPECT_EQ(report->eventId.size(), 32);
    // In this pattern the dollar sign also matches before a final newline, so the size check above
    // is what rules out a 33rd character.
    EXPECT_TRUE(report->eventId.contains(QRegularExpression("^[0-9a-f]{32}$")));
    EXPECT_EQ(report->storedPath, directory / ("Kestrin-" + report->eventId.toStdString() + ".crash"));
    EXPECT_TRUE(std::filesystem::exists(report->storedPath));
    // A file left under the pending name would be found again at the next start and get a second
    // event id.
    EXPECT_FALSE(std::filesystem::exists(directory / crashreporter::pendingReportName));
    EXPECT_EQ(crashreporter::takePendingReport(directory), std::nullopt) << "a report is found at one start only";
}

// The event's answer is awaited before the feedback is sent. That fixes the order at the server:
// request 0 is the event and request 1 the feedback.
TEST(CrashReportSenderTest, ReportAndFeedbackArePostedAsJson) {
    test::HttpRecorder server;
    ASSERT_TRUE(server.isListening());
    CrashReportSender sender(server.url("/crash"));
    ASSERT_TRUE(sender.isEnabled());

    crashreporter::PendingReport report{"0123456789abcdef0123456789abcdef", "signal: 11 SIGSEGV\n", {}};
    std::optional<int> status;
    ASSERT_TRUE(sender.sendEvent(report, "3.0-release.12", [&](int s) { status = s; }));
    ASSERT_TRUE(spinUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 200);
    ASSERT_TRUE(sender.sendFeedback({report.eventId, "Ada", "ada@example.org", ""}));
    // The feedback is sent without a callback, so its arrival is seen from the server's side.
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 2; }));

    const auto& event = server.requests()[0];
    EXPECT_EQ(event.method, "POST");
    EXPECT_EQ(event.path, "/crash");
    EXPECT_EQ(event.contentType, "application/json");
    const QJsonObject eventBody = QJsonDocument::fromJson(event.body).object();
    EXPECT_EQ(eventBody["type"].toString(), "crash");
    EXPECT_EQ(eventBody["event_id"].toString(), report.eventId);
    EXPECT_EQ(eventBody["release"].toString(), "3.0-release.12");
    EXPECT_EQ(eventBody["report"].toString(), "signal: 11 SIGSEGV\n");

    const QJsonObject feedback = QJsonDocument::fromJson(server.requests()[1].body).object();
    EXPECT_EQ(feedback["type"].toString(), "feedback");
    // The shared event id is what ties the feedback to its report.
    EXPECT_EQ(feedback["event_id"].toString(), report.eventId);
    EXPECT_EQ(feedback["name"].toString(), "Ada");
    EXPECT_EQ(feedback["email"].toString(), "ada@example.org");
    EXPECT_EQ(feedback["comments"].toString(), "") << "empty comments are sent as they are";
}

// The endpoints are empty, blank, of another scheme, no URL at all and a local file. Each must be
// refused by the return value at once, so there is no reply to wait for.
TEST(CrashReportSenderTest, NoUsableEndpointSendsNothing) {
    for (const char* endpoint : {"", "   ", "ftp://127.0.0.1/x", "not a url", "file:///tmp/report"}) {
        SCOPED_TRACE(endpoint);
        CrashReportSender sender(endpoint);
        EXPECT_FALSE(sender.sendEvent({"id", "text", {}}, "1.0-release.0"));
        EXPECT_FALSE(sender.sendFeedback({"id", "n", "e@example.org", "c"}));
    }
    EXPECT_FALSE(CrashReportSender("").isEnabled());
}

} // namespace
} // namespace kestrin
