/*
 * Checks the texts logged for a settings file that failed to open and for a loaded show. The
 * launch test logs one record, finds it again in the app log and compares the lines after it by
 * their offset from the launch line, then looks for the same launch text in the device log.
 */
#include "models/settings/SettingsLog.h"

#include "foundation/LogDestination.h"
#include "models/network/ConnectionKind.h"
#include "support/LogLines.h"

#include <QRegularExpression>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(SettingsLogTest, WritesTheFixedTexts) {
    test::expectLoggedMessages({
        {"open without file name", [] { Log::settingsFileOpenFailed(std::nullopt, "gone"); }, "Error",
         "[File] [Open] failed opening because gone"},
    });
}

TEST(SettingsLogTest, LaunchRecordWritesBothLogsAndOneLinePerConnectionKind) {
    // Two, one and none: the repeated kind makes all three counts occur below.
    const std::vector<ConnectionKind> kinds = {ConnectionKind::eos, ConnectionKind::qLab, ConnectionKind::eos};
    Log::settingsLoaded("Gala\nNight", kinds);
    const auto lines = test::appLines();
    const std::string launch = Log::launchMessage();

    // The size serves as the not-found mark. The search runs backwards because the log may hold
    // earlier launch records.
    std::size_t start = lines.size();
    for (std::size_t i = lines.size(); i-- > 0;) {
        // The 11 is the length of "> [System] ", so the launch text must end the line.
        if (lines[i].find("> [System] " + launch) != std::string::npos &&
            lines[i].size() == lines[i].find("> [System] ") + 11 + launch.size()) {
            start = i;
            break;
        }
    }
    // The record takes 24 lines: four fixed ones, then one for each of the 20 kinds.
    ASSERT_LT(start + 24, lines.size() + 1) << "launch record not found";
    auto message = [&](std::size_t i) { return lines[start + i].substr(lines[start + i].find("> ") + 2); };
    EXPECT_TRUE(QRegularExpression(
                    R"(^\[System\] Device OS: .+, CPU Count: \d+, Memory: (\d+(\.\d+)? GB|unknown), System Uptime: .+$)")
                    .match(QString::fromStdString(message(1)))
                    .hasMatch())
        << message(1);
    EXPECT_EQ(message(2).rfind("[System] Launch Path: /", 0), 0u) << message(2);
    // The line break in the name is written as a backslash and n, which keeps the record on one
    // line.
    EXPECT_EQ(message(3), "[System] Loaded settings named: Gala\\nNight");
    const auto& all = allConnectionKinds();
    ASSERT_EQ(all.size(), 20u);
    for (std::size_t k = 0; k < all.size(); ++k) {
        const int count = all[k] == ConnectionKind::eos ? 2 : all[k] == ConnectionKind::qLab ? 1 : 0;
        EXPECT_EQ(message(4 + k), fmt::format("[System] Loaded {} {} connections", count,
                                              title(all[k]).resolved().toStdString()));
    }

    const auto device = test::linesOf(Log::deviceLogger().openFileHandlePath());
    ASSERT_FALSE(device.empty());
    const std::string tail = "> [System] " + launch;
    bool found = false;
    for (const auto& line : device) found = found || (line.size() >= tail.size() && line.ends_with(tail));
    EXPECT_TRUE(found);
}

} // namespace
} // namespace kestrin
