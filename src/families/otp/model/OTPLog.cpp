// The OTP family's fixed log messages.
#include "families/otp/model/OTPLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

KESTRIN_LOG_CATEGORY(otpError, logger, error, "[OTP] ")

void Log::otpParseFailed(std::string_view error) {
    otpError(fmt::format("Failed to parse OTP message with error: {}", e(error)));
}

} // namespace kestrin
