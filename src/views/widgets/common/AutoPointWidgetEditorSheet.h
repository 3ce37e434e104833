#pragma once

#include "models/layout/widgets/tracking/AutoPointWidgets.h"
#include "views/widgets/common/WidgetEditorSheet.h"

#include <QString>

#include <memory>

namespace kestrin {

// The gallery's sheet of a tracked-point kind's editor in one of the
// states "single", "mixed" (two widgets differing in every value) and
// "long-texts".
template <class Editor, class W>
std::unique_ptr<QWidget> autoPointWidgetEditorSheet(const QString& state) {
    using C = AutoPointCustomComponent;
    auto first = sheetWidget<W>();
    first->setCustomLabel(QStringLiteral("Lead"));
    if (state == QLatin1String("single")) return widgetEditorSheet<Editor>(std::vector{first});
    if (state == QLatin1String("mixed")) {
        auto second = sheetWidget<W>();
        second->setAddress(first->address() + QStringLiteral("2"));
        second->setCustomLabel(QStringLiteral("Understudy"));
        second->setDisplayUnits(false);
        second->setPositionUnits(AutoPointPositionUnit::feetInches);
        second->setPositionFractionDigits(1);
        second->setRotationUnits(AutoPointRotationUnit::radians);
        second->setRotationFractionDigits(4);
        second->setDisplayComponentLabels(false);
        return widgetEditorSheet<Editor>(std::vector{first, second});
    }
    first->setAddress(QStringLiteral("Downstage left follow spot, balcony rail position two, behind the truss"));
    first->setCustomLabel(
        QStringLiteral("Front of house follow spot operator position two — stage left balcony, second rail"));
    first->setPositionUnits(AutoPointPositionUnit::feetInches);
    first->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
        autoPointCustomComponents(),
        {std::int64_t(C::name), std::int64_t(C::delimiterColon), std::int64_t(C::delimiterSpace),
         std::int64_t(C::positionX), std::int64_t(C::delimiterSpace), std::int64_t(C::positionY),
         std::int64_t(C::delimiterSpace), std::int64_t(C::positionZ), std::int64_t(C::delimiterSpace),
         std::int64_t(C::rotationX), std::int64_t(C::delimiterSpace), std::int64_t(C::rotationY),
         std::int64_t(C::delimiterSpace), std::int64_t(C::rotationZ)}));
    return widgetEditorSheet<Editor>(std::vector{first});
}

} // namespace kestrin
