// A newcomer's round trip through the windows: a connection of every kind
// the add menu offers and a widget of every kind the add-widget menu offers,
// each renamed in its editor (and a connection's first number field typed
// where it has one), saved with Ctrl+S, quit with Ctrl+Q. The application
// then starts again in a new process over the same folders: the show has no
// unsaved changes, neither at once nor once its handlers run, and every typed
// value is back in its editor. Last the program itself starts on the show and
// quits, leaving it without unsaved changes too.
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/main/MainWindow.h"
#include "views/widgets/common/FileInformation.h"
#include "views/widgets/common/WidgetGeneralSection.h"

#include "platform/SyntheticCamera.h"
#include "support/ChildProcess.h"
#include "support/Sockets.h"
#include "TestPaths.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/settings/WidgetsPageRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::spinUntil;

// Which half of the round trip this process plays; none in the process that
// runs both halves as children.
constexpr const char* stepVariable = "KESTRIN_ROUND_TRIP_STEP";
// The folder both halves share: the record of what was typed, the saved show.
constexpr const char* folderVariable = "KESTRIN_ROUND_TRIP_FOLDER";

fs::path sharedFolder() { return fs::path(std::getenv(folderVariable)); }
fs::path recordFile() { return sharedFolder() / "typed.json"; }

std::string text(const QString& value) { return value.toStdString(); }

// The editor's number fields the operator can type into, in the editor's order.
std::vector<MultiValueTextField*> numberFieldsOf(QWidget& editor) {
    std::vector<MultiValueTextField*> fields;
    for (auto* field : editor.findChildren<MultiValueTextField*>())
        if (field->isVisible() && field->isEnabled() && field->lineEdit()->isEnabled()) fields.push_back(field);
    return fields;
}

// The connection's editor on the settings window's connections page.
QWidget* connectionEditor(test::RunningApplication& app, SettingsHome& settings, const QUuid& id) {
    app.scene.setSettingsSidebarItem(SettingsRootItem::connections);
    app.scene.setSettingsConnectionsItems({SettingsConnectionsItem::connection(id)});
    QWidget* form = nullptr;
    spinUntil([&] {
        auto* detail = qobject_cast<SettingsConnectionsDetail*>(settings.pageViews(SettingsRootItem::connections).detail);
        auto* shown = detail ? detail->editor() : nullptr;
        form = shown && shown->isVisible() && shown->connectionId() == id ? shown->form() : nullptr;
        auto* name = form ? form->findChild<ConnectionNameRow*>() : nullptr;
        return name && name->isVisible();
    }, 3s);
    return form;
}

// The widget's editor once the settings window shows it for this widget alone.
SettingsWidgetsDetailEditor* widgetEditor(SettingsHome& settings, const Widget& widget) {
    SettingsWidgetsDetailEditor* shown = nullptr;
    spinUntil([&] {
        auto* detail = qobject_cast<SettingsWidgetsDetail*>(settings.pageViews(SettingsRootItem::widgets).detail);
        shown = detail ? detail->editor() : nullptr;
        if (shown && (!shown->isVisible() || shown->widgets().size() != 1 || shown->widgets().front().get() != &widget))
            shown = nullptr;
        return shown != nullptr;
    }, 3s);
    return shown;
}

WidgetGeneralSection* generalSectionOf(SettingsWidgetsDetailEditor& editor) {
    for (auto* section : editor.sections())
        if (auto* general = qobject_cast<WidgetGeneralSection*>(section)) return general;
    return nullptr;
}

// Ctrl+Q on the main window: quits at once, without the unsaved-changes
// question; then the program's own quit steps.
void quitWithKeys(test::RunningApplication& app) {
    bool terminated = false;
    AppCoordinator::ApplicationHooks hooks;
    app.commands.installHooks(hooks);
    hooks.terminate = [&] {
        if (app.coordinator.shouldTerminate() == AppCoordinator::TerminationReply::terminateNow) terminated = true;
    };
    app.coordinator.setApplicationHooks(std::move(hooks));
    if (auto* settings = app.window->settingsWindow()) settings->close();
    app.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window.get()));
    QTest::keyClick(app.window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(spinUntil([&] { return terminated || (app.window->alertBox() && app.window->alertBox()->isVisible()); },
                          10s));
    EXPECT_FALSE(app.window->alertBox() && app.window->alertBox()->isVisible())
        << "quitting asked about unsaved changes: "
        << (app.window->alertBox() ? text(app.window->alertBox()->text()) : std::string());
    EXPECT_TRUE(terminated);
    app.coordinator.setApplicationHooks({});
    app.quit();
}

bool showsUnsavedChanges(test::RunningApplication& app) {
    auto* note = app.window->findChild<FileInformation*>();
    EXPECT_NE(note, nullptr);
    return app.coordinator.deviceSettings()->needsSave() || (note && note->showsNote());
}

// The first half: everything added and typed in the windows, saved, quit.
void buildSaveAndQuit() {
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    ASSERT_TRUE(spinUntil([&] { return app.coordinator.status() == AppCoordinator::allModelsRunning; }, 20s));
    nlohmann::ordered_json typed;
    typed["connections"] = nlohmann::ordered_json::array();
    typed["widgets"] = nlohmann::ordered_json::array();

    int added = 0;
    for (const ConnectionKind kind : ConnectionTypeRegistry::registeredKinds()) {
        SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::connections);
        ASSERT_NE(settings, nullptr);
        auto& page = *qobject_cast<SettingsConnections*>(settings->pageViews(SettingsRootItem::connections).content);
        // A kind the menu does not offer is not the operator's to add.
        if (!page.addButton()->addMenu()->action(kind)) continue;
        const auto made = test::addInSettings<Connection, QWidget>(app, kind);
        ASSERT_TRUE(made.connection && made.editor) << "kind " << int(kind);
        Connection& connection = *made.connection;
        QWidget& editor = *made.editor;
        const std::string kindName = text(connection.info().name());
        if (auto* enabled = editor.findChild<ConnectionEnabledSection*>()) test::switchOn(*enabled);

        auto* nameRow = editor.findChild<ConnectionNameRow*>();
        ASSERT_NE(nameRow, nullptr) << kindName;
        const QString name = QStringLiteral("Round trip %1").arg(++added);
        test::typeAndCommit(nameRow->field()->lineEdit(), name);
        EXPECT_EQ(text(connection.info().name()), text(name)) << kindName;
        nlohmann::ordered_json entry{{"id", text(connection.id().toString())}, {"kind", kindName}, {"name", text(name)}};
        // The first number field, with a port number or, where that is out
        // of its range, a small count or the next number after the shown one;
        // what it shows then is what must come back.
        const auto fields = numberFieldsOf(editor);
        if (!fields.empty()) {
            MultiValueTextField& field = *fields.front();
            const QString next = QString::number(field.lineEdit()->text().toLongLong() + 1);
            bool taken = false;
            for (const QString& number : {QString::number(test::freeUdpPort()), QStringLiteral("2"), next}) {
                test::typeAndCommit(field.lineEdit(), number);
                // A refused number gives way to the stored one.
                taken = field.lineEdit()->text().toLongLong() == number.toLongLong();
                if (taken) break;
            }
            EXPECT_TRUE(taken) << kindName << " refused every number";
            entry["number"] = text(field.lineEdit()->text());
        }
        typed["connections"].push_back(entry);
    }
    ASSERT_GT(added, 10);

    SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::widgets);
    ASSERT_NE(settings, nullptr);
    // The composition of the camera's size, which the program makes active.
    ASSERT_TRUE(spinUntil([&] { return app.document().activeComposition() != nullptr; }, 20s));
    Composition* composition = app.document().activeComposition();
    typed["composition"] = text(composition->id().toString());
    auto& page = *qobject_cast<SettingsWidgets*>(settings->pageViews(SettingsRootItem::widgets).content);
    int widgets = 0;
    for (const WidgetKind kind : WidgetKindRegistry::shared().registeredKinds()) {
        QAction* entry = page.addWidgetButton()->entry(kind);
        if (!entry) continue;
        const std::string kindName(widgetClassName(kind));
        EXPECT_TRUE(entry->isEnabled()) << kindName << ": a connection of its family was added";
        if (!entry->isEnabled()) continue;
        const auto before = composition->widgets().size();
        entry->trigger();
        ASSERT_EQ(composition->widgets().size(), before + 1) << kindName;
        const auto widget = composition->widgets().back();
        auto* editor = widgetEditor(*settings, *widget);
        ASSERT_NE(editor, nullptr) << kindName;
        auto* general = generalSectionOf(*editor);
        ASSERT_NE(general, nullptr) << kindName;
        const QString name = QStringLiteral("Round trip widget %1").arg(++widgets);
        test::typeAndCommit(general->nameField()->lineEdit(), name);
        EXPECT_EQ(text(widget->name()), text(name)) << kindName;
        typed["widgets"].push_back({{"id", text(widget->id().toString())}, {"kind", kindName}, {"name", text(name)}});
    }
    ASSERT_GT(widgets, 20);

    // Before the save the sidebar says so, in the words the operator reads.
    auto* note = app.window->findChild<FileInformation*>();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(spinUntil([&] { return note->showsNote(); }, 2s));
    EXPECT_EQ(text(note->note()->text()), "The show set-up has unsaved changes.");

    // Ctrl+S on a show never saved asks where; the panel answers the show folder.
    const fs::path show = sharedFolder() / "home" / "Documents" / "Round trip.kestrin";
    fs::create_directories(show.parent_path());
    app.picker.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(show.string()))}));
    settings->close();
    app.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window.get()));
    QTest::keyClick(app.window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return fs::exists(show) && !showsUnsavedChanges(app); }, 10s))
        << "the save did not clear the unsaved changes";
    // The handlers run with the typed values; running them is no edit either.
    test::spinFor(3s);
    EXPECT_FALSE(showsUnsavedChanges(app)) << "running the saved show changed it";
    typed["document"] = app.document().encode();
    std::ofstream(recordFile()) << typed.dump(2);
    quitWithKeys(app);
}

// Where the stored forms differ, as paths to the first few differing
// values, for a readable failure.
void differences(const nlohmann::ordered_json& saved, const nlohmann::ordered_json& read, const std::string& path,
                 std::string& found, int& left) {
    if (left <= 0 || saved == read) return;
    if (saved.is_object() && read.is_object()) {
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            if (read.contains(it.key())) differences(it.value(), read[it.key()], path + "." + it.key(), found, left);
            else if (left-- > 0) found += " " + path + "." + it.key() + " missing;";
        }
        for (auto it = read.begin(); it != read.end(); ++it)
            if (!saved.contains(it.key()) && left-- > 0) found += " " + path + "." + it.key() + " added;";
        return;
    }
    if (saved.is_array() && read.is_array() && saved.size() == read.size()) {
        for (std::size_t i = 0; i < saved.size(); ++i)
            differences(saved[i], read[i], path + "[" + std::to_string(i) + "]", found, left);
        return;
    }
    --left;
    found += " " + path + ": saved " + saved.dump().substr(0, 200) + ", read " + read.dump().substr(0, 200) + ";";
}

std::string differences(const nlohmann::ordered_json& saved, const nlohmann::ordered_json& read) {
    std::string found;
    int left = 10;
    differences(saved, read, "show", found, left);
    return found;
}

// The second half, in a new process: the show comes back saved and whole.
void relaunchAndCheck() {
    std::ifstream in(recordFile());
    ASSERT_TRUE(in.good()) << "the first half left no record";
    const auto typed = nlohmann::ordered_json::parse(in);
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    ASSERT_TRUE(spinUntil([&] { return app.coordinator.status() == AppCoordinator::allModelsRunning; }, 20s));
    EXPECT_FALSE(showsUnsavedChanges(app)) << "reading the saved show changed it";
    // Every handler starts and reads its connection; the note stays away.
    test::spinFor(3s);
    EXPECT_FALSE(showsUnsavedChanges(app)) << "running the show read again changed it";
    const auto read = app.document().encode();
    EXPECT_TRUE(read == typed["document"]) << "the show read again is not the show saved:"
                                            << differences(typed["document"], read);

    SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::connections);
    ASSERT_NE(settings, nullptr);
    for (const auto& entry : typed["connections"]) {
        const auto kind = entry["kind"].get<std::string>();
        const QUuid id(QString::fromStdString(entry["id"].get<std::string>()));
        QWidget* editor = connectionEditor(app, *settings, id);
        ASSERT_NE(editor, nullptr) << kind;
        EXPECT_EQ(text(editor->findChild<ConnectionNameRow*>()->field()->lineEdit()->text()),
                  entry["name"].get<std::string>())
            << kind;
        if (entry.contains("number")) {
            const auto fields = numberFieldsOf(*editor);
            ASSERT_FALSE(fields.empty()) << kind;
            EXPECT_EQ(text(fields.front()->lineEdit()->text()), entry["number"].get<std::string>()) << kind;
        }
    }
    test::WidgetsPage page(*settings);
    ASSERT_TRUE(page.ready());
    // The camera's size picks the same composition again.
    ASSERT_TRUE(spinUntil([&] { return app.document().activeComposition() != nullptr; }, 20s));
    Composition* composition = app.document().activeComposition();
    EXPECT_EQ(text(composition->id().toString()), typed["composition"].get<std::string>());
    for (const auto& entry : typed["widgets"]) {
        const auto kind = entry["kind"].get<std::string>();
        const QUuid id(QString::fromStdString(entry["id"].get<std::string>()));
        // Clicked in the list, as the operator finds it; the kind's own
        // editor may be none, the common sections are checked below.
        page.select<QWidget>(id);
        std::shared_ptr<Widget> widget;
        for (const auto& candidate : composition->widgets())
            if (candidate->id() == id) widget = candidate;
        ASSERT_TRUE(widget) << kind;
        auto* shown = widgetEditor(*settings, *widget);
        ASSERT_NE(shown, nullptr) << kind;
        auto* general = generalSectionOf(*shown);
        ASSERT_NE(general, nullptr) << kind;
        EXPECT_EQ(text(general->nameField()->lineEdit()->text()), entry["name"].get<std::string>()) << kind;
    }
    EXPECT_FALSE(showsUnsavedChanges(app)) << "showing the editors changed the show";
    quitWithKeys(app);
}

// The folders and the camera every run of the round trip shares.
std::vector<std::string> sharedEnvironment(const test::VirtualDisplay* display, const fs::path& folder) {
    const fs::path home = folder / "home";
    std::vector<std::string> environment{"env",
                                         std::string(folderVariable) + "=" + folder.string(),
                                         "KESTRIN_SUPPORT_DIRECTORY=" + (folder / "support").string(),
                                         "HOME=" + home.string(),
                                         "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                         "XDG_DATA_HOME=" + (home / ".local" / "share").string(),
                                         "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                         // The camera a newcomer has; its size picks the composition.
                                         std::string(SyntheticCamera::environmentVariable) +
                                             "=testsrc2=size=1280x720:rate=30"};
    if (display) environment.push_back("DISPLAY=" + display->name());
    return environment;
}

// Runs this test again as a child playing the step, under the display when
// there is one; true when the child passed.
bool ranStep(const std::string& step, const test::VirtualDisplay* display, const fs::path& folder) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    auto args = sharedEnvironment(display, folder);
    args.push_back(std::string(stepVariable) + "=" + step);
    args.push_back(QCoreApplication::applicationFilePath().toStdString());
    args.push_back("--gtest_filter=" + name);
    if (display) {
        args.push_back("-platform");
        args.push_back("xcb");
    }
    const auto result = test::runProgram(args, 140s);
    EXPECT_EQ(result.exitCode, 0) << step << ":\n" << result.output;
    // A filter that ran nothing passes too: the run must have been this test.
    EXPECT_NE(result.output.find("[       OK ] " + name), std::string::npos) << step << ":\n" << result.output;
    return result.exitCode == 0;
}

// Everything the program logged so far.
std::string loggedText(const fs::path& folder) {
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "support" / "Support" / "Logs", error))
        text += test::readText(entry.path());
    return text;
}

// The program itself started on the saved show, left running while its
// handlers start, then ended as a termination signal ends it: the unsaved
// flag it keeps for the next start is still clear.
void ranProgram(const test::VirtualDisplay* display, const fs::path& folder) {
    auto args = sharedEnvironment(display, folder);
    args.push_back(display ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen");
    args.push_back(KESTRIN_EXECUTABLE);
    test::Child program(args);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(spinUntil([&] { return loggedText(folder).find("[Lifecycle] Resuming from background") != std::string::npos; },
                          60s))
        << loggedText(folder);
    test::spinFor(3s);
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    // Looked at without reaping it, so that a program still running is left
    // to the child's own end.
    const bool ended = spinUntil([&] {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(program.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == program.pid();
    }, 30s);
    ASSERT_TRUE(ended) << "the program did not end on the termination signal";
    EXPECT_EQ(program.wait(), 0);
    const auto device = nlohmann::ordered_json::parse(test::readText(folder / "support" / "Device" / "DeviceSettings.dat"),
                                                      nullptr, false);
    ASSERT_TRUE(device.is_object() && device.contains("needsSave")) << "no device settings were written";
    EXPECT_EQ(device["needsSave"], false) << "the program marked the show read again changed";
}

TEST(NewcomerRoundTripTest, EveryFamilyAddedInTheWindowsSavedAndRelaunchedHasNoUnsavedChanges) {
    const char* step = std::getenv(stepVariable);
    if (step && std::string(step) == "build") return buildSaveAndQuit();
    if (step && std::string(step) == "relaunch") return relaunchAndCheck();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path shared = folder.path().toStdString();
    fs::create_directories(shared / "home" / "Desktop");
    fs::create_directories(shared / "support");
    std::unique_ptr<test::VirtualDisplay> display;
    if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        display = std::make_unique<test::VirtualDisplay>();
        ASSERT_TRUE(display->ready()) << "Xvfb did not start";
    }
    ASSERT_TRUE(ranStep("build", display.get(), shared));
    ASSERT_TRUE(ranStep("relaunch", display.get(), shared));
    ranProgram(display.get(), shared);
}

} // namespace
} // namespace kestrin
