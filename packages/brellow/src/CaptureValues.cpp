/*
 * Supplies fixed values and small conversions for capture settings: printable subtype codes, lists
 * of modes, reference capabilities and authorization states. The lists and reference objects are
 * function-local statics, built on first use and handed out by const reference, so callers share
 * one copy that lives until the program ends. Authorization is answered at once from a constant,
 * without asking the system.
 */
#include "brellow/CaptureAuthorization.h"
#include "brellow/CaptureDeviceControls.h"
#include "brellow/CaptureVideoFormat.h"

namespace brellow {

std::string CaptureVideoFormat::mediaSubTypeText() const {
    std::string text;
    // Walks from the high byte down, so 0x34323076 reads "420v". Bytes outside printable ASCII
    // become '?', which keeps the text four characters long for any value.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>((mediaSubType >> shift) & 0xff);
        text.push_back(byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '?');
    }
    return text;
}

// The unnamed argument only selects the overload by its type; its value is ignored. A mode added
// to the enum must be added to this list by hand, since nothing ties the two together.
const std::vector<CaptureExposureMode>& allCases(CaptureExposureMode) {
    static const std::vector<CaptureExposureMode> cases = {CaptureExposureMode::locked, CaptureExposureMode::automatic,
                                                           CaptureExposureMode::continuousAuto,
                                                           CaptureExposureMode::custom};
    return cases;
}
const std::vector<CaptureFocusMode>& allCases(CaptureFocusMode) {
    static const std::vector<CaptureFocusMode> cases = {CaptureFocusMode::locked, CaptureFocusMode::automatic,
                                                        CaptureFocusMode::continuousAuto};
    return cases;
}
const std::vector<CaptureWhiteBalanceMode>& allCases(CaptureWhiteBalanceMode) {
    static const std::vector<CaptureWhiteBalanceMode> cases = {
        CaptureWhiteBalanceMode::locked, CaptureWhiteBalanceMode::automatic,
        CaptureWhiteBalanceMode::continuousAuto};
    return cases;
}

// Aggregate initialization goes by position, so reordering the members of the struct would
// silently change what these values mean wherever the types still fit.
const CaptureExposureCapabilities& CaptureExposureCapabilities::reference() {
    static const CaptureExposureCapabilities value{
        {CaptureExposureMode::locked, CaptureExposureMode::automatic, CaptureExposureMode::continuousAuto,
         CaptureExposureMode::custom},
        {-8, 8},
        FloatRange{0.000125f, 1},
        FloatRange{34, 3072}};
    return value;
}

const CaptureFocusCapabilities& CaptureFocusCapabilities::reference() {
    static const CaptureFocusCapabilities value{
        {CaptureFocusMode::locked, CaptureFocusMode::automatic, CaptureFocusMode::continuousAuto}, true,
        FloatRange{0, 1}};
    return value;
}

const CaptureWhiteBalanceCapabilities& CaptureWhiteBalanceCapabilities::reference() {
    static const CaptureWhiteBalanceCapabilities value{
        {CaptureWhiteBalanceMode::locked, CaptureWhiteBalanceMode::automatic,
         CaptureWhiteBalanceMode::continuousAuto},
        true};
    return value;
}

const CaptureDeviceValues& CaptureDeviceValues::reference() {
    static const CaptureDeviceValues value{1.0f / 60.0f, 200.0f, 0.0f, 0.5f, 5200.0f, 0.0f};
    return value;
}

namespace CaptureAuthorization {

// Codes outside 0 to 3 map to denied, so an unexpected value never grants access.
Status statusFromRaw(long raw) {
    switch (raw) {
    case 0: return Status::notDetermined;
    case 1: return Status::restricted;
    case 2: return Status::denied;
    case 3: return Status::authorized;
    default: return Status::denied;
    }
}

Status status(Media) { return Status::authorized; }

// The completion runs on the caller's thread before this function returns, so a caller must not
// hold a lock that its callback also takes. An empty function is skipped, as calling one would
// throw.
void requestAccess(Media media, const std::function<void(bool)>& completion) {
    if (completion)
        completion(status(media) == Status::authorized);
}

} // namespace CaptureAuthorization

} // namespace brellow
