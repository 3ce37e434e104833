// Doubles for the widget framework tests: a connection and its document, a
// settings document that counts what widgets ask of it, a layer sink, and a
// small text widget family that has every part.
#pragma once

#include "foundation/SerialQueue.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetDocument.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionDocument.h"
#include "support/FakeConnection.h"
#include "support/WithdrawnKinds.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrin::test {

class FakeConnectionDocument : public ConnectionDocument {
public:
    std::vector<EquatableConnection> list;
    const std::vector<EquatableConnection>& connections() const override { return list; }
    const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const override { return actions_; }
    SACNOutputConnection& sACNOutputConnection() override { return output_; }
    std::optional<std::int64_t> effectiveOSCActionsId() const override { return std::nullopt; }
    QString deviceName() const override { return {}; }
    bool loadingShow() const override { return false; }
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>&) override {}
    // What the settings document does when a connection's status changed.
    std::function<void(const QUuid&)> reconfigured;
    void reconfigureWidgets(const QUuid& connectionId) override {
        if (reconfigured) reconfigured(connectionId);
    }
    void applyToNetworkModel(const std::shared_ptr<ConnectionBase>&,
                             void (NetworkModel::*)(const std::shared_ptr<ConnectionBase>&)) override {}
    void scheduleSave(bool, bool) override {}

private:
    std::vector<std::shared_ptr<ActionsConnection>> actions_;
    SACNOutputConnection output_;
};

// Counts the settings document's side of widget edits.
class CountingWidgetDocument : public WidgetDocument {
public:
    std::vector<std::vector<QUuid>> applied;
    int added = 0;
    int removed = 0;
    int saves = 0;
    void applyWidgetsChange(const std::vector<QUuid>& ids, bool) override { applied.push_back(ids); }
    void addWidgetHandler(Widget&) override { ++added; }
    void removeWidgetHandler(Widget&) override { ++removed; }
    void scheduleSave(bool, bool) override { ++saves; }
};

// Keeps every layer handed over, for the ids that have a slot.
class LayerSinkProbe : public CompositionLayerSink {
public:
    struct Entry {
        std::shared_ptr<const CompositionLayer> layer;
        QUuid id;
    };

    void updateCompositionLayer(std::shared_ptr<const CompositionLayer> layer, const QUuid& id,
                                std::function<void()> completion) override {
        std::lock_guard lock(mutex_);
        if (!slots_.count(id)) return;
        entries_.push_back({std::move(layer), id});
        if (completion) widgetHandlerQueue()->async(std::move(completion));
    }
    // One call of a handler that draws several layers.
    struct Slots {
        QUuid id;
        std::optional<std::set<std::uint16_t>> removing;
        std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>> layers;
    };
    void updateCompositionLayers(std::optional<std::set<std::uint16_t>> removing,
                                 std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>> layers,
                                 const QUuid& id, std::function<void()> completion) override {
        std::lock_guard lock(mutex_);
        if (!slots_.count(id)) return;
        slotCalls_.push_back({id, std::move(removing), std::move(layers)});
        if (completion) widgetHandlerQueue()->async(std::move(completion));
    }
    std::vector<Slots> slotCalls() const {
        std::lock_guard lock(mutex_);
        return slotCalls_;
    }
    void setCompositionHandlerOffsets(const CompositionHandlerOffsets& offsets, bool sortLayers) override {
        std::lock_guard lock(mutex_);
        slots_.clear();
        for (const auto& [id, offset] : offsets) slots_.insert(id);
        tables_.push_back({offsets, sortLayers});
        calls_.push_back("offsets");
    }
    void removeCompositionLayers(const std::vector<QUuid>& ids) override {
        std::lock_guard lock(mutex_);
        for (const auto& id : ids) slots_.erase(id);
        calls_.push_back("remove");
    }
    void removeAllCompositionLayers() override {
        std::lock_guard lock(mutex_);
        slots_.clear();
        calls_.push_back("removeAll");
    }
    struct Table {
        CompositionHandlerOffsets offsets;
        bool sortLayers;
    };
    std::vector<Table> tables() const {
        std::lock_guard lock(mutex_);
        return tables_;
    }
    // The table and layer requests in the order they arrived.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    mutable std::mutex mutex_;
    std::set<QUuid> slots_;
    std::vector<Entry> entries_;
    std::vector<Slots> slotCalls_;
    std::vector<Table> tables_;
    std::vector<std::string> calls_;
};

// The kind whose family the test family stands in for, outside the families'
// own tests (see the listener in LayoutTestSupport.cpp).
constexpr WidgetKind testKind = WidgetKind::qLabLatestElapsed;
const WidgetComponentFamily& testComponents();

class TestTextWidgetHandler : public WidgetTextHandler {
public:
    using WidgetTextHandler::WidgetTextHandler;
    int configured = 0;
};

// A text widget with every part: common, placement, alignable, connection,
// custom style, text format and colours, plus a custom label of its own.
class TestTextWidget : public Widget {
public:
    TestTextWidget(std::unique_ptr<WidgetCommon> common, std::unique_ptr<WidgetPlacement> placement,
                   std::unique_ptr<WidgetAlignableCommon> alignable, std::unique_ptr<WidgetConnectionCommon> connection,
                   std::unique_ptr<WidgetCustomStyleCommon> style, std::unique_ptr<WidgetTextFormatCommon> format,
                   std::unique_ptr<WidgetTextColorCommon> colors, QString label);

    static std::shared_ptr<TestTextWidget> make(bool enabled = false, std::optional<QPointF> location = std::nullopt,
                                                QSizeF size = {480, 240},
                                                WidgetAlignment alignment = WidgetAlignment::topLeading);
    static std::shared_ptr<Widget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                          std::optional<ResolutionPreset> preset);
    static std::shared_ptr<Widget> duplicate(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<Widget> convert(Widget& source);

    WidgetKind kind() const override { return testKind; }
    WidgetCommon& common() override { return *common_; }
    WidgetPlacement& placement() override { return *placement_; }
    WidgetAlignableCommon* alignable() override { return alignable_.get(); }
    WidgetConnectionCommon* connection() override { return connection_.get(); }
    WidgetCustomStyleCommon* customStyle() override { return style_.get(); }
    WidgetTextFormatCommon* textFormat() override { return format_.get(); }
    WidgetTextColorCommon* textColor() override { return colors_.get(); }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;
    void refreshListSubtitle() override { common_->setListSubtitle(style_->subtitle()); }
    std::optional<QString> makeFormatterText() const override { return style_->formatterText(); }
    QString customLabel() const override { return label_; }
    void connectionDidChange() override {
        ++connectionChanges;
        Widget::connectionDidChange();
    }

    int connectionChanges = 0;

private:
    std::unique_ptr<WidgetCommon> common_;
    std::unique_ptr<WidgetPlacement> placement_;
    std::unique_ptr<WidgetAlignableCommon> alignable_;
    std::unique_ptr<WidgetConnectionCommon> connection_;
    std::unique_ptr<WidgetCustomStyleCommon> style_;
    std::unique_ptr<WidgetTextFormatCommon> format_;
    std::unique_ptr<WidgetTextColorCommon> colors_;
    QString label_;
};

// Counts the emissions of one signal while it lives.
class SignalCount {
public:
    template <class O, class S>
    SignalCount(O* object, S signal) {
        connection_ = QObject::connect(object, signal, [this] { ++count_; });
    }
    ~SignalCount() { QObject::disconnect(connection_); }
    int count() const { return count_; }

private:
    int count_ = 0;
    QMetaObject::Connection connection_;
};

// Runs everything queued on the widget handler queue so far.
void drainWidgetQueue();

} // namespace kestrin::test
