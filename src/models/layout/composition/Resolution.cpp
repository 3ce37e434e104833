#include "models/layout/composition/Resolution.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

struct KnownFormat {
    int width;
    int height;
    const char* key;
};

constexpr KnownFormat knownFormats[] = {
    {320, 240, "RESOLUTION_FORMAT_QVGA"},
    {640, 480, "RESOLUTION_FORMAT_VGA"},
    {1024, 768, "RESOLUTION_FORMAT_XGA"},
    {1280, 720, "RESOLUTION_FORMAT_720P"},
    {1920, 1080, "RESOLUTION_FORMAT_1080P"},
    {3840, 2160, "RESOLUTION_FORMAT_4K"},
    {7680, 4320, "RESOLUTION_FORMAT_8K"},
    {720, 1280, "RESOLUTION_FORMAT_720P_PORTRAIT"},
    {1080, 1920, "RESOLUTION_FORMAT_1080P_PORTRAIT"},
    {2160, 3840, "RESOLUTION_FORMAT_4K_PORTRAIT"},
    {4320, 7680, "RESOLUTION_FORMAT_8K_PORTRAIT"},
};

} // namespace

QString Resolution::displayName(int width, int height) {
    QString text = QString::number(width) + QStringLiteral(" x ") + QString::number(height);
    for (const auto& format : knownFormats) {
        if (format.width == width && format.height == height) {
            text += QStringLiteral(" (") + localized(format.key) + QLatin1Char(')');
            break;
        }
    }
    return text;
}

} // namespace kestrin
