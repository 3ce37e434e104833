/*
 * Checks how the device name is stored, shown and handed on to the portable settings document. The
 * first test uses a model on its own, the second attaches one with setPortableSettings, and the
 * last uses the model the document owns. A new name reaches the document only after a delay, so
 * the tests wait for it instead of reading it at once.
 */
#include "models/settings/DeviceInfo.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(DeviceInfoTest, EmptyNameIsStoredEmptyButShownAsTheAppTitle) {
    DeviceInfoModel fresh;
    EXPECT_EQ(fresh.name(), "Kestrin");
    fresh.setName("");
    EXPECT_EQ(fresh.encode().dump(), R"({"name":""})");
    EXPECT_EQ(fresh.displayName(), "Kestrin");

    const auto decoded = DeviceInfoModel::decode(stored::Json::parse(R"({"name":"FOH Left","other":1})"));
    EXPECT_EQ(decoded->displayName(), "FOH Left");
    // A missing, numeric or null name and a bare string must each throw, while the unknown member
    // above is tolerated.
    for (const char* bad : {R"({})", R"({"name":3})", R"({"name":null})", R"("FOH")"}) {
        EXPECT_THROW(DeviceInfoModel::decode(stored::Json::parse(bad)), StoredValueError) << bad;
    }
}

TEST(DeviceInfoTest, TypingHandsOneChangeWithTheFinalNameToTheDocument) {
    PortableSettings document;
    int saves = 0;
    document.setSaveHandler([&] { ++saves; });
    DeviceInfoModel info;
    info.setPortableSettings(&document);
    int notified = 0;
    QObject::connect(&info, &DeviceInfoModel::nameChanged, [&] { ++notified; });

    const auto started = std::chrono::steady_clock::now();
    for (const char* typed : {"S", "St", "Sta", "Stag", "Stage"}) {
        info.setName(typed);
        test::spinFor(std::chrono::milliseconds(50));
    }
    info.setName("Stage"); // the same text again: nobody hears of it
    EXPECT_EQ(notified, 5);
    EXPECT_NE(document.deviceInfo().name, "Stage");
    ASSERT_TRUE(test::spinUntil([&] { return document.deviceInfo().name == "Stage"; }));
    // The last real change comes after four waits of 50 ms, so 200 ms in; the document may take it
    // 300 ms later at the earliest.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200 + 300));
    ASSERT_TRUE(test::spinUntil([&] { return saves == 1; }));
    // Waiting on gives a second save time to show itself, had the earlier keystrokes each caused
    // one.
    test::spinFor(std::chrono::milliseconds(700));
    EXPECT_EQ(saves, 1);
}

TEST(DeviceInfoTest, TheDocumentOwnsItsDeviceInfoNamedWithTheAppTitle) {
    PortableSettings document;
    EXPECT_EQ(document.deviceInfo().name, "Kestrin");
    EXPECT_EQ(document.deviceInfoModel().portableSettings(), &document);
    document.deviceInfoModel().setName("FOH Recorder");
    ASSERT_TRUE(test::spinUntil([&] { return document.deviceInfo().name == "FOH Recorder"; }));
}

} // namespace
} // namespace kestrin
