#pragma once

#include "models/layout/widgets/VariablePatternTextWidget.h"
#include "models/network/connections/OSCVariableValues.h"

namespace kestrin {

// The live renderer of one disguise widget: the pattern's text; every
// reference, "@" ones too, reads an argument.
class DisguiseWidgetHandler : public VariablePatternTextHandler,
                             public OSCVariableWidgetFeed<ConnectionKind::disguise> {
public:
    DisguiseWidgetHandler(const VariablePatternHandlerSettings& settings, const Resolution& resolution,
                         std::weak_ptr<WidgetHandlerHost> composition)
        : VariablePatternTextHandler(settings, resolution, std::move(composition), /*readsAddressParts=*/false) {}

    std::vector<std::int64_t> referencedVariables() const override { return variables(); }
    void update(const OSCVariableTable& variables) override { showVariables(variables); }
};

} // namespace kestrin
