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

// An unreadable update choice (a newer build's, say) is an unreadable value
// like any other: the whole file cannot be read, so loading sets it aside.
TEST(UpdaterSettings, AnUnreadableObjectFailsTheWholeRead) {
    DeviceSettings source;
    const char* objects[] = {
        R"({"method": 1, "interval": 0, "channel": 1})", R"({"method": 3, "interval": 2, "channel": 1})",
        R"({"method": 1, "interval": 2})",               R"({"method": true, "interval": 2, "channel": 1})",
        R"([1, 2, 3])",                                  R"({"method": 1, "interval": 2, "channel": 4})",
    };
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        auto json = source.encode();
        json["updater"] = stored::Json::parse(object);
        EXPECT_THROW(DeviceSettings::decode(json), StoredValueError);
    }
    auto json = source.encode();
    json["updater"] = stored::Json::parse(R"({"method": 2, "interval": 3, "channel": 3})");
    const auto read = DeviceSettings::decode(json);
    EXPECT_EQ(read->updater().method(), Method::downloadInstall);
    EXPECT_EQ(read->updater().interval(), Interval::monthly);
    EXPECT_EQ(read->updater().channel(), Channel::featureBeta);
    EXPECT_EQ(read->updater().deviceSettings(), read.get());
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
