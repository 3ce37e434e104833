// The linear-timecode family's log category.
#include "families/ltc/model/LTCLog.h"

#include "foundation/LogText.h"

namespace kestrin {

KESTRIN_LOG_CATEGORY(ltcInfo, logger, info, "[LTC] ")
KESTRIN_LOG_CATEGORY(ltcError, logger, error, "[LTC] ")

} // namespace kestrin
