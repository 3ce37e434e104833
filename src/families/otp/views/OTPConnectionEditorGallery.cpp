// The OTP editor in the gallery: new, listening with several systems, long texts.
#include "families/otp/model/OTPConnection.h"
#include "families/otp/views/OTPConnectionEditor.h"
#include "views/connections/ConnectionEditorGallery.h"

namespace kestrin {
namespace {
const GalleryRegistration editor(connectionEditorScreen<OTPConnection, OTPConnectionEditor>(
    QStringLiteral("connection-editor-otp"), &makeOTPConnection, [](OTPConnection& connection, const QString& state) {
        if (state == QLatin1String("listening")) connection.setSystemNumbersString(QStringLiteral("1, 12, 200"));
    }));
} // namespace
} // namespace kestrin
