#include "models/network/FieldForm.h"

namespace kestrin::fieldforms {

FieldForm port(const char* labelKey, const char* promptKey) {
    return {.labelKey = labelKey,
            .control = FieldControl::port,
            .promptKey = promptKey,
            .minimum = 1,
            .maximum = 65535};
}

FieldForm stepper(const char* labelKey, const char* promptKey, std::int64_t minimum, std::int64_t maximum,
                  std::int64_t step) {
    FieldForm form = number(labelKey, promptKey, minimum, maximum);
    form.step = step;
    return form;
}

FieldForm number(const char* labelKey, const char* promptKey, std::int64_t minimum, std::int64_t maximum) {
    return {.labelKey = labelKey,
            .control = FieldControl::number,
            .promptKey = promptKey,
            .minimum = minimum,
            .maximum = maximum};
}

FieldForm toggle(const char* labelKey) { return {.labelKey = labelKey, .control = FieldControl::toggle}; }

FieldForm checkBox(const char* labelKey) {
    FieldForm form = toggle(labelKey);
    form.toggleStyle = FieldToggleStyle::checkBox;
    return form;
}

FieldForm text(const char* labelKey, const char* promptKey) {
    return {.labelKey = labelKey, .control = FieldControl::text, .promptKey = promptKey};
}

FieldForm choice(const char* labelKey, std::function<std::vector<FieldChoice>()> choices) {
    return {.labelKey = labelKey, .control = FieldControl::choice, .choices = std::move(choices)};
}

} // namespace kestrin::fieldforms
