#pragma once

#include "app/ui/MainInspectorPage.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QStackedLayout;
class QToolButton;

namespace kestrin {

class DeviceSettings;
class EventStore;
class InspectorAdjustmentsView;
class InspectorEventsHeader;
class InspectorEventsView;
class InspectorWidgetsView;
class PortableSettings;
class RecordingViewModel;
class SceneViewModel;

// The inspector column of the main window: a segmented picker of the pages
// (adjustments, widgets, events) bound to the scene model's page, the event
// filters under it while the events page shows, and the page itself. The
// widgets page is not offered while the window is horizontally compact.
// Main thread; the page lives in the scene model.
class MainViewInspector : public QWidget {
    Q_OBJECT
public:
    struct Models {
        SceneViewModel& sceneModel;
        RecordingViewModel& recordingViewModel;
        PortableSettings& portableSettings;
        DeviceSettings& deviceSettings;
        EventStore& eventStore;
    };

    explicit MainViewInspector(Models models, QWidget* parent = nullptr);

    // Desktop windows have none; a compact one leaves the widgets page out.
    std::optional<HorizontalSizeClass> horizontalSizeClass() const { return sizeClass_; }
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);

    // The picker's segment of a page; hidden when the page is not offered.
    QToolButton* pageButton(MainInspectorPage page) const { return buttons_.value(int(page)); }
    InspectorEventsHeader* eventsHeader() const { return eventsHeader_; }
    InspectorAdjustmentsView* adjustmentsView() const { return adjustments_; }
    InspectorWidgetsView* widgetsView() const { return widgets_; }
    InspectorEventsView* eventsView() const { return events_; }
    // The page on screen.
    QWidget* currentPage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void leaveUnofferedPage();

    QPointer<SceneViewModel> sceneModel_;
    std::optional<HorizontalSizeClass> sizeClass_;
    QHash<int, QToolButton*> buttons_;
    QButtonGroup* picker_;
    InspectorEventsHeader* eventsHeader_;
    QStackedLayout* pages_;
    InspectorAdjustmentsView* adjustments_;
    InspectorWidgetsView* widgets_;
    InspectorEventsView* events_;
};

} // namespace kestrin
