#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// Why the active composition changed; each gives the text in the log line.
enum class CompositionChangeReason { userSelection, resolutionChange, oscAction, fileNew, fileOpen, deleted };

std::string_view reasonText(CompositionChangeReason reason) noexcept;
// The reason as the event log shows it.
LocalizedStringResource title(CompositionChangeReason reason);

// "[Composition] Activated composition <name> <uuid> (<reason>)".
void logCompositionActivated(const QString& name, const QUuid& id, std::optional<CompositionChangeReason> reason);
// "[Composition] Deactivated composition (<reason>)".
void logCompositionDeactivated(std::optional<CompositionChangeReason> reason);

// The composition lines of this area that are not in the shared catalogue.
// Each is written once per process however often the condition recurs.
void logFontSubstituted(std::string_view requested, std::string_view used);
void logWidgetImageRefused(std::string_view reason, std::string_view path);
// The embedded image store's lines, in the settings category.
// "Importing an image failed because <error>".
void logImageImportFailed(std::string_view error);
void logImageImportDuplicate();
// A widget's embedded picture refused for its size, so its default image
// shows: "Not showing the image <file>: <why>".
void logStaticImageRefused(std::string_view file, std::string_view why);
void logEmbeddedImageDeleted();

} // namespace kestrin
