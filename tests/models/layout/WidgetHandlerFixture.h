#pragma once

// A live widget handler of kind W made over a host that answers with a
// chosen connection condition and counts the layers handed over, for the
// families' handler tests.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

namespace kestrin::test {

class FakeWidgetHost : public WidgetHandlerHost {
public:
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        ++lookups;
        return condition;
    }
    WidgetHandlerConnectionCondition condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::listening());
    mutable std::atomic<int> lookups{0};
};

template <class W, class H>
struct WidgetHandlerFixture {
    using Condition = WidgetHandlerConnectionCondition;
    std::shared_ptr<FakeWidgetHost> host = std::make_shared<FakeWidgetHost>();
    std::shared_ptr<W> widget = W::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    std::shared_ptr<H> handler;

    explicit WidgetHandlerFixture(Condition condition = Condition::available(ConnectionStatus::listening())) {
        host->condition = condition;
        widget->connection()->setConnectionId(QUuid::createUuid());
    }
    void make() {
        handler = std::dynamic_pointer_cast<H>(widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
        refresh();
    }
    void refresh() {
        const int before = host->lookups;
        onQueue([&] { handler->refreshConnectionCondition(); });
        EXPECT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    void reconfigure() {
        auto reconfiguration = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
        onQueue([&] { reconfiguration.apply(*handler); });
        refresh();
    }
    template <class F>
    void onQueue(F&& f) {
        widgetHandlerQueue()->sync(std::forward<F>(f));
    }
    QString text() {
        QString out;
        onQueue([&] { out = handler->text(); });
        return out;
    }
};

} // namespace kestrin::test
