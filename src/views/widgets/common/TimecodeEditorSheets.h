// The gallery selections of the timecode and show-control editors: one
// widget, a mixed pair, one with a long label, and a pair with custom pieces.
#pragma once

#include "models/layout/widgets/ShowControlTextWidget.h"
#include "models/layout/widgets/TimecodeTextWidget.h"
#include "views/widgets/common/WidgetEditorSheet.h"

#include <QString>

#include <memory>
#include <vector>

namespace kestrin {

inline const std::vector<QString>& timecodeEditorSheetStates() {
    static const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"),
                                             QStringLiteral("long-texts"), QStringLiteral("custom")};
    return states;
}

inline QString timecodeEditorSheetLongLabel() {
    return QStringLiteral(
        "Main stage show control, second gateway — front of house, tracking backup console in the booth");
}

// The mixed pair differs in every switch and in its label.
template <class W>
std::vector<std::shared_ptr<W>> showControlSheetWidgets(const QString& state, const WidgetComponentFamily& family) {
    using C = ShowControlCustomComponent;
    auto first = sheetWidget<W>();
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<W>();
    if (state == QLatin1String("mixed")) {
        second->setDataFormat(MIDIShowControlDataFormat::hex);
        second->setContextLabels(false);
        second->setCustomLabel(QStringLiteral("Console"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<W>({first, second}, family,
                           {std::int64_t(C::deviceIDTitle), std::int64_t(C::delimiterSpace), std::int64_t(C::deviceID),
                            std::int64_t(C::delimiterHyphen), std::int64_t(C::commandFormat),
                            std::int64_t(C::delimiterSlash), std::int64_t(C::command), std::int64_t(C::delimiterSpace),
                            std::int64_t(C::data)});
        return {first, second};
    }
    first->setCustomLabel(timecodeEditorSheetLongLabel());
    return {first};
}

// The first widget in style shown, the mixed pair's second in other.
template <class W>
std::vector<std::shared_ptr<W>> timecodeSheetWidgets(const QString& state, const WidgetComponentFamily& family,
                                                     TimecodeWidgetStyle shown, TimecodeWidgetStyle other) {
    using C = TimecodeCustomComponent;
    auto first = sheetWidget<W>();
    first->setStyle(shown);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<W>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(other);
        second->setCustomLabel(QStringLiteral("Gateway"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        std::vector<std::int64_t> pieces{std::int64_t(C::customLabel), std::int64_t(C::delimiterSpace),
                                         std::int64_t(C::hours),       std::int64_t(C::delimiterColon),
                                         std::int64_t(C::minutes),     std::int64_t(C::delimiterColon),
                                         std::int64_t(C::seconds),     std::int64_t(C::delimiterPeriod),
                                         std::int64_t(C::frames)};
        // The freewheel mark where the kind has it.
        if (family.component(std::int64_t(C::freewheel))) pieces.push_back(std::int64_t(C::freewheel));
        setCustomPieces<W>({first, second}, family, pieces);
        return {first, second};
    }
    first->setCustomLabel(timecodeEditorSheetLongLabel());
    return {first};
}

} // namespace kestrin
