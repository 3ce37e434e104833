#pragma once

#include "app/AppCoordinator.h"
#include "views/gallery/GalleryRegistry.h"

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrin {

class Connection;

// The states every connection editor's gallery screen shows: "default" (a
// new connection), "listening" (named, enabled on en-kt0, listening) and
// "long-texts" (a long right-to-left name with markup, a long failure).
void applyGalleryConnectionState(Connection& connection, const QString& state);

// The editor of a connection of class C in a window that keeps the
// connection as long as the picture is taken.
template <class C, class Editor>
class ConnectionEditorGalleryWindow : public QWidget {
public:
    ConnectionEditorGalleryWindow(std::shared_ptr<C> connection, NetworkModel& network)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new Editor(*connection_, network));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<C> connection_;
};

// The screen: a connection from make, the common state, then the family's
// own settings for that state (family).
template <class C, class Editor>
GalleryScreen connectionEditorScreen(QString name, std::function<std::shared_ptr<C>()> make,
                                     std::function<void(C&, const QString&)> family) {
    return GalleryScreen{
        std::move(name),
        {QStringLiteral("default"), QStringLiteral("listening"), QStringLiteral("long-texts")},
        [make, family](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
            auto connection = make();
            applyGalleryConnectionState(*connection, state);
            if (family) family(*connection, state);
            return std::make_unique<ConnectionEditorGalleryWindow<C, Editor>>(connection,
                                                                             *context.coordinator().networkModel());
        },
        QSize(640, 760)};
}

} // namespace kestrin
