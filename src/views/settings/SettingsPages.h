#pragma once

#include "app/ui/SettingsItems.h"

#include <functional>

class QLabel;
class QToolBar;
class QWidget;

namespace kestrin {

class AppCoordinator;
class DeviceSettings;
class PortableSettings;
class RecordingModel;
class SceneViewModel;

// What the settings window hands each page: the shared models.
struct SettingsContext {
    AppCoordinator& coordinator;
    SceneViewModel& scene;
    PortableSettings& portableSettings;
    RecordingModel* recordingModel = nullptr;
    DeviceSettings* deviceSettings = nullptr;
};

// The two columns of one sidebar page: its list and the editor of its
// selection. The window owns both; each follows the scene view model's
// selection of its page by itself.
struct SettingsPageViews {
    QWidget* content = nullptr;
    QWidget* detail = nullptr;
    // While a recording is starting, running or stopping the window disables
    // the detail, unless the detail takes no input then by itself, leaving
    // usable only what must stay so (the capture sources' popovers).
    bool detailLocksItselfWhileRecording = false;
};

// Each page registers the maker of its columns for its root item, from a
// file of its own, so the window names no page. A page not registered shows
// empty columns.
namespace SettingsPages {
using Maker = std::function<SettingsPageViews(SettingsContext& context, QWidget* parent)>;

struct Registration {
    Registration(SettingsRootItem item, Maker maker);
};

const Maker* maker(SettingsRootItem item);

// The navigation title of a page's list, in the heading every page's list
// shows above or beside its commands.
QLabel* listTitle(SettingsRootItem item, QWidget* parent);
// The title at the leading end of a list's tool bar, its commands after it at
// the trailing end.
QLabel* addListTitle(SettingsRootItem item, QToolBar& bar);
// A list with its title above it, for a list that has no commands beside it.
QWidget* titledList(SettingsRootItem item, QWidget* list, QWidget* parent);
} // namespace SettingsPages

} // namespace kestrin
