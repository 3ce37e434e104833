#include "app/ui/NavigationState.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/StoredFile.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace kestrin {
namespace {

int linesContaining(const std::string& text) {
    const auto lines = test::appLines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

const std::string restoreFailed = "Restoring navigation state failed because ";
const std::string saveFailed = "Saving navigation state failed because ";

class NavigationStateFile : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        std::filesystem::create_directories(folder() / "Device");
    }
    std::filesystem::path file() const { return folder() / "Device" / "DeviceNavigation.dat"; }
    void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
    static bool holdsDefaults(const SceneViewModel& model) {
        return !model.isMainViewInspectorPresented() && !model.isMainViewSidebarAudioSectionExpanded() &&
               model.isMainViewSidebarConnectionsSectionExpanded() &&
               model.isMainViewSidebarActionsConnectionsSectionExpanded();
    }
};

TEST_F(NavigationStateFile, SavedFlagsComeBackInTheNextLaunch) {
    {
        SceneViewModel model(file(), nullptr);
        model.setIsMainViewSidebarAudioSectionExpanded(true);
        model.setIsMainViewSidebarConnectionsSectionExpanded(false);
        model.setIsMainViewInspectorPresented(true);
        model.setIsMainViewInspectorPresented(false);
        // Something that is not persisted.
        model.setMainViewInspectorPage(MainInspectorPage::events);
        model.saveNavigationState();
    }
    const std::string saved = test::readText(file());
    EXPECT_EQ(saved, "{\"isMainViewInspectorPresented\":false,\"isMainViewSidebarAudioSectionExpanded\":true,"
                     "\"isMainViewSidebarConnectionsSectionExpanded\":false,"
                     "\"isMainViewSidebarActionsConnectionsSectionExpanded\":true}");
    EXPECT_LT(saved.size(), 200u);

    SceneViewModel next(file(), nullptr);
    int changes = 0;
    QObject::connect(&next, &SceneViewModel::isMainViewSidebarAudioSectionExpandedChanged, [&] { ++changes; });
    QObject::connect(&next, &SceneViewModel::isMainViewInspectorPresentedChanged, [&] { ++changes; });
    next.restoreNavigationState();
    EXPECT_FALSE(next.isMainViewInspectorPresented());
    EXPECT_TRUE(next.isMainViewSidebarAudioSectionExpanded());
    EXPECT_FALSE(next.isMainViewSidebarConnectionsSectionExpanded());
    EXPECT_TRUE(next.isMainViewSidebarActionsConnectionsSectionExpanded());
    EXPECT_EQ(next.mainViewInspectorPage(), MainInspectorPage::adjustments);
    EXPECT_EQ(changes, 1) << "only the value that changed notifies";

    // Saving twice in a row writes the same content each time.
    next.saveNavigationState();
    next.saveNavigationState();
    EXPECT_EQ(test::readText(file()), saved);
}

TEST_F(NavigationStateFile, NoFileKeepsTheDefaultsQuietly) {
    const int before = linesContaining(restoreFailed);
    SceneViewModel model(file(), nullptr);
    model.restoreNavigationState();
    EXPECT_TRUE(holdsDefaults(model));
    EXPECT_EQ(linesContaining(restoreFailed), before);
    // A folder where the file belongs cannot be read either: still quiet.
    std::filesystem::create_directories(file());
    SceneViewModel again(file(), nullptr);
    again.restoreNavigationState();
    EXPECT_TRUE(holdsDefaults(again));
    EXPECT_EQ(linesContaining(restoreFailed), before);
}

TEST_F(NavigationStateFile, DamagedFilesAreIgnoredWithOneLogLine) {
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases{
        {"missing member",
         R"({"isMainViewInspectorPresented":true,"isMainViewSidebarAudioSectionExpanded":true,)"
         R"("isMainViewSidebarConnectionsSectionExpanded":false})"},
        {"number for a flag",
         R"({"isMainViewInspectorPresented":1,"isMainViewSidebarAudioSectionExpanded":true,)"
         R"("isMainViewSidebarConnectionsSectionExpanded":false,"isMainViewSidebarActionsConnectionsSectionExpanded":false})"},
        {"text for a flag",
         R"({"isMainViewInspectorPresented":"true","isMainViewSidebarAudioSectionExpanded":true,)"
         R"("isMainViewSidebarConnectionsSectionExpanded":false,"isMainViewSidebarActionsConnectionsSectionExpanded":false})"},
        {"null for a flag",
         R"({"isMainViewInspectorPresented":null,"isMainViewSidebarAudioSectionExpanded":true,)"
         R"("isMainViewSidebarConnectionsSectionExpanded":false,"isMainViewSidebarActionsConnectionsSectionExpanded":false})"},
        {"not JSON", "isMainViewInspectorPresented=true"},
        {"cut short", R"({"isMainViewInspectorPresented":true,"isMainViewSidebarAudio)"},
        {"an array", "[true,true,false,false]"},
        {"empty", ""},
        {"deeply nested", std::string(100000, '[')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.content);
        const int before = linesContaining(restoreFailed);
        SceneViewModel model(file(), nullptr);
        model.restoreNavigationState();
        EXPECT_TRUE(holdsDefaults(model));
        EXPECT_EQ(linesContaining(restoreFailed), before + 1);
    }
}

TEST_F(NavigationStateFile, UnknownMembersAndAnyOrderAreAccepted) {
    write(R"({"extra":{"deep":[1,2]},"isMainViewSidebarActionsConnectionsSectionExpanded":false,)"
          R"("isMainViewSidebarConnectionsSectionExpanded":false,"isMainViewSidebarAudioSectionExpanded":true,)"
          R"("isMainViewInspectorPresented":true})");
    SceneViewModel model(file(), nullptr);
    model.restoreNavigationState();
    EXPECT_TRUE(model.isMainViewInspectorPresented());
    EXPECT_TRUE(model.isMainViewSidebarAudioSectionExpanded());
    EXPECT_FALSE(model.isMainViewSidebarConnectionsSectionExpanded());
    EXPECT_FALSE(model.isMainViewSidebarActionsConnectionsSectionExpanded());
}

TEST_F(NavigationStateFile, SavingIntoAMissingFolderLogsAndCreatesNothing) {
    const auto missing = folder() / "Gone" / "DeviceNavigation.dat";
    const int before = linesContaining(saveFailed);
    SceneViewModel model(missing, nullptr);
    model.saveNavigationState();
    EXPECT_EQ(linesContaining(saveFailed), before + 1);
    EXPECT_FALSE(std::filesystem::exists(folder() / "Gone"));
}

} // namespace
} // namespace kestrin
