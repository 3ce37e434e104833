#pragma once

#include "app/ui/SettingsViewAlert.h"

namespace kestrin {

class PortableSettings;

// The two buttons of every settings alert and what each does to the show
// document. A listed deletion acts on the identifiers captured when it was
// raised; the all and disabled variants read the document when confirmed.
// Nothing here touches the pages' selections. Main thread.
namespace SettingsAlertActions {

enum class Role { destructive, cancel, none };

struct Button {
    const char* titleKey;
    Role role;
};

// The action button; the cancel button is "COMMON_CANCEL_BUTTON_TITLE" with
// the cancel role for every case.
Button actionButton(const SettingsViewAlert& alert);
Button cancelButton();

void confirm(const SettingsViewAlert& alert, PortableSettings& document);
void cancel(const SettingsViewAlert& alert, PortableSettings& document);

} // namespace SettingsAlertActions

} // namespace kestrin
