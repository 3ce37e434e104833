#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

class AppCoordinator;
class NetworkModel;
class SceneViewModel;
class SettingsDocumentCommands;

// What a screen may need to be drawn for the gallery: the application's
// models over a fixture document in a private support root, made by the
// gallery program. Main thread.
class GalleryContext {
public:
    virtual ~GalleryContext() = default;
    virtual AppCoordinator& coordinator() = 0;
    virtual SceneViewModel& scene() = 0;
    virtual SettingsDocumentCommands& commands() = 0;
    // A network model of its own, whose interfaces a screen may set.
    virtual NetworkModel& networkModel() = 0;
};

// One screen of the gallery: its name (the picture files' prefix), the states
// it is drawn in (empty, typical, many items, long and right-to-left texts,
// errors shown ...) and how to make it in a state. Each becomes
// "<name>-<state>.png".
struct GalleryScreen {
    QString name;
    std::vector<QString> states;
    // A top-level widget showing the screen in that state.
    std::function<std::unique_ptr<QWidget>(GalleryContext&, const QString& state)> make;
    // The size the picture is taken at; empty: the screen's own size hint.
    QSize size;
};

// Every screen that registered itself. A screen adds itself with a
// namespace-scope GalleryRegistration in a file of its own folder; the
// gallery lists nothing by hand.
class GalleryRegistry {
public:
    static const std::vector<GalleryScreen>& screens();
    static void add(GalleryScreen screen);
};

struct GalleryRegistration {
    explicit GalleryRegistration(GalleryScreen screen) { GalleryRegistry::add(std::move(screen)); }
};

} // namespace kestrin
