// Any bytes as the drag payload of a cue-light item (any program on the
// desktop can offer one): it reads as an item or as nothing, never throws,
// and an item it reads writes back to a form that reads the same.
#include "families/cuelight/widgets/CueLightWidgetSlot.h"

#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QMimeData payload;
    payload.setData(QString::fromLatin1(CueLightWidgetSlot::mimeType),
                    QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const auto item = CueLightWidgetSlot::fromMimeData(payload);
    if (!item) return 0;
    const auto again = CueLightWidgetSlot::fromMimeData(*item->mimeData());
    if (!again || again->encode() != item->encode()) std::abort();
    // Slots hold no slot lists of their own.
    if (item->slots())
        for (const auto& slot : *item->slots())
            if (slot->slots()) std::abort();
    return 0;
}
