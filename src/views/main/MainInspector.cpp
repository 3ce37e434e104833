#include "views/main/MainInspector.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/AppSymbol.h"
#include "views/common/EventListHeader.h"
#include "views/common/EventListView.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/StyleMetrics.h"
#include "views/main/MainInspectorAdjustments.h"
#include "views/main/MainInspectorWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

AppSymbol symbolOf(MainInspectorPage page) {
    switch (page) {
    case MainInspectorPage::adjustments: return AppSymbol::settingsAdjustments;
    case MainInspectorPage::widgets: return AppSymbol::widgets;
    case MainInspectorPage::events: return AppSymbol::events;
    }
    return AppSymbol::events;
}

} // namespace

MainViewInspector::MainViewInspector(Models models, QWidget* parent)
    : QWidget(parent), sceneModel_(&models.sceneModel), picker_(new QButtonGroup(this)),
      eventsHeader_(new InspectorEventsHeader(models.eventStore, this)), pages_(new QStackedLayout),
      adjustments_(new InspectorAdjustmentsView(models.deviceSettings, models.recordingViewModel)),
      widgets_(new InspectorWidgetsView(models.sceneModel, models.recordingViewModel, models.portableSettings)),
      events_(new InspectorEventsView(models.eventStore)) {
    // The bar pinned to the top, the page under it at the default spacing.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The picker and the event filters, inset from the sides by the default.
    auto* bar = new QVBoxLayout;
    const QMargins inset = StyleMetrics::margins(*this);
    bar->setContentsMargins(inset.left(), 0, inset.right(), 0);
    bar->setSpacing(8);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    picker_->setExclusive(true);
    for (const auto page : MainInspectorPages::allCases) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setToolTip(MainInspectorPages::help(page));
        button->setAccessibleName(localized("COMMON_INSPECTOR_MAIN_TITLE"));
        button->setIcon(QIcon(ConnectionStatusStyle::symbol(symbolOf(page), palette().color(QPalette::ButtonText),
                                                            QSize(18, 18))));
        button->setIconSize(QSize(18, 18));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(28);
        picker_->addButton(button, int(page));
        buttons_.insert(int(page), button);
        segments->addWidget(button);
    }
    bar->addLayout(segments);
    bar->addWidget(eventsHeader_);
    column->addLayout(bar);

    pages_->addWidget(adjustments_);
    pages_->addWidget(widgets_);
    pages_->addWidget(events_);
    column->addLayout(pages_, 1);

    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) {
        if (sceneModel_) sceneModel_->setMainViewInspectorPage(static_cast<MainInspectorPage>(id));
    });
    connect(&models.sceneModel, &SceneViewModel::mainViewInspectorPageChanged, this, &MainViewInspector::redraw);
    redraw();
}

QWidget* MainViewInspector::currentPage() const { return pages_->currentWidget(); }

void MainViewInspector::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    sizeClass_ = sizeClass;
    leaveUnofferedPage();
    redraw();
}

void MainViewInspector::showEvent(QShowEvent* event) {
    leaveUnofferedPage();
    QWidget::showEvent(event);
}

void MainViewInspector::leaveUnofferedPage() {
    if (!sceneModel_) return;
    const auto page = sceneModel_->mainViewInspectorPage();
    if (page != MainInspectorPage::adjustments && !MainInspectorPages::isOffered(page, sizeClass_))
        sceneModel_->setMainViewInspectorPage(MainInspectorPage::adjustments);
}

void MainViewInspector::redraw() {
    if (!sceneModel_) return;
    const auto page = sceneModel_->mainViewInspectorPage();
    for (const auto each : MainInspectorPages::allCases) {
        auto* button = buttons_.value(int(each));
        button->setVisible(MainInspectorPages::isOffered(each, sizeClass_));
        button->setChecked(each == page);
    }
    eventsHeader_->setVisible(page == MainInspectorPage::events);
    if (page == MainInspectorPage::events && pages_->currentWidget() != events_) events_->collapseAll();
    switch (page) {
    case MainInspectorPage::adjustments: pages_->setCurrentWidget(adjustments_); break;
    case MainInspectorPage::widgets: pages_->setCurrentWidget(widgets_); break;
    case MainInspectorPage::events: pages_->setCurrentWidget(events_); break;
    }
}

} // namespace kestrin
