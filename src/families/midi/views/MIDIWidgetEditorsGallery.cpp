// The MIDI widget editors in the gallery: over one widget, over a
// mixed selection of two, with long texts, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/midi/views/MIDIWidgetEditors.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Main stage lighting desk, second universe gateway — front of house, tracking backup console in the booth");

std::vector<std::shared_ptr<MIDIShowControlWidget>> showControlWidgets(const QString& state) {
    using C = ShowControlCustomComponent;
    auto first = sheetWidget<MIDIShowControlWidget>();
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<MIDIShowControlWidget>();
    if (state == QLatin1String("mixed")) {
        second->setDataFormat(MIDIShowControlDataFormat::hex);
        second->setContextLabels(false);
        second->setCustomLabel(QStringLiteral("Sound desk"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<MIDIShowControlWidget>(
            {first, second}, midiShowControlCustomComponents(),
            {std::int64_t(C::deviceIDTitle), std::int64_t(C::delimiterSpace), std::int64_t(C::deviceID),
             std::int64_t(C::delimiterHyphen), std::int64_t(C::commandFormat), std::int64_t(C::delimiterSlash),
             std::int64_t(C::command), std::int64_t(C::delimiterSpace), std::int64_t(C::data)});
        return {first, second};
    }
    first->setCustomLabel(longLabel);
    return {first};
}

std::vector<std::shared_ptr<MIDITimecodeWidget>> timecodeWidgets(const QString& state) {
    using C = TimecodeCustomComponent;
    using S = TimecodeWidgetStyle;
    auto first = sheetWidget<MIDITimecodeWidget>();
    first->setStyle(S::mtc_hhmmssFFfr);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<MIDITimecodeWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(S::tc_hhmmssFF);
        second->setCustomLabel(QStringLiteral("Sequencer"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<MIDITimecodeWidget>(
            {first, second}, midiTimecodeCustomComponents(),
            {std::int64_t(C::customLabel), std::int64_t(C::delimiterSpace), std::int64_t(C::hours),
             std::int64_t(C::delimiterColon), std::int64_t(C::minutes), std::int64_t(C::delimiterColon),
             std::int64_t(C::seconds), std::int64_t(C::delimiterSpace), std::int64_t(C::fractions)});
        for (const auto& widget : {first, second}) widget->setStyle(S::custom);
        return {first, second};
    }
    first->setCustomLabel(longLabel);
    return {first};
}

const GalleryRegistration showControlEditor{GalleryScreen{
    QStringLiteral("midi-show-control-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MIDIShowControlWidgetEditor>(showControlWidgets(state));
    },
    {}}};

const GalleryRegistration timecodeEditor{GalleryScreen{
    QStringLiteral("midi-timecode-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MIDITimecodeWidgetEditor>(timecodeWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
