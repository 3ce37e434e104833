#pragma once

#include "models/layout/widgets/VariablePatternTextWidget.h"
#include "models/network/connections/OSCVariableValues.h"

namespace kestrin {

// The live renderer of one custom OSC widget: the pattern's text, with "@"
// references reading the extra address parts.
class CustomOSCWidgetHandler : public VariablePatternTextHandler,
                             public OSCVariableWidgetFeed<ConnectionKind::customOSC> {
public:
    CustomOSCWidgetHandler(const VariablePatternHandlerSettings& settings, const Resolution& resolution,
                         std::weak_ptr<WidgetHandlerHost> composition)
        : VariablePatternTextHandler(settings, resolution, std::move(composition), /*readsAddressParts=*/true) {}

    std::vector<std::int64_t> referencedVariables() const override { return variables(); }
    void update(const OSCVariableTable& variables) override { showVariables(variables); }
};

} // namespace kestrin
