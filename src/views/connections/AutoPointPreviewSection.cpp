#include "views/connections/AutoPointPreviewSection.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/network/NetworkModel.h"
#include "models/network/automation/AutomationConnectionHandler.h"
#include "models/network/automation/AutomationConnectionInput.h"
#include "models/settings/PortableSettings.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/connections/AutoPointGrid.h"
#include "views/settings/SettingsPages.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace kestrin {

namespace {
AutoPointGrid::Block blockOf(const AutoPointObservable& point) {
    AutoPointGrid::Block block;
    block.address = point.address();
    block.systemName = point.systemName().value_or(QString());
    block.heading = point.address();
    if (point.name() && !point.name()->isEmpty()) block.heading += QStringLiteral(" (") + *point.name() + u')';
    const auto position = point.position();
    const auto rotation = point.rotation();
    for (std::size_t i = 0; i < 3; ++i) {
        block.position[i] = autoPointBlockNumber(position[i]);
        block.rotation[i] = autoPointBlockNumber(rotation[i]);
    }
    return block;
}

// The settings window, shown and brought to the front; it is made with the main window.
void raiseSettingsWindow() {
    for (auto* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("settings")) continue;
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
}
} // namespace

AutoPointPreviewSection::AutoPointPreviewSection(AutomationConnectionInput* store, MakeWidget makeWidget,
                                                 QWidget* parent)
    : AutoPointPreviewSection(FindStore([kept = QPointer<AutomationConnectionInput>(store)] { return kept.data(); }),
                              std::move(makeWidget), parent) {}

AutoPointPreviewSection::AutoPointPreviewSection(FindStore findStore, MakeWidget makeWidget, QWidget* parent)
    : FormSection(localized("CONNECTION_COMMON_TRACKER_PREVIEW_SECTION_TITLE"), parent),
      findStore_(std::move(findStore)), makeWidget_(std::move(makeWidget)) {
    setObjectName(QStringLiteral("autoPointPreviewSection"));
    setHeaderSymbol(ConnectionStatusStyle::symbol(AppSymbol::connectionPreview, palette().color(QPalette::WindowText),
                                                  QSize(16, 16)));
    setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::connectionPreview)));
    placeholder_ = new QLabel(localized("CONNECTION_COMMON_TRACKER_PREVIEW_NONE"));
    placeholder_->setObjectName(QStringLiteral("autoPointPreviewPlaceholder"));
    placeholder_->setTextFormat(Qt::PlainText);
    addWidget(placeholder_);
    grid_ = new AutoPointGrid;
    // Both stores carry the source system's name.
    grid_->setShowsSystemName(true);
    grid_->setOffersWidget(bool(makeWidget_));
    connect(grid_, &AutoPointGrid::createWidgetRequested, this, [this](const QString& address) {
        if (makeWidget_) makeWidget_(address);
    });
    addWidget(grid_);
    count_ = new QPushButton;
    count_->setObjectName(QStringLiteral("autoPointCountButton"));
    count_->setFlat(true);
    countRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_TRACKER_PREVIEW_BUTTON_TITLE"), count_);
    countRow_->setObjectName(QStringLiteral("autoPointCountRow"));
    countRow_->hide();
    addRow(countRow_);
    connect(count_, &QPushButton::clicked, this, [this] {
        if (const auto to = route()) Q_EMIT navigate(*to);
    });
    redraw_.setSingleShot(true);
    redraw_.setInterval(100);
    connect(&redraw_, &QTimer::timeout, this, &AutoPointPreviewSection::redraw);
    refind();
    follow();
}

AutoPointPreviewSection::~AutoPointPreviewSection() { stopFollowing(); }

void AutoPointPreviewSection::stopFollowing() {
    if (!store_) return;
    disconnect(store_, nullptr, this, nullptr);
    store_->stopFollowing();
    store_.clear();
}

AutomationConnectionInput* AutoPointPreviewSection::store() const { return store_.data(); }

void AutoPointPreviewSection::refind() {
    AutomationConnectionInput* found = findStore_ ? findStore_() : nullptr;
    if (found == store_.data()) return;
    stopFollowing();
    store_ = found;
    if (store_) {
        connect(store_, &AutomationConnectionInput::pointsChanged, this, &AutoPointPreviewSection::follow);
        // The store keeps its main-thread list only while followed; it
        // comes with every point held so far.
        store_->startFollowing();
    }
    follow();
}

void AutoPointPreviewSection::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    compact_ = sizeClass == HorizontalSizeClass::compact;
    // The blocks stand in the page the count row leads to.
    if (!connectionId_) grid_->setHorizontalSizeClass(sizeClass);
    redraw();
}

void AutoPointPreviewSection::setConnectionId(const QUuid& connectionId) {
    connectionId_ = connectionId;
    redraw();
}

std::optional<Route> AutoPointPreviewSection::route() const {
    if (!connectionId_) return std::nullopt;
    return Route::connectionDestination(SettingsConnectionDestination::automationInputs(*connectionId_));
}

void AutoPointPreviewSection::follow() {
    if (store_)
        for (auto* point : store_->points()) {
            // Reconnecting the same point is harmless: unique connections.
            connect(point, &AutoPointObservable::positionChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
            connect(point, &AutoPointObservable::rotationChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
            connect(point, &AutoPointObservable::nameChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
            connect(point, &AutoPointObservable::systemNameChanged, this, &AutoPointPreviewSection::schedule,
                    Qt::UniqueConnection);
        }
    redraw();
}

void AutoPointPreviewSection::schedule() {
    if (!redraw_.isActive()) redraw_.start();
}

void AutoPointPreviewSection::redraw() {
    std::vector<AutoPointGrid::Block> blocks;
    if (store_) {
        blocks.reserve(store_->points().size());
        for (const auto* point : store_->points()) blocks.push_back(blockOf(*point));
    }
    // Without a running handler nothing stands under the header.
    const bool counted = compact_ && connectionId_;
    countRow_->setVisible(counted && store_);
    if (counted && store_) count_->setText(QString::number(blocks.size()));
    placeholder_->setVisible(!counted && store_ && blocks.empty());
    grid_->setVisible(!counted && !blocks.empty());
    grid_->setBlocks(std::move(blocks));
}

QStringList AutoPointPreviewSection::rowTexts() const {
    QStringList rows;
    for (const auto& block : grid_->blocks()) {
        QStringList parts{block.systemName, block.heading};
        parts << QStringList(block.position.begin(), block.position.end()).join(u' ');
        parts << QStringList(block.rotation.begin(), block.rotation.end()).join(u' ');
        rows << parts.join(u'|');
    }
    return rows;
}

AutoPointPreviewSection::MakeWidget autoPointWidgetMaker(SettingsContext& context,
                                                         std::weak_ptr<Connection> connection) {
    return [document = QPointer<PortableSettings>(&context.portableSettings),
            scene = QPointer<SceneViewModel>(&context.scene), connection](const QString& address) {
        const auto bound = connection.lock();
        auto* composition = document ? document->activeComposition() : nullptr;
        if (!bound || !composition) return;
        const auto widget = composition->addTrackerWidget(bound->kind(), address, bound->id());
        if (!widget) return;
        if (scene) scene->showSettingsWidgetsItem(SettingsWidgetsItem::widget(widget->id()));
        raiseSettingsWindow();
    };
}

AutomationConnectionInput* automationInputFor(NetworkModel& model, ConnectionKind kind, const QUuid& connectionId) {
    for (const auto& handler : model.handlers(kind)) {
        // The first whose connection is still there and is this one.
        if (!handler || handler->connectionId() != connectionId || !handler->connection()) continue;
        if (auto* position = dynamic_cast<AutomationConnectionHandler*>(handler.get())) return &position->automationInput();
    }
    return nullptr;
}

AutoPointPreviewSection* makeAutoPointPreview(NetworkModel& model, Connection& connection,
                                              AutoPointPreviewSection::MakeWidget makeWidget, QWidget* parent) {
    const ConnectionKind kind = connection.kind();
    const QUuid id = connection.id();
    auto* preview = new AutoPointPreviewSection(
        [model = QPointer<NetworkModel>(&model), edited = QPointer<ConnectionBase>(&connection), kind,
         id]() -> AutomationConnectionInput* {
            if (!model || !edited || !edited->enabled()) return nullptr;
            return automationInputFor(*model, kind, id);
        },
        std::move(makeWidget), parent);
    preview->setConnectionId(id);
    QObject::connect(&model, qOverload<ConnectionKind>(&NetworkModel::handlersChanged), preview,
                     [preview, kind](ConnectionKind changed) {
                         if (changed == kind) preview->refind();
                     });
    QObject::connect(&connection, &ConnectionBase::settingsChanged, preview, &AutoPointPreviewSection::refind);
    return preview;
}

} // namespace kestrin
