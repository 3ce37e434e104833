// The sidebar's capture summary: which source each row names, with which
// icon, and what a double click does.
#include "views/main/CaptureActiveDeviceSummary.h"

#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace kestrin {
namespace {

using Row = CaptureActiveDeviceSummary::Row;

DiscoveredVideoDevice video(CaptureFramework framework, const char* id, const char* name) {
    DiscoveredVideoDevice d;
    d.device.framework = framework;
    d.device.uniqueId = QString::fromUtf8(id);
    d.name = QString::fromUtf8(name);
    return d;
}

DiscoveredAudioDevice audio(CaptureFramework framework, const char* id, const char* name) {
    DiscoveredAudioDevice d;
    d.device.framework = framework;
    d.device.uniqueId = QString::fromUtf8(id);
    d.name = QString::fromUtf8(name);
    return d;
}

TEST(CaptureActiveDeviceSummaryTest, RowsNameTheSelectedSourcesWithTheirFrameworksIcon) {
    DeviceSettings settings;
    int opened = 0;
    CaptureActiveDeviceSummary summary(&settings, [&] { ++opened; });
    summary.setVideoCaptureDevicesList({video(CaptureFramework::avFoundation, "cam-1", "Desk camera"),
                                        video(CaptureFramework::blackmagic, "dl-1", "DeckLink Mini"),
                                        video(CaptureFramework::ndi, "ndi-1", "<b>FOH</b> (Stage)")});
    summary.setAudioCaptureDevicesList({audio(CaptureFramework::avFoundation, "mic-1", "Desk mic"),
                                        audio(CaptureFramework::blackmagic, "dl-1", "DeckLink Mini audio"),
                                        audio(CaptureFramework::ndi, "ndi-1", "FOH audio")});
    const QString missing = localized("MAIN_VIEW_SIDEBAR_CAPTURE_DEVICE_SUMMARY_DEVICE_MISSING_LABEL");

    struct Case {
        const char* name;
        CaptureFramework framework;
        const char* videoId;
        const char* audioId;
        QString videoText;
        QString audioText;
        const char* videoSymbol;
        const char* audioSymbol;
    };
    const Case cases[] = {
        {"nothing selected", CaptureFramework::avFoundation, "", "", missing, missing, "camera.fill", "mic.fill"},
        {"cameras", CaptureFramework::avFoundation, "cam-1", "mic-1", "Desk camera", "Desk mic", "camera.fill",
         "mic.fill"},
        {"DeckLink", CaptureFramework::blackmagic, "dl-1", "dl-1", "DeckLink Mini", "DeckLink Mini audio",
         "cable.connector", "cable.connector"},
        {"NDI", CaptureFramework::ndi, "ndi-1", "ndi-1", "<b>FOH</b> (Stage)", "FOH audio", "ndiSymbol", "ndiSymbol"},
        {"unplugged", CaptureFramework::avFoundation, "cam-gone", "mic-gone", missing, missing, "camera.fill",
         "mic.fill"},
        {"same id, other framework", CaptureFramework::avFoundation, "dl-1", "ndi-1", missing, missing, "camera.fill",
         "mic.fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setVideoCaptureDevice({c.framework, QString::fromUtf8(c.videoId), false, {}});
        settings.setAudioCaptureDevice({c.framework, QString::fromUtf8(c.audioId), false, {}});
        EXPECT_EQ(summary.text(Row::video), c.videoText);
        EXPECT_EQ(summary.text(Row::audio), c.audioText);
        EXPECT_EQ(summary.symbolName(Row::video), QString::fromUtf8(c.videoSymbol));
        EXPECT_EQ(summary.symbolName(Row::audio), QString::fromUtf8(c.audioSymbol));
    }
    // A name from a peer is never read as markup.
    EXPECT_EQ(summary.label(Row::video)->textFormat(), Qt::PlainText);
    EXPECT_EQ(opened, 0);
}

TEST(CaptureActiveDeviceSummaryTest, ADoubleClickOpensTheCaptureSettingsAndASingleClickDoesNothing) {
    DeviceSettings settings;
    int opened = 0;
    CaptureActiveDeviceSummary summary(&settings, [&] { ++opened; });
    summary.resize(220, 60);
    summary.show();
    QTest::mouseClick(&summary, Qt::LeftButton, {}, summary.label(Row::audio)->geometry().center());
    EXPECT_EQ(opened, 0);
    QTest::mouseDClick(&summary, Qt::LeftButton, {}, summary.label(Row::video)->geometry().center());
    EXPECT_EQ(opened, 1);
    QTest::mouseDClick(&summary, Qt::LeftButton, {}, summary.label(Row::audio)->geometry().center());
    EXPECT_EQ(opened, 2);
    summary.grab().save(QStringLiteral("/tmp/kestrin-capture-summary.png"));
}

} // namespace
} // namespace kestrin
