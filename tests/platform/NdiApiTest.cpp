/*
 * Loads the NDI runtime named by an environment variable, first with libraries that cannot serve
 * and then with a fake one built for the tests. The second test walks the whole chain, from finder
 * to source, receiver, frame sync and frames, and reads known values back through the record
 * layouts. The variable belongs to the whole process, so each test removes it after its loads.
 */
#include "platform/NdiApi.h"

#include "support/LogLines.h"
#include "TestPaths.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kestrin::ndi {
namespace {

TEST(NdiApi, WithoutAUsableRuntimeThereIsNoLibraryAndOneLogLine) {
    qunsetenv("KESTRIN_NDI_RUNTIME"); // the default name, which is not installed here
    EXPECT_FALSE(NdiApi::loadRuntime());
    qputenv("KESTRIN_NDI_RUNTIME", QByteArray("/nonexistent/libndi-runtime.so"));
    EXPECT_FALSE(NdiApi::loadRuntime());
    // A library that opens but has none of the calls.
    qputenv("KESTRIN_NDI_RUNTIME", QByteArray("libm.so.6"));
    EXPECT_FALSE(NdiApi::loadRuntime());
    qunsetenv("KESTRIN_NDI_RUNTIME");

    const auto lines = test::appLines();
    const auto count = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.find("No NDI runtime") != std::string::npos; });
    // Three loads failed, yet one line is logged. It is the first failure's, as the check below
    // finds the default name in it.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(std::string("No NDI runtime (") + NdiApi::defaultRuntimeName() + ")") != std::string::npos;
    }));
}

TEST(NdiApi, ARuntimeIsCalledWithTheLayersRecords) {
    qputenv("KESTRIN_NDI_RUNTIME", QByteArray(KESTRIN_FAKE_NDI_RUNTIME));
    const auto api = NdiApi::loadRuntime();
    // Removed before the assertions, so that a failed one cannot leave the variable set for later
    // tests.
    qunsetenv("KESTRIN_NDI_RUNTIME");
    ASSERT_TRUE(api);
    ASSERT_TRUE(api->initialize());

    Finder* finder = api->findCreate(FindSettings{});
    ASSERT_TRUE(finder);
    std::uint32_t count = 0;
    const SourceRecord* records = api->findCurrentSources(finder, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(records[0].ndiName, "Runtime sender (1)");
    EXPECT_STREQ(records[0].urlAddress, "192.0.2.5:5961");

    ReceiverSettings settings;
    settings.source = records[0];
    settings.receiverName = "Kestrin NDI Video Receiver";
    Receiver* receiver = api->receiverCreate(settings);
    ASSERT_TRUE(receiver);
    FrameSync* frameSync = api->frameSyncCreate(receiver);
    ASSERT_TRUE(frameSync);

    VideoFrame video{};
    api->captureVideo(frameSync, &video, FrameFormatType::interleaved);
    EXPECT_EQ(video.xResolution, 2);
    EXPECT_EQ(video.fourCC, fourCC("BGRA"));
    EXPECT_EQ(video.frameRateN, 25);
    // Two pixels of four bytes make a row of 8 bytes, so byte 7 below is the last one of the first
    // row.
    EXPECT_EQ(video.lineStrideInBytes, 8);
    ASSERT_TRUE(video.data);
    EXPECT_EQ(video.data[7], 0x5a);
    api->freeVideo(frameSync, &video);
    EXPECT_FALSE(video.data);

    AudioFrame audio{};
    api->captureAudio(frameSync, &audio, 48000, 2, 800);
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channelCount, 2);
    EXPECT_EQ(audio.sampleCount, 800);
    // Each channel lies in a block of its own: 800 samples of 4 bytes are 3200 bytes. The second
    // channel starts at sample 800, and index 1599 is its last sample.
    EXPECT_EQ(audio.channelStrideInBytes, 3200);
    ASSERT_TRUE(audio.data);
    EXPECT_EQ(audio.data[1599], 0.25f);
    api->freeAudio(frameSync, &audio);

    // Taken down in the reverse order of creation, so that nothing is destroyed while something
    // made from it still exists.
    api->frameSyncDestroy(frameSync);
    api->receiverDestroy(receiver);
    api->findDestroy(finder);
    api->destroy();
}

} // namespace
} // namespace kestrin::ndi
