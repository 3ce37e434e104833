// The grandMA3 widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, with a custom style; the cue editor
// also with its version advisory, the master editor on each kind of master.
#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/views/MA3WidgetEditors.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

using P = WidgetMA3ObserveDataPools;
using S = WidgetMA3ObserveSequences;

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Front of house specials, sub-master fader bank two — downstage left, balcony rail, behind the proscenium");

// The cue editor over widgets bound to consoles of its own show, which
// lives as long as the picture.
class CueSheet : public QWidget {
public:
    CueSheet(std::unique_ptr<PortableSettings> settings, std::vector<std::shared_ptr<MA3CueWidget>> widgets)
        : settings_(std::move(settings)), widgets_(std::move(widgets)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(new MA3CueWidgetEditor(WidgetEditorProxy<MA3CueWidget>{widgets_}, settings_.get()));
        layout->addStretch(1);
    }
    QSize sizeHint() const override {
        const int height = hasHeightForWidth() ? heightForWidth(420) : QWidget::sizeHint().height();
        return {420, std::max(height, QWidget::sizeHint().height())};
    }

private:
    std::unique_ptr<PortableSettings> settings_;
    std::vector<std::shared_ptr<MA3CueWidget>> widgets_;
};

// The picture's document runs no network, so the console is listed directly.
void bind(MA3CueWidget& widget, PortableSettings& settings, MA3Version version) {
    const auto console = std::dynamic_pointer_cast<MA3Connection>(ConnectionTypeRegistry::make(ConnectionKind::ma3));
    if (!console) return;
    console->setVersion(version);
    auto list = settings.connections();
    list.push_back({console});
    settings.setConnections(std::move(list));
    if (auto* link = widget.connection()) link->setConnectionId(console->id());
}

std::unique_ptr<QWidget> cueSheet(const QString& state) {
    using C = MA3CueCustomComponent;
    auto settings = PortableSettings::makeDefault();
    auto first = sheetWidget<MA3CueWidget>();
    first->setObserveDataPools(P::pool);
    first->setDataPool(3);
    if (state == QLatin1String("single")) return std::make_unique<CueSheet>(std::move(settings), std::vector{first});
    auto second = sheetWidget<MA3CueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(MA3CueWidget::Style::qNumberLabel);
        second->setDataPool(7);
        second->setObserveSequences(S::all);
        second->setSelectedMaster(MA3SelectedMaster::xFadeA);
    } else if (state == QLatin1String("custom")) {
        setCustomPieces<MA3CueWidget>({first, second}, ma3CueCustomComponents(),
                                      {std::int64_t(C::sequenceTitle), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::sequenceNumber), std::int64_t(C::delimiterColon),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::cueLabel),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::sequenceName)});
    } else if (state == QLatin1String("advisory")) {
        // Two consoles too old for the cue number and label: one line each.
        first->setStyle(MA3CueWidget::Style::cueNumberLabel);
        second->setStyle(MA3CueWidget::Style::qNumberLabel);
        bind(*first, *settings, MA3Version::v211_X);
        bind(*second, *settings, MA3Version::v221_X);
    } else {
        first->setStyle(MA3CueWidget::Style::sequenceCueInfo);
        first->setCustomLabel(longLabel);
        first->setDataPool(128);
        first->setSequence(9999);
        first->setSelectedMaster(MA3SelectedMaster::highlight);
        return std::make_unique<CueSheet>(std::move(settings), std::vector{first});
    }
    return std::make_unique<CueSheet>(std::move(settings), std::vector{first, second});
}

std::vector<std::shared_ptr<MA3ElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = MA3ElapsedCustomComponent;
    auto first = sheetWidget<MA3ElapsedWidget>();
    first->setStyle(MA3ElapsedWidget::Style::sequenceElapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<MA3ElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setObserveDataPools(P::all);
        second->setSequence(12);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<MA3ElapsedWidget>({first, second}, ma3ElapsedCustomComponents(),
                                          {std::int64_t(C::sequenceTitle), std::int64_t(C::sequenceNumber),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                                           std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setCustomLabel(longLabel);
    first->setDataPool(128);
    first->setSequence(9999);
    return {first};
}

const std::vector<QString> masterStates{QStringLiteral("grand-world"), QStringLiteral("speed"),
                                        QStringLiteral("mixed"), QStringLiteral("custom")};

std::vector<std::shared_ptr<MA3MasterWidget>> masterWidgets(const QString& state) {
    using C = MA3MasterCustomComponent;
    auto first = sheetWidget<MA3MasterWidget>();
    if (state == QLatin1String("grand-world")) {
        first->setMasterSubtypeGrand(MA3GrandMaster::world);
        first->setMasterSubtypeInstance(12);
        first->setDataPool(128);
        return {first};
    }
    if (state == QLatin1String("speed")) {
        first->setMasterType(MA3MasterType::speed);
        first->setMasterSubtypeSpeed(MA3SpeedMaster::bpm);
        first->setCustomLabel(longLabel);
        return {first};
    }
    auto second = sheetWidget<MA3MasterWidget>();
    if (state == QLatin1String("mixed")) {
        // Two masters with instances: the row under the first one's name.
        first->setMasterSubtypeGrand(MA3GrandMaster::world);
        second->setMasterSubtypeGrand(MA3GrandMaster::highlight);
        return {first, second};
    }
    for (const auto& widget : {first, second}) widget->setMasterType(MA3MasterType::playback);
    second->setMasterSubtypePlayback(static_cast<MA3PlaybackMaster>(50));
    setCustomPieces<MA3MasterWidget>({first, second}, ma3MasterCustomComponents(),
                                     {std::int64_t(C::masterTitle), std::int64_t(C::delimiterSpace),
                                      std::int64_t(C::subtype), std::int64_t(C::delimiterColon),
                                      std::int64_t(C::delimiterSpace), std::int64_t(C::value),
                                      std::int64_t(C::unit)});
    return {first, second};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("ma3-cue-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"), QStringLiteral("custom"),
     QStringLiteral("advisory")},
    [](GalleryContext&, const QString& state) { return cueSheet(state); },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("ma3-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MA3ElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

const GalleryRegistration masterEditor{GalleryScreen{
    QStringLiteral("ma3-master-widget-editor"), masterStates,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MA3MasterWidgetEditor>(masterWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
