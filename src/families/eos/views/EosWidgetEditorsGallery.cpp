// The Eos widget editors in the gallery: over one widget, over a mixed
// selection of two, and with long texts.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/eos/views/EosWidgetEditors.h"

namespace kestrin {
namespace {

// Both registrations share these names. The builders test for single, mixed and custom and treat
// whatever remains as long-texts, so a name added here shows the long texts until it gets its own
// branch.
const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Front of house follow spot operator position two — stage left balcony, second rail, behind the truss");

// The first widget gets its style and label before the state is tested, so single returns it as it
// stands and the other states change or add to it.
std::vector<std::shared_ptr<EosCueWidget>> cueWidgets(const QString& state) {
    auto first = sheetWidget<EosCueWidget>();
    first->setStyle(EosCueWidget::Style::cueNumberLabel);
    first->setCustomLabel(QStringLiteral("Stage"));
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<EosCueWidget>();
    if (state == QLatin1String("mixed")) {
        // Style and custom label are set to differ between the two; the list is set on the second
        // only.
        second->setStyle(EosCueWidget::Style::note);
        second->setCustomLabel(QStringLiteral("Pit"));
        second->setCueList(3);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        const auto& family = eosCueCustomComponents();
        for (const auto& widget : {first, second}) {
            widget->setStyle(EosCueWidget::Style::custom);
            // The pieces in order are cue title, space, cue number, hyphen and cue label, raw
            // values 2, 104, 5, 101 and 6. The casts are needed because a scoped enum does not
            // convert to an integer by itself. Both widgets get the same pieces, but only the
            // first was given the label Stage.
            widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
                family, {std::int64_t(EosCueCustomComponent::cueTitle), std::int64_t(EosCueCustomComponent::delimiterSpace),
                         std::int64_t(EosCueCustomComponent::cueNumber), std::int64_t(EosCueCustomComponent::delimiterHyphen),
                         std::int64_t(EosCueCustomComponent::cueLabel)}));
        }
        return {first, second};
    }
    // Long texts: the longest style wording and label, the largest list.
    first->setStyle(EosCueWidget::Style::qNumberLabelProgress);
    first->setCustomLabel(longLabel);
    // 999 is the top of the 1 to 999 range the editor accepts.
    first->setCueList(999);
    return {first};
}

// Follows the same pattern as cueWidgets: single is the first widget alone, and the final block
// serves long-texts.
std::vector<std::shared_ptr<EosElapsedWidget>> elapsedWidgets(const QString& state) {
    auto first = sheetWidget<EosElapsedWidget>();
    first->setStyle(EosElapsedWidget::Style::listElapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<EosElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        // Previous is switched on for the second widget only. The editor words its style rows
        // after the first widget, so the order of the pair matters.
        second->setPrevious(true);
        second->setStyle(EosElapsedWidget::Style::elapsedssff);
        second->setCueList(12);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        const auto& family = eosElapsedCustomComponents();
        for (const auto& widget : {first, second}) {
            widget->setStyle(EosElapsedWidget::Style::custom);
            // The pieces are list title, list number, space, elapsed title, colon and the hours
            // format, raw values 1, 3, 104, 2, 103 and 8.
            widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
                family, {std::int64_t(EosElapsedCustomComponent::listTitle), std::int64_t(EosElapsedCustomComponent::listNumber),
                         std::int64_t(EosElapsedCustomComponent::delimiterSpace),
                         std::int64_t(EosElapsedCustomComponent::elapsedTitle),
                         std::int64_t(EosElapsedCustomComponent::delimiterColon),
                         std::int64_t(EosElapsedCustomComponent::hhmmssff)}));
            widget->setPrevious(true);
        }
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(EosElapsedWidget::Style::listElapsedhhmmssff);
    first->setCustomLabel(longLabel);
    first->setCueList(999);
    return {first};
}

// The registration must stay below states: static objects in one source file are built from top to
// bottom, and this one copies the names while it is built. The widgets are made later, when the
// function is called with a state.
const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("eos-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<EosCueWidgetEditor>(cueWidgets(state)); },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("eos-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<EosElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
