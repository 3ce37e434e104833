#include "families/digico/widgets/DiGiCoTextWidgetHandlers.h"

#include "families/digico/widgets/DiGiCoTextWidgets.h"
#include "foundation/LocalizedStringResource.h"

#include <QLocale>

namespace kestrin {

namespace {

// Console texts reach the picture cut, whatever the reader let through.
QString consoleText(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::optional<QString> stateText(const std::optional<bool>& on) {
    if (!on) return std::nullopt;
    return localized(*on ? "WIDGET_DIGICO_STATUS_ENABLED" : "WIDGET_DIGICO_STATUS_DISABLED");
}

} // namespace

QString snapshotNumberText(std::int64_t number) {
    // The console counts hundredths; the locale of the moment, with its grouping.
    return QLocale().toString(static_cast<double>(number) / 100.0, 'f', 2);
}

std::optional<QString> DiGiCoChannelWidgetHandler::componentValue(int rawValue, const DiGiCoConsole& console) const {
    using C = DiGiCoChannelCustomComponent;
    const auto& choice = values();
    const auto* channel = console.channel(consoleBusType(choice.busType), choice.channelNumber);
    const auto decibels = channel ? channel->decibels : std::nullopt;
    switch (static_cast<C>(rawValue)) {
    case C::customLabel: return formatter().formatterCustomLabel();
    case C::channelName:
        if (!channel || !channel->name) return std::nullopt;
        return consoleText(*channel->name);
    case C::faderValue: return faderValueText(decibels, static_cast<int>(choice.faderFractionDigits));
    case C::unit:
        if (!choice.displayUnits) return QString();
        if (!decibels) return std::nullopt;
        return *decibels > -90.0 ? QStringLiteral(" dB") : QString();
    case C::muteStatus: return stateText(channel ? channel->isMuted : std::nullopt);
    case C::soloStatus: return stateText(channel ? channel->isSoloed : std::nullopt);
    default: return std::nullopt;
    }
}

QString DiGiCoChannelWidgetHandler::fallback() const { return localized("WIDGET_DIGICO_NO_CHANNEL_WARNING"); }

std::optional<QString> DiGiCoInfoWidgetHandler::componentValue(int rawValue, const DiGiCoConsole& console) const {
    using C = DiGiCoInfoCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::customLabel: return formatter().formatterCustomLabel();
    case C::consoleName: return console.name ? std::optional(consoleText(*console.name)) : std::nullopt;
    case C::sessionTitle:
        return console.sessionFilename ? std::optional(consoleText(*console.sessionFilename)) : std::nullopt;
    default: return std::nullopt;
    }
}

QString DiGiCoInfoWidgetHandler::fallback() const { return localized("WIDGET_DIGICO_NO_CONSOLE_WARNING"); }

std::optional<QString> DiGiCoSnapshotWidgetHandler::componentValue(int rawValue, const DiGiCoConsole& console) const {
    using C = DiGiCoSnapshotCustomComponent;
    const auto& snapshot = console.snapshot;
    switch (static_cast<C>(rawValue)) {
    case C::customLabel: return formatter().formatterCustomLabel();
    case C::snapshotNumber:
        if (!snapshot || !snapshot->number) return std::nullopt;
        return snapshotNumberText(*snapshot->number);
    case C::snapshotName:
        if (!snapshot || !snapshot->name) return std::nullopt;
        return consoleText(*snapshot->name);
    default: return std::nullopt;
    }
}

QString DiGiCoSnapshotWidgetHandler::fallback() const { return localized("WIDGET_DIGICO_NO_SNAPSHOT_WARNING"); }

} // namespace kestrin
