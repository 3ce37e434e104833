// The widget inspector in the gallery: the general and placement sections
// and the settings window's widgets page, each over a show of its own, with
// one widget, a mixed selection of two, and the extremes (a long hostile
// name, a composition 16384 pixels wide).
#include "app/ui/SceneViewModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include <QHBoxLayout>
#include <QSplitter>

namespace kestrin {
namespace {

const QString longName = QStringLiteral(
    "Stage left cue light for the second act finale <b>not bold</b> \u05D4\u05E6\u05D2\u05D4 with more words");

// A show of its own, so the shared fixture stays as it was; the state picks
// the composition and the selected widgets.
class InspectorFixture : public QWidget {
public:
    explicit InspectorFixture(const QString& state)
        : document_(PortableSettings::makeDefault()), scene_(std::make_unique<SceneViewModel>()),
          context_{*scene_, *document_, {}, {}} {
        auto composition = document_->compositions().at(1);
        if (state == QLatin1String("wide-composition")) {
            composition = document_->composition(document_->addComposition(Resolution(16384, 1080)));
        }
        document_->activateComposition(composition->id(), std::nullopt);
        const auto& widgets = composition->widgets();
        if (state == QLatin1String("long-name")) widgets.at(1)->common().setName(longName);
        if (state == QLatin1String("wide-composition")) widgets.at(1)->placement().setLocation({15000.125, 512});
        selected_ = {widgets.at(1)};
        if (state == QLatin1String("mixed")) selected_ = {widgets.at(1), widgets.at(2)};
        std::set<SettingsWidgetsItem> items;
        for (const auto& widget : selected_) items.insert(SettingsWidgetsItem::widget(widget->id()));
        scene_->setSettingsWidgetsItems(items);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The views go before the show they look at.
    ~InspectorFixture() override {
        for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    }

    std::unique_ptr<PortableSettings> document_;
    std::unique_ptr<SceneViewModel> scene_;
    WidgetInspectorContext context_;
    WidgetSelection selected_;
};

const std::vector<QString> states{QStringLiteral("one"), QStringLiteral("mixed"), QStringLiteral("long-name"),
                                  QStringLiteral("wide-composition")};

const GalleryRegistration sections{GalleryScreen{
    QStringLiteral("widget-inspector-sections"),
    states,
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        auto fixture = std::make_unique<InspectorFixture>(state);
        auto* host = new WidgetDetailHost(fixture->context_, fixture.get());
        host->showWidgets(fixture->selected_);
        fixture->layout()->addWidget(host);
        return fixture;
    },
    QSize(480, 420),
}};

const GalleryRegistration page{GalleryScreen{
    QStringLiteral("settings-widgets-page"),
    states,
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        auto fixture = std::make_unique<InspectorFixture>(state);
        auto* columns = new QSplitter(Qt::Horizontal, fixture.get());
        columns->addWidget(new SettingsWidgets(*fixture->scene_, *fixture->document_, nullptr, columns));
        columns->addWidget(new SettingsWidgetsDetail(*fixture->scene_, *fixture->document_, columns));
        columns->setSizes({280, 540});
        fixture->layout()->addWidget(columns);
        return fixture;
    },
    QSize(820, 520),
}};

} // namespace
} // namespace kestrin
