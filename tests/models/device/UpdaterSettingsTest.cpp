#include "models/device/DeviceSettings.h"
#include "models/device/UpdaterSettings.h"

#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using Method = UpdaterSettings::Method;
using Interval = UpdaterSettings::Interval;
using Channel = UpdaterSettings::Channel;

TEST(UpdaterSettings, ReadsTheThreeStoredIntegers) {
    const auto settings = UpdaterSettings::decode(stored::Json::parse(R"({"method": 2, "interval": 1, "channel": 3})"));
    EXPECT_EQ(settings->method(), Method::downloadInstall);
    EXPECT_EQ(settings->interval(), Interval::daily);
    EXPECT_EQ(settings->channel(), Channel::featureBeta);
    EXPECT_EQ(settings->encode().dump(), R"({"method":2,"interval":1,"channel":3})");
}

// One unreadable update choice (a newer build's, say) costs the update
// choices only: the rest of this computer's settings is kept.
TEST(UpdaterSettings, AnUnreadableObjectStartsAfreshAndKeepsTheDeviceSettings) {
    DeviceSettings source;
    source.setPortableSettingsName(QStringLiteral("Kept Show"));
    const char* objects[] = {
        R"({"method": 1, "interval": 0, "channel": 1})", R"({"method": 3, "interval": 2, "channel": 1})",
        R"({"method": 1, "interval": 2})",               R"({"method": true, "interval": 2, "channel": 1})",
        R"([1, 2, 3])",                                  R"({"method": 1, "interval": 2, "channel": 4})",
    };
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        auto json = source.encode();
        json["updater"] = stored::Json::parse(object);
        std::unique_ptr<DeviceSettings> read;
        ASSERT_NO_THROW(read = DeviceSettings::decode(json));
        EXPECT_EQ(read->portableSettingsName(), "Kept Show");
        EXPECT_EQ(read->updater().method(), Method::check);
        EXPECT_EQ(read->updater().interval(), Interval::weekly);
        EXPECT_EQ(read->updater().channel(), Channel::release);
        EXPECT_EQ(read->updater().deviceSettings(), read.get());
    }
    const auto lines = test::appLines();
    const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[Updater] The stored update settings are unreadable and start afresh: ") != std::string::npos;
    });
    EXPECT_GE(logged, static_cast<long>(std::size(objects)));
}

TEST(UpdaterSettings, OnlyAChangedValueIsLoggedAndApplied) {
    DeviceSettings settings;
    int applied = 0;
    QObject::connect(&settings, &DeviceSettings::updaterSettingsApplied, &settings, [&applied] { ++applied; });
    auto& u = settings.updater();
    u.setInterval(Interval::weekly);
    u.setMethod(Method::check);
    u.setChannel(Channel::release);
    EXPECT_EQ(applied, 0);
    u.setInterval(Interval::monthly);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), "[Updater] Switch automatic update interval to: Monthly"));
    u.setChannel(Channel::patchBeta);
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), "[Updater] Switch automatic update channel to: Patch beta"));
}

TEST(UpdaterSettings, FollowsTheServicesAutomaticDownloadSwitch) {
    struct Case {
        Method before;
        bool downloads;
        Method after;
    };
    const Case cases[] = {
        {Method::manual, true, Method::downloadInstall}, {Method::manual, false, Method::manual},
        {Method::check, true, Method::downloadInstall},  {Method::check, false, Method::check},
        {Method::downloadInstall, false, Method::check}, {Method::downloadInstall, true, Method::downloadInstall},
    };
    for (const auto& c : cases) {
        UpdaterSettings settings;
        settings.setMethod(c.before);
        settings.followAutomaticDownloads(c.downloads);
        EXPECT_EQ(settings.method(), c.after) << int(c.before) << " " << c.downloads;
    }
}

} // namespace
} // namespace kestrin
