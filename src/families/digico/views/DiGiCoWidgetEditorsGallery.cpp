// The DiGiCo text widget editors in the gallery: over one widget, over a
// mixed selection of two, with long texts, with a custom style.
#include "families/digico/views/DiGiCoStripWidgetEditor.h"
#include "families/digico/views/DiGiCoWidgetEditors.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Front of house vocal mix, stage left wedges and the band's in-ear sends — شبكة الصوت الرئيسية");

std::vector<std::shared_ptr<DiGiCoChannelWidget>> channelWidgets(const QString& state) {
    using C = DiGiCoChannelCustomComponent;
    auto first = sheetWidget<DiGiCoChannelWidget>();
    first->setChannelNumber(12);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<DiGiCoChannelWidget>();
    if (state == QLatin1String("mixed")) {
        second->setBusType(WidgetDiGiCoBusType::aux);
        second->setDisplayUnits(false);
        second->setStyle(DiGiCoChannelStyle::nameMute);
        return {first, second};
    }
    if (state == QLatin1String("long-texts")) {
        first->setCustomLabel(longLabel);
        return {first};
    }
    setCustomPieces<DiGiCoChannelWidget>({first, second}, digicoChannelCustomComponents(),
                                         {std::int64_t(C::channelTitle), std::int64_t(C::delimiterSpace),
                                          std::int64_t(C::channelNumber), std::int64_t(C::delimiterColon),
                                          std::int64_t(C::delimiterSpace), std::int64_t(C::channelName),
                                          std::int64_t(C::delimiterSpace), std::int64_t(C::muteStatus)});
    return {first, second};
}

template <class W>
std::vector<std::shared_ptr<W>> plainWidgets(const QString& state, const WidgetComponentFamily& family) {
    auto first = sheetWidget<W>();
    if (state == QLatin1String("single")) return {first};
    if (state == QLatin1String("long-texts")) {
        first->setCustomLabel(longLabel);
        return {first};
    }
    auto second = sheetWidget<W>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(W::allStyles().front());
        return {first, second};
    }
    setCustomPieces<W>({first, second}, family, {3, 104, 1, 103, 104, 2});
    return {first, second};
}

const GalleryRegistration channelEditor{GalleryScreen{
    QStringLiteral("digico-channel-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<DiGiCoChannelWidgetEditor>(channelWidgets(state));
    },
    {}}};

const GalleryRegistration infoEditor{GalleryScreen{
    QStringLiteral("digico-info-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<DiGiCoInfoWidgetEditor>(
            plainWidgets<DiGiCoInfoWidget>(state, digicoInfoCustomComponents()));
    },
    {}}};

const GalleryRegistration snapshotEditor{GalleryScreen{
    QStringLiteral("digico-snapshot-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<DiGiCoSnapshotWidgetEditor>(
            plainWidgets<DiGiCoSnapshotWidget>(state, digicoSnapshotCustomComponents()));
    },
    {}}};

std::vector<std::shared_ptr<DiGiCoSnapshotElapsedWidget>> elapsedWidgets(const QString& state) {
    auto first = sheetWidget<DiGiCoSnapshotElapsedWidget>();
    if (state == QLatin1String("single")) return {first};
    if (state == QLatin1String("long-texts")) {
        first->setCustomLabel(longLabel);
        return {first};
    }
    auto second = sheetWidget<DiGiCoSnapshotElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        return {first, second};
    }
    setCustomPieces<DiGiCoSnapshotElapsedWidget>({first, second}, digicoSnapshotElapsedCustomComponents(),
                                                 {7, 104, 1, 103, 104, 6});
    return {first, second};
}

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("digico-snapshot-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<DiGiCoSnapshotElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

std::vector<std::shared_ptr<DiGiCoStripWidget>> stripWidgets(const QString& state) {
    auto first = sheetWidget<DiGiCoStripWidget>();
    first->addChannelSlot();
    first->addBlankSlot();
    first->addChannelSlot();
    if (state != QLatin1String("mixed")) return {first};
    auto second = sheetWidget<DiGiCoStripWidget>();
    auto s = second->settings();
    s.showFaderValue = false;
    s.blankSlotBackgroundColor = StoredColor{0.2, 0.2, 0.2, 1};
    second->setSettings(s);
    return {first, second};
}

const GalleryRegistration stripEditor{GalleryScreen{
    QStringLiteral("digico-strip-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("dragging")},
    [](GalleryContext&, const QString& state) {
        auto sheet = widgetEditorSheet<DiGiCoStripWidgetEditor>(stripWidgets(state));
        // The first row held over the divider below the second.
        if (auto* list = state == QLatin1String("dragging") ? sheet->findChild<DiGiCoStripWidgetEditorSlots*>()
                                                           : nullptr;
            list && !list->rows().empty()) {
            list->beginDrag(list->rows().front()->slot());
            auto delegate = list->dropDelegate(1);
            delegate.dropEntered();
            list->dragStateChanged();
        }
        return sheet;
    },
    {}}};

} // namespace
} // namespace kestrin
