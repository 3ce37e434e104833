/*
 * Pins down small capture value types at their edges: code bytes just outside the printable range,
 * reordered frame rate ranges, authorization numbers beyond the known four, and the exact
 * reference constants. No test depends on another.
 */
#include "brellow/CaptureAuthorization.h"
#include "brellow/CaptureDeviceControls.h"
#include "brellow/CaptureVideoFormat.h"

#include <gtest/gtest.h>

namespace brellow {
namespace {

TEST(CaptureValuesTest, SubtypeTextShowsPrintableBytesAndQuestionMarksForTheRest) {
    // 0x1F and 0x7F sit directly outside the printable range 0x20 to 0x7E, so an off-by-one at
    // either end shows up here; spaces count as printable.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x34323066, "420f"}, {fourCharacterCode("2vuy"), "2vuy"}, {0x1F323066, "?20f"},
        {0x3432307F, "420?"}, {0x20202020, "    "},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ((CaptureVideoFormat{1, 1, code, {}}.mediaSubTypeText()), text);
}

TEST(CaptureValuesTest, FormatsAreEqualOnlyWithTheSameRangesInTheSameOrder) {
    const CaptureVideoFormat a{1920, 1080, fourCharacterCode("420v"), {{1, 30}, {60, 60}}};
    CaptureVideoFormat b = a;
    EXPECT_EQ(a, b);
    // Equal values must hash alike. The unequal ones below are not hashed, since a collision there
    // would be allowed.
    EXPECT_EQ(std::hash<CaptureVideoFormat>{}(a), std::hash<CaptureVideoFormat>{}(b));
    std::swap(b.frameRateRanges[0], b.frameRateRanges[1]);
    EXPECT_NE(a, b);
    b = a;
    b.frameRateRanges.pop_back();
    EXPECT_NE(a, b);
}

TEST(CaptureValuesTest, UnknownAuthorizationStatusesReadAsDenied) {
    using namespace CaptureAuthorization;
    const std::pair<long, Status> cases[] = {
        {0, Status::notDetermined}, {1, Status::restricted}, {2, Status::denied},
        {3, Status::authorized},    {4, Status::denied},     {-1, Status::denied},
    };
    for (const auto& [raw, status] : cases)
        EXPECT_EQ(statusFromRaw(raw), status) << raw;
    bool granted = false;
    // The flag is checked right after the call, so requestAccess has to run the callback before it
    // returns.
    requestAccess(Media::audio, [&](bool g) { granted = g; });
    EXPECT_TRUE(granted);
}

TEST(CaptureValuesTest, ReferenceConstantsHoldTheirValuesAndEmptyValuesDifferInEveryField) {
    const auto& exposure = CaptureExposureCapabilities::reference();
    EXPECT_EQ(exposure.supportedModes.size(), allCases(CaptureExposureMode{}).size());
    EXPECT_EQ(exposure.targetBiasRange, (FloatRange{-8, 8}));
    EXPECT_EQ(exposure.shutterDurationRange, (FloatRange{0.000125f, 1}));
    EXPECT_EQ(exposure.isoRange, (FloatRange{34, 3072}));
    EXPECT_EQ(CaptureFocusCapabilities::reference().supportedModes.size(), 3u);
    EXPECT_TRUE(CaptureWhiteBalanceCapabilities::reference().supportsLockedCustomGains);

    const CaptureDeviceValues empty;
    const auto& reference = CaptureDeviceValues::reference();
    EXPECT_EQ(reference.shutterDuration, 1.0f / 60.0f);
    // Compared field by field, so a default that slips to its reference value is caught by name.
    EXPECT_NE(empty.shutterDuration, reference.shutterDuration);
    EXPECT_NE(empty.iso, reference.iso);
    EXPECT_NE(empty.exposureTargetOffset, reference.exposureTargetOffset);
    EXPECT_NE(empty.lensPosition, reference.lensPosition);
    EXPECT_NE(empty.whiteBalanceTemperature, reference.whiteBalanceTemperature);
    EXPECT_NE(empty.whiteBalanceTint, reference.whiteBalanceTint);
}

} // namespace
} // namespace brellow
