// The QLab latest-cue, latest-elapsed and playhead editors in the gallery:
// over one widget, over a mixed selection of two (one icon switch apart), with a custom style, and
// bound to a connection whose found workspace offers its cue lists (one of
// them lost since the widget chose it).
#include "app/AppCoordinator.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/views/QLabSingleCueWidgetEditors.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <set>

namespace kestrin {
namespace {

using C = QLabLatestCustomComponent;
using E = QLabLatestElapsedCustomComponent;
const std::vector<std::int64_t> customPieces{std::int64_t(C::listName), std::int64_t(C::delimiterColon),
                                             std::int64_t(C::delimiterSpace), std::int64_t(C::number),
                                             std::int64_t(C::delimiterSpace), std::int64_t(C::name),
                                             std::int64_t(C::delimiterSpace), std::int64_t(C::duration)};
const std::vector<std::int64_t> elapsedPieces{std::int64_t(E::listName), std::int64_t(E::delimiterSpace),
                                              std::int64_t(E::elapsedTitle), std::int64_t(E::delimiterColon),
                                              std::int64_t(E::delimiterSpace), std::int64_t(E::hhmmss)};
const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom"),
                                  QStringLiteral("lists"), QStringLiteral("missing")};

// The editor over widgets of the gallery's document bound to a QLab
// connection whose workspace, found by the application's service, holds
// "Main" and "Sound"; the first widget follows "Sound", or when missing, a
// list QLab no longer has.
// The picture takes back the connection and the server it added.
template <class W, class Editor>
class GalleryListsSheet : public QWidget {
public:
    GalleryListsSheet(PortableSettings& document, NetworkModel& network, std::vector<std::shared_ptr<W>> widgets,
                      bool missing)
        : document_(document), widgets_(std::move(widgets)) {
        service_ = network.service<QLabService>();
        const QUuid sound = QUuid::createUuid();
        auto connection = std::dynamic_pointer_cast<QLabConnection>(document.addConnection(ConnectionKind::qLab));
        if (connection && service_) {
            added_.insert(connection->id());
            connection->info().setName(QStringLiteral("Evening Show"));
            server_ = service_->addFoundServer(
                QLabEndpoint::service(QStringLiteral("Booth Mac"), QStringLiteral("127.0.0.1"), 53000));
            if (server_) {
                QLabReplyWorkspace record;
                record.id = QUuid::createUuid();
                record.displayName = QStringLiteral("Evening Show");
                record.version = QStringLiteral("5.4.1");
                server_->applyWorkspaces({record});
                const auto& workspace = server_->workspaces().front();
                workspace->setCueLists({{QUuid::createUuid(), QStringLiteral("Main")}, {sound, QStringLiteral("Sound")}});
                connection->setWorkspaceId(workspace->id());
            }
            for (const auto& widget : widgets_) widget->connection()->setConnectionId(connection->id());
            widgets_.front()->setCueList(missing ? QUuid::createUuid() : sound);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(new Editor(WidgetEditorProxy<W>{widgets_}, &document_));
        layout->addStretch(1);
    }
    ~GalleryListsSheet() override {
        if (!added_.empty()) document_.removeConnections(added_);
        if (server_) server_->applyWorkspaces({});
    }
    QSize sizeHint() const override { return {420, std::max(QWidget::sizeHint().height(), 360)}; }

private:
    PortableSettings& document_;
    std::vector<std::shared_ptr<W>> widgets_;
    std::shared_ptr<QLabService> service_;
    std::shared_ptr<QLabServer> server_;
    std::set<QUuid> added_;
};

// The sheet of the state: the widgets made by second (for the mixed states)
// and the kind's custom pieces.
template <class W, class Editor>
std::unique_ptr<QWidget> sheetFor(GalleryContext& context, const QString& state, const WidgetComponentFamily& family,
                                  const std::vector<std::int64_t>& pieces,
                                  const std::function<void(W&)>& second) {
    std::vector<std::shared_ptr<W>> widgets{sheetWidget<W>()};
    if (state == QLatin1String("mixed") || state == QLatin1String("custom")) {
        auto other = sheetWidget<W>();
        second(*other);
        widgets.push_back(other);
    }
    if (state == QLatin1String("custom")) setCustomPieces(widgets, family, pieces);
    if (state == QLatin1String("lists") || state == QLatin1String("missing"))
        return std::make_unique<GalleryListsSheet<W, Editor>>(*context.coordinator().portableSettings(),
                                                              *context.coordinator().networkModel(), std::move(widgets),
                                                              state == QLatin1String("missing"));
    return widgetEditorSheet<Editor>(widgets);
}

const GalleryRegistration latestEditor{GalleryScreen{
    QStringLiteral("q-lab-latest-widget-editor"), states,
    [](GalleryContext& context, const QString& state) {
        return sheetFor<QLabLatestWidget, QLabLatestWidgetEditor>(
            context, state, qLabLatestCustomComponents(), customPieces,
            [](QLabLatestWidget& w) {
                w.setCueType(QLabCueType::video);
                w.setShowContinueModeIcon(false);
            });
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("q-lab-latest-elapsed-widget-editor"), states,
    [](GalleryContext& context, const QString& state) {
        return sheetFor<QLabLatestElapsedWidget, QLabLatestElapsedWidgetEditor>(
            context, state, qLabLatestElapsedCustomComponents(), elapsedPieces,
            [](QLabLatestElapsedWidget& w) {
                w.setPrevious(true);
                w.setShowTypeIcon(false);
            });
    },
    {}}};

const GalleryRegistration playheadEditor{GalleryScreen{
    QStringLiteral("q-lab-playhead-widget-editor"), states,
    [](GalleryContext& context, const QString& state) {
        return sheetFor<QLabPlayheadWidget, QLabPlayheadWidgetEditor>(
            context, state, qLabLatestCustomComponents(), customPieces,
            [](QLabPlayheadWidget& w) {
                w.setPrevious(true);
                w.setShowContinueModeIcon(false);
            });
    },
    {}}};

} // namespace
} // namespace kestrin
