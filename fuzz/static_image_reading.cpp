// A picture file from the operator or an imported document: reading must
// never crash, never allocate past its limits, and a picture it takes must
// stay within them.
#include "models/layout/widgets/StaticImageReading.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = staticimage::read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (result.ok()) {
        if (result.image.isNull()) std::abort();
        if (result.image.width() > staticimage::maximumSide || result.image.height() > staticimage::maximumSide) std::abort();
        if (static_cast<long long>(result.image.width()) * result.image.height() > staticimage::maximumPixels) std::abort();
    } else if (!result.image.isNull()) {
        std::abort();
    }
    return 0;
}
