#include "models/layout/composition/CompositionModel.h"

#include "models/layout/widgets/Widget.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionDocument.h"

namespace kestrin {

CompositionModel::CompositionModel(std::shared_ptr<CompositionLayerSink> sink, ConnectionDocument* connections)
    : sink_(std::move(sink)), connections_(connections), context_(std::make_unique<QObject>()) {}

CompositionModel::~CompositionModel() = default;

void CompositionModel::addHandler(Widget& widget, const Resolution& resolution) {
    auto handler = widget.makeHandler(widget.data(), resolution, weak_from_this());
    if (!handler) return;
    if (auto id = widget.connectionId()) observe(*id);
    const QUuid id = widget.id();
    widgetHandlerQueue()->async([self = shared_from_this(), id, handler] {
        self->handlers_[id] = handler;
        if (self->sink_) self->sink_->addCompositionLayers({id});
        handler->refreshConnectionCondition();
    });
}

void CompositionModel::removeHandler(const QUuid& widgetId) {
    widgetHandlerQueue()->async([self = shared_from_this(), widgetId] {
        if (self->handlers_.erase(widgetId) && self->sink_) self->sink_->removeCompositionLayers({widgetId});
    });
}

void CompositionModel::reconfigure(const std::vector<Widget*>& widgets, const Resolution& resolution) {
    std::vector<WidgetReconfiguration> changes;
    for (auto* widget : widgets) {
        changes.push_back(widget->makeReconfiguration(widget->data(), resolution));
        if (auto id = widget->connectionId()) observe(*id);
    }
    widgetHandlerQueue()->async([self = shared_from_this(), changes = std::move(changes)] {
        for (const auto& change : changes) {
            const auto found = self->handlers_.find(change.widgetId);
            if (found == self->handlers_.end()) continue;
            change.apply(*found->second);
            found->second->refreshConnectionCondition();
        }
    });
}

void CompositionModel::refreshConnection(const QUuid& connectionId) {
    widgetHandlerQueue()->async([self = shared_from_this(), connectionId] {
        for (const auto& [id, handler] : self->handlers_) {
            if (handler->connectionId() == connectionId) handler->refreshConnectionCondition();
        }
    });
}

std::shared_ptr<WidgetHandler> CompositionModel::handler(const QUuid& widgetId) const {
    const auto found = handlers_.find(widgetId);
    return found == handlers_.end() ? nullptr : found->second;
}

bool CompositionModel::isInstalled(const WidgetHandler& handler) const {
    const auto found = handlers_.find(handler.id());
    return found != handlers_.end() && found->second.get() == &handler;
}

WidgetHandlerConnectionCondition CompositionModel::connectionCondition(const QUuid& connectionId) const {
    if (!connections_) return WidgetHandlerConnectionCondition::unassigned();
    for (const auto& entry : connections_->connections()) {
        const auto& connection = entry.connection;
        if (connection && connection->id() == connectionId) {
            return WidgetHandlerConnectionCondition::available(connection->info().status());
        }
    }
    return WidgetHandlerConnectionCondition::unassigned();
}

void CompositionModel::observe(const QUuid& connectionId) {
    if (!connections_ || observed_.count(connectionId)) return;
    for (const auto& entry : connections_->connections()) {
        const auto& connection = entry.connection;
        if (!connection || connection->id() != connectionId) continue;
        auto* info = &connection->info();
        observed_[connectionId] = info->status().statusCase() == ConnectionStatus::Case::disabled;
        const std::weak_ptr<CompositionModel> weak = weak_from_this();
        QObject::connect(info, &ConnectionInfo::statusChanged, context_.get(), [weak, info, connectionId] {
            const auto self = weak.lock();
            if (!self) return;
            const bool disabled = info->status().statusCase() == ConnectionStatus::Case::disabled;
            auto& was = self->observed_[connectionId];
            if (was == disabled) return;
            was = disabled;
            self->refreshConnection(connectionId);
        });
        return;
    }
}

} // namespace kestrin
