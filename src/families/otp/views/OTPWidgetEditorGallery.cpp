// The OTP widget editor in the gallery: over one widget, over two that
// differ in every value, and with long texts.
#include "families/otp/views/OTPWidgetEditor.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/AutoPointWidgetEditorSheet.h"

namespace kestrin {
namespace {

const GalleryRegistration editor{GalleryScreen{
    QStringLiteral("otp-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts")},
    [](GalleryContext&, const QString& state) {
        return autoPointWidgetEditorSheet<OTPWidgetEditor, OTPWidget>(state);
    },
    {}}};

} // namespace
} // namespace kestrin
