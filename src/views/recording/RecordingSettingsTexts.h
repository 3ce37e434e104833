#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the recording settings page with arguments; English texts
// in resources/localizable/recordingsettings.json.
namespace kestrin::Texts {

// The framework's name, its maker and the address of its web site.
inline LocalizedStringResource captureFrameworkNDIInfo(const QString& name, const QString& maker, const QString& link) {
    return LocalizedStringResource{"CAPTURE_FRAMEWORK_NDI_INFO", QStringLiteral("%@%@%@"), {name, maker, link}};
}

} // namespace kestrin::Texts
