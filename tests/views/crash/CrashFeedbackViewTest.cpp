// The crash-feedback form and its window, drawn offscreen and saved as a
// picture for a person to look at.
#include "views/crash/CrashFeedbackView.h"
#include "views/crash/Monitoring.h"
#include "foundation/LocalizedStringResource.h"

#include "support/Fixtures.h"
#include "support/HttpRecorder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace kestrin {
namespace {

// Tests crash feedback at three levels: the static validators, the form by itself, and Monitoring
// with its window. For the form alone, a callback stands in for the sending: it stores the
// Feedback it is given and returns true for success. For Monitoring, a report file in a temporary
// folder is collected by takePendingReport() and passed to handleLastRunStatus(). The window and
// the requests come later through the event loop, so the tests poll for them with spinUntil().
TEST(CrashFeedbackViewTest, EmailAddressesMatchAsAWhole) {
    struct Case {
        const char* email;
        bool valid;
    };
    const Case cases[] = {
        {"ada@example.org", true},
        {"ADA@EXAMPLE.ORG", true},
        {"a.b_c%d+e-f@sub.example-host.io", true},
        {"ada@example.o", false},         // one letter after the last dot
        {" ada@example.org", false},      // nothing is trimmed
        {"ada@example.org ", false},
        {"write to ada@example.org", false},
        {"ada@example", false},
        {"@example.org", false},
        {"ada@@example.org", false},
        {"ada@example.org2", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(CrashFeedbackView::isValidEmail(c.email), c.valid);
    }
    // Long input stays a quick refusal.
    EXPECT_FALSE(CrashFeedbackView::isValidEmail(QString(100000, 'a') + "@"));
    // A name is refused for being empty and is not trimmed first, so a single space passes.
    EXPECT_TRUE(CrashFeedbackView::isValidName(" "));
    EXPECT_FALSE(CrashFeedbackView::isValidName(""));
}

TEST(CrashFeedbackViewTest, SubmitNeedsANameAndAnAddress) {
    std::vector<CrashFeedbackView::Feedback> sent;
    int finished = 0;
    // Returning true tells the form that the sending worked, after which it emits finished.
    CrashFeedbackView form("0123456789abcdef0123456789abcdef", [&](const auto& f) {
        sent.push_back(f);
        return true;
    });
    QObject::connect(&form, &CrashFeedbackView::finished, [&] { ++finished; });

    // Fresh: nothing typed, markers plain, submit off, cancel on.
    EXPECT_FALSE(form.submitButton()->isEnabled());
    EXPECT_TRUE(form.cancelButton()->isEnabled());
    EXPECT_FALSE(form.emailMarkerShowsError());

    // A name without an address is not enough: submit needs both fields valid at once.
    form.nameField()->setText("Ada");
    EXPECT_FALSE(form.submitButton()->isEnabled());
    form.emailField()->setText("ada@example.o");
    // The marker turns to an error once a wrong address is in the field, while the empty field of
    // the fresh form showed none.
    EXPECT_TRUE(form.emailMarkerShowsError());
    EXPECT_FALSE(form.submitButton()->isEnabled());
    form.emailField()->setText("ada@example.org");
    EXPECT_FALSE(form.emailMarkerShowsError());
    EXPECT_TRUE(form.submitButton()->isEnabled());
    // Validity is worked out again on every change, so the button can go back to disabled, not
    // just forward.
    form.nameField()->setText("");
    EXPECT_FALSE(form.submitButton()->isEnabled()) << "deleting the name disables submit again";

    // The direct call goes past the disabled button, so submit() itself has to refuse. The empty
    // name blocks it although the address is still valid.
    form.submit(); // Return while disabled
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(finished, 0);

    form.nameField()->setText("Ada");
    form.submitButton()->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(sent[0].name, "Ada");
    EXPECT_EQ(sent[0].email, "ada@example.org");
    EXPECT_EQ(sent[0].comments, "") << "empty comments do not block submit";
    EXPECT_EQ(finished, 1);

    // finished means that the form is done with, not that something was sent: it rises to 2 on
    // cancel while sent stays at 1.
    form.cancelButton()->click();
    EXPECT_EQ(sent.size(), 1u) << "cancel sends nothing";
    EXPECT_EQ(finished, 2);
}

// What the operator pastes is kept whole and sent as it stands: a one-letter
// name is a name, and a long address that matches as a whole is valid.
TEST(CrashFeedbackViewTest, PastedNamesAndAddressesAreKeptWholeWhateverTheirLength) {
    std::vector<CrashFeedbackView::Feedback> sent;
    CrashFeedbackView form("0123456789abcdef0123456789abcdef", [&](const auto& f) {
        sent.push_back(f);
        return true;
    });
    // Focus and key input need a window that is really on screen.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Goes through the clipboard and the platform's paste keys, the operator's own route, and
    // replaces whatever the clipboard held.
    const auto paste = [](QLineEdit* field, const QString& text) {
        QApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keySequence(field, QKeySequence::Paste);
    };
    QTest::keyClicks(form.nameField(), QStringLiteral("A"));
    EXPECT_EQ(form.nameField()->text(), QStringLiteral("A"));
    // 400 + 1 + 200 + 12 = 613 characters, in a form that the pattern accepts, so length alone
    // could cause a refusal or a cut.
    const QString address = QString(400, QLatin1Char('a')) + QStringLiteral("@") + QString(200, QLatin1Char('b')) +
                            QStringLiteral(".example.org");
    paste(form.emailField(), address);
    EXPECT_EQ(form.emailField()->text(), address) << "nothing is cut";
    EXPECT_FALSE(form.emailMarkerShowsError());
    ASSERT_TRUE(form.submitButton()->isEnabled());
    const QString name = QString(500, QLatin1Char('N'));
    // The field still holds "A". Selecting it makes the paste replace it; otherwise the text would
    // be 501 characters long and differ from name.
    form.nameField()->selectAll();
    paste(form.nameField(), name);
    EXPECT_EQ(form.nameField()->text(), name);
    QTest::mouseClick(form.submitButton(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, name);
    EXPECT_EQ(sent[0].email, address);
}

TEST(MonitoringTest, AReportFromTheLastRunOpensTheWindowAndSendsWhatIsTyped) {
    QTemporaryDir folder;
    const std::filesystem::path directory = folder.path().toStdString();
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before takePendingReport() looks for it.
    std::ofstream(directory / crashreporter::pendingReportName) << "Kestrin crash report\nsignal: 11 SIGSEGV\n";
    test::HttpRecorder server;
    ASSERT_TRUE(server.isListening());

    Monitoring monitoring(QString("3.0-release.12"), server.url("/report"), directory);
    monitoring.handleLastRunStatus(crashreporter::takePendingReport(directory));
    // The window need not exist when handleLastRunStatus() returns, so it is awaited.
    ASSERT_TRUE(test::spinUntil([&] { return monitoring.crashFeedbackWindow() != nullptr; }));
    QWidget* window = monitoring.crashFeedbackWindow();
    EXPECT_EQ(window->objectName(), "feedback");
    EXPECT_EQ(window->windowTitle(), localized("WINDOW_CRASH_FEEDBACK_TITLE"));
    EXPECT_EQ(window->size(), QSize(460, 520));
    // Equal minimum and maximum sizes are what fixes a window's size in Qt.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The crash event goes out by itself, before anything is typed; the operator's words follow as
    // a second request.
    ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() == 1; }));
    const QJsonObject event = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(event["type"].toString(), "crash");
    EXPECT_EQ(event["release"].toString(), "3.0-release.12");

    auto* form = window->findChild<CrashFeedbackView*>();
    ASSERT_NE(form, nullptr);
    form->nameField()->setText("Ada Lovelace");
    form->emailField()->setText("ada@example");
    form->commentsEditor()->setPlainText("It went away during the second act.");
    // For a person to look at: the form as drawn, with an address that is
    // not yet complete (red marker, submit off).
    const QString picture = QString::fromUtf8(KESTRIN_TEST_OUTPUT_DIR) + "/crash-feedback-window.png";
    // grab() renders the widget into a pixmap, so the picture does not depend on what else is on
    // the screen.
    EXPECT_TRUE(window->grab().save(picture));

    form->emailField()->setText("ada@example.org");
    form->submitButton()->click();
    ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() == 2; }));
    const QJsonObject feedback = QJsonDocument::fromJson(server.requests()[1].body).object();
    // The shared id is what ties the operator's words to the crash event sent before.
    EXPECT_EQ(feedback["event_id"].toString(), event["event_id"].toString());
    EXPECT_EQ(feedback["comments"].toString(), "It went away during the second act.");
    // Once the window has closed, window and form may point to deleted widgets and must not be
    // used any more.
    EXPECT_TRUE(test::spinUntil([&] { return monitoring.crashFeedbackWindow() == nullptr; }))
        << "submitting closes the window";
}

TEST(MonitoringTest, AnAddressThatCannotBeUsedKeepsTheFormOpenAndSaysSo) {
    QTemporaryDir folder;
    // An address is present, so the form opens as usual; that it cannot be used comes out at
    // submit.
    Monitoring monitoring(QString("1.0-release.0"), "ftp://reports.example.org/x", folder.path().toStdString());
    monitoring.showCrashFeedback("abc", "/somewhere/abc.crash");
    auto* form = monitoring.crashFeedbackWindow()->findChild<CrashFeedbackView*>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->sendingUnavailable()) << "an address is set";
    form->nameField()->setText("Ada");
    form->emailField()->setText("ada@example.org");
    // The failed sending turns the form to its unavailable state, whose notice names the path
    // given to showCrashFeedback(), so the operator can still find the report.
    form->submitButton()->click();
    EXPECT_TRUE(form->sendingUnavailable());
    EXPECT_TRUE(form->unavailableNotice()->text().contains("/somewhere/abc.crash"));
    EXPECT_NE(monitoring.crashFeedbackWindow(), nullptr) << "nothing went, so the window stays";
}

TEST(MonitoringTest, NoReportNoEndpointNoWindowNoRequest) {
    QTemporaryDir folder;
    test::HttpRecorder server;
    Monitoring quiet(QString("1.0-release.0"), "", folder.path().toStdString());
    quiet.handleLastRunStatus(std::nullopt);
    // An absence cannot be awaited, so the event loop runs for a fixed 100 ms in which a window
    // would have had time to appear.
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(quiet.crashFeedbackWindow(), nullptr);

    // A report with no endpoint: the window opens, says that nothing can be
    // sent and where the report stays, and asks for no name or address.
    std::ofstream(folder.path().toStdString() + "/" + crashreporter::pendingReportName) << "Kestrin crash report\n";
    const auto report = crashreporter::takePendingReport(folder.path().toStdString());
    ASSERT_TRUE(report);
    quiet.handleLastRunStatus(report);
    ASSERT_TRUE(test::spinUntil([&] { return quiet.crashFeedbackWindow() != nullptr; }));
    auto* form = quiet.crashFeedbackWindow()->findChild<CrashFeedbackView*>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->sendingUnavailable());
    // isHidden() asks whether the notice itself was hidden, whatever the state of its window.
    // isVisibleTo() below likewise leaves the form's own visibility out.
    EXPECT_FALSE(form->unavailableNotice()->isHidden());
    EXPECT_TRUE(form->unavailableNotice()->text().contains(QString::fromStdString(report->storedPath.string())))
        << form->unavailableNotice()->text().toStdString();
    EXPECT_FALSE(form->nameField()->isEnabled());
    EXPECT_FALSE(form->submitButton()->isVisibleTo(form));
    EXPECT_TRUE(std::filesystem::exists(report->storedPath)) << "the report is kept";
    // Called directly, since the button is hidden; with sending unavailable this must neither send
    // nor close the window.
    form->submit();
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_NE(quiet.crashFeedbackWindow(), nullptr) << "only the close button closes it";
    form->cancelButton()->click();
    ASSERT_TRUE(test::spinUntil([&] { return quiet.crashFeedbackWindow() == nullptr; }));

    // Closing another window leaves the feedback window's reference alone.
    quiet.handleLastRunStatus(crashreporter::PendingReport{"def", "report", {}});
    // This report is built by hand with an empty path: a window is all that the rest of the test
    // needs.
    ASSERT_TRUE(test::spinUntil([&] { return quiet.crashFeedbackWindow() != nullptr; }));
    QWidget other;
    other.show();
    // Monitoring must clear its pointer for its own window and not for just any window that
    // closes.
    other.close();
    EXPECT_NE(quiet.crashFeedbackWindow(), nullptr);
    quiet.crashFeedbackWindow()->close();
    // Read without waiting: closing the window directly clears the pointer before close() returns.
    EXPECT_EQ(quiet.crashFeedbackWindow(), nullptr);
}

} // namespace
} // namespace kestrin
