#include "models/device/FilePicker.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {
namespace {

using PanelCall = std::function<void(FilePicker&, Panels::Completion)>;

struct PanelCase {
    const char* name;
    PanelCall call;
    const char* error;
};

std::vector<PanelCase> panelCases() {
    return {
        {"recordDirectory", Panels::recordDirectory, Panels::directoryError},
        {"logsDirectory", Panels::logsDirectory, Panels::directoryError},
        {"imageFile", Panels::imageFile, Panels::fileError},
        {"settingsOpenFile", Panels::settingsOpenFile, Panels::directoryError},
        {"settingsSaveFile",
         [](FilePicker& picker, Panels::Completion done) {
             Panels::settingsSaveFile(picker, "PortableSettings.kestrin", std::move(done));
         },
         Panels::destinationError},
    };
}

// Calls the panel and collects every resumption.
std::vector<PanelResult> run(const PanelCall& call, ScriptedFilePicker& picker) {
    std::vector<PanelResult> results;
    call(picker, [&results](PanelResult result) { results.push_back(std::move(result)); });
    return results;
}

TEST(PanelsTest, EachPanelResumesOnceWithTheFirstURLOrItsOwnError) {
    const QUrl first = QUrl::fromLocalFile("/srv/show/a");
    const QUrl second = QUrl::fromLocalFile("/srv/show/b");
    for (const auto& c : panelCases()) {
        SCOPED_TRACE(c.name);
        const PanelError error{QString(), 0, QString::fromLatin1(c.error)};
        const bool save = std::string(c.name) == "settingsSaveFile";
        struct Answer {
            const char* name;
            PanelResponse response;
            std::optional<QUrl> chosen;
        };
        const Answer answers[] = {
            {"confirmed", ScriptedFilePicker::confirm({first}), first},
            {"confirmed without selection", ScriptedFilePicker::confirm({}), std::nullopt},
            {"cancelled with a selection", PanelResponse{false, {first}}, std::nullopt},
            {"cancelled", ScriptedFilePicker::cancel(), std::nullopt},
            // An open panel takes the first of the list; a save panel needs exactly one.
            {"two URLs", ScriptedFilePicker::confirm({first, second}), save ? std::nullopt : std::optional(first)},
        };
        for (const auto& answer : answers) {
            SCOPED_TRACE(answer.name);
            ScriptedFilePicker picker;
            picker.responses.push_back(answer.response);
            const auto results = run(c.call, picker);
            ASSERT_EQ(results.size(), 1u);
            if (answer.chosen) {
                EXPECT_EQ(Panels::chosenURL(results[0]), answer.chosen);
            } else {
                ASSERT_TRUE(std::holds_alternative<PanelError>(results[0]));
                EXPECT_EQ(std::get<PanelError>(results[0]), error);
            }
        }
        // A picker that lets go of the request (window gone) still resumes the caller, once.
        ScriptedFilePicker dropping;
        dropping.holding = true;
        std::vector<PanelResult> results;
        c.call(dropping, [&results](PanelResult result) { results.push_back(std::move(result)); });
        EXPECT_TRUE(results.empty());
        dropping.dropPending();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(std::get<PanelError>(results[0]), error);
    }
}

TEST(PanelsTest, RequestsChooseTheRightKindOfItemOneAtATime) {
    const auto record = Panels::recordDirectoryRequest();
    EXPECT_EQ(record.mode, PanelRequest::Mode::openFolder);
    EXPECT_TRUE(record.prompt.isEmpty());
    EXPECT_EQ(Panels::logsDirectoryRequest().prompt, "Export");
    const auto settings = Panels::settingsOpenFileRequest();
    EXPECT_EQ(settings.mode, PanelRequest::Mode::openFile);
    EXPECT_EQ(settings.mimeTypeFilters, QStringList{"application/x-kestrin"});
    const auto image = Panels::imageFileRequest();
    EXPECT_EQ(image.mode, PanelRequest::Mode::openFile);
    EXPECT_TRUE(image.mimeTypeFilters.contains("image/png"));
    for (const QString& type : image.mimeTypeFilters) {
        EXPECT_TRUE(type.startsWith("image/")) << type.toStdString();
    }
    for (const auto& request : {record, settings, image, Panels::settingsSaveFileRequest("x.kestrin")}) {
        EXPECT_FALSE(request.allowsMultipleSelection);
    }
}

} // namespace
} // namespace kestrin
