/*
 * Builds three picker rows, each showing a typed MIDI Show Control filter as choices keyed by a
 * raw number. A read turns the filter into its raw value; a choice is converted back and reaches
 * the filter's setter only if the conversion succeeds. For format and command, the grouped options
 * are flattened into choices first, and separators go into the picker once the row exists. All
 * three rows refresh on the connection's settingsChanged.
 */
#include "views/connections/ConnectionMSCFilterSection.h"

#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionFields.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormStyle.h"

#include <QComboBox>
#include <QLabel>

#include <utility>

namespace kestrin {

namespace {
// The entries of grouped options, and where each group after the first
// begins, for the separators between them.
template <class T, class Value, class Title>
std::pair<std::vector<FieldChoice>, std::vector<int>> grouped(const std::vector<std::vector<T>>& groups, Value value,
                                                              Title title) {
    std::vector<FieldChoice> choices;
    std::vector<int> starts;
    for (const auto& group : groups) {
        // A start is the index in the flat list, separators not counted: groups of 1, 3 and 2
        // items give starts 1 and 4. The first group gets none, so no separator leads the list.
        if (!choices.empty()) starts.push_back(static_cast<int>(choices.size()));
        for (const auto& item : group) choices.push_back({value(item), title(item)});
    }
    return {choices, starts};
}

// With starts 1 and 4, inserting at 4 and then at 1 leaves the separators at 1 and 5. Going
// forwards, the one at 1 would push the entries along and the one at 4 would split the second
// group.
void separate(QComboBox* picker, const std::vector<int>& starts) {
    // From the back, so earlier indices stay where they are.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) picker->insertSeparator(*it);
}

// A typed filter as the picker's raw entry value; the entries hold only
// values that convert back.
template <class T, class ToRaw, class FromRaw>
Binding<std::int64_t> rawBinding(Binding<T> typed, ToRaw toRaw, FromRaw fromRaw) {
    // Both lambdas hold their own copies of the typed functions, so the binding does not depend on
    // typed outliving this call.
    return {[get = typed.get, toRaw] { return static_cast<std::int64_t>(toRaw(get())); },
            [set = typed.set, fromRaw](const std::int64_t& raw) {
                // An empty result skips the setter, and the stored filter stays as it was.
                if (const auto value = fromRaw(raw)) set(*value);
            }};
}
} // namespace

ConnectionMSCFilterSection::ConnectionMSCFilterSection(MSCFilterBindings filters, ConnectionBase& connection,
                                                       QWidget* parent)
    : FormSection(QString(), parent) {
    setObjectName(QStringLiteral("mscSection"));
    const auto device = fieldforms::mscDeviceId();
    deviceId_ = new ChoiceFieldRow(localized(device.labelKey),
                                   rawBinding(
                                       std::move(filters.deviceId), [](MSCDeviceID id) { return id.raw; },
                                       [](std::int64_t raw) {
                                           // The range is checked on the 64-bit value, before the
                                           // cast: 4294967296 narrowed to int would become 0 and
                                           // could pass for a real id.
                                           return raw < 0 || raw > 255 ? std::nullopt
                                                                       : MSCDeviceID::fromRaw(static_cast<int>(raw));
                                       }),
                                   device.choices());
    deviceId_->picker()->setObjectName(QStringLiteral("mscDeviceIdPicker"));

    const auto formats = grouped(
        MSCCommandFormats::filterSections(),
        [](MSCCommandFormat f) { return static_cast<std::int64_t>(MSCCommandFormats::raw(f)); },
        [](MSCCommandFormat f) { return MSCCommandFormats::label(f); });
    commandFormat_ = new ChoiceFieldRow(
        localized("CONNECTION_COMMON_MIDI_COMMAND_FORMAT_LABEL"),
        rawBinding(
            std::move(filters.commandFormat), [](MSCCommandFormat f) { return MSCCommandFormats::raw(f); },
            [](std::int64_t raw) {
                return raw < 0 || raw > 255 ? std::nullopt : MSCCommandFormats::fromRaw(static_cast<int>(raw));
            }),
        formats.first);
    separate(commandFormat_->picker(), formats.second);
    commandFormat_->picker()->setObjectName(QStringLiteral("mscCommandFormatPicker"));

    const auto commands = grouped(
        MSCCommands::filterSections(), [](MSCCommand c) { return static_cast<std::int64_t>(mscCommandRaw(c)); },
        [](MSCCommand c) { return mscCommandLabel(c); });
    command_ = new ChoiceFieldRow(
        localized("CONNECTION_COMMON_MIDI_COMMAND_LABEL"),
        rawBinding(
            std::move(filters.command), [](MSCCommand c) { return mscCommandRaw(c); },
            [](std::int64_t raw) {
                // The cast to eight bits wraps, so without the check 256 would be taken as command
                // 0.
                return raw < 0 || raw > 255 ? std::nullopt : mscCommandFromRaw(static_cast<std::uint8_t>(raw));
            }),
        commands.first);
    separate(command_->picker(), commands.second);
    command_->picker()->setObjectName(QStringLiteral("mscCommandPicker"));

    for (auto* row : {deviceId_, commandFormat_, command_}) {
        row->refreshOn(&connection, &ConnectionBase::settingsChanged);
        addRow(row);
    }
}

// The label is returned and not added to the section; the caller has to place it.
QLabel* ConnectionMSCFilterSection::makeFooter() {
    auto* footer = FormStyle::captionLabel(nullptr);
    footer->setObjectName(QStringLiteral("mscFooter"));
    FormStyle::styleCaption(footer, true);
    footer->setText(localized("CONNECTION_COMMON_MSC_SECTION_FOOTER"));
    return footer;
}

} // namespace kestrin
