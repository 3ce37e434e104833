// A live text handler of a fresh widget W, made on a host whose connection
// condition the test sets, with its layers counted.
#pragma once

#include "models/layout/LayoutTestSupport.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kestrin::test {

class ConditionHost : public WidgetHandlerHost {
public:
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        ++lookups;
        return condition;
    }
    WidgetHandlerConnectionCondition condition =
        WidgetHandlerConnectionCondition::available(ConnectionStatus::listening());
    mutable std::atomic<int> lookups{0};
};

// Replaces a widget's custom pieces (its style stays).
template <class W>
void setCustomPiecesOf(W& widget, const std::vector<std::int64_t>& pieces) {
    widget.customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(*W::description().components, pieces));
}

template <class W, class H>
struct TextHandlerFixture {
    std::shared_ptr<ConditionHost> host = std::make_shared<ConditionHost>();
    std::shared_ptr<W> widget = W::make(true, QPointF(0, 0), QSizeF(400, 60), WidgetAlignment::topLeading, true);
    std::shared_ptr<H> handler;
    Resolution resolution{1920, 1080};

    explicit TextHandlerFixture(WidgetHandlerConnectionCondition condition =
                                    WidgetHandlerConnectionCondition::available(ConnectionStatus::listening())) {
        host->condition = condition;
        widget->connection()->setConnectionId(QUuid::createUuid());
    }
    void make() {
        handler = std::dynamic_pointer_cast<H>(widget->makeHandler(widget->data(), resolution, host));
        ASSERT_TRUE(handler);
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
        refresh();
    }
    // The widget's edits, applied as the document applies them.
    void reconfigure() {
        auto reconfiguration = widget->makeReconfiguration(widget->data(), resolution);
        onQueue([&] { reconfiguration.apply(*handler); });
        refresh();
    }
    void refresh() {
        const int before = host->lookups;
        onQueue([&] { handler->refreshConnectionCondition(); });
        EXPECT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    template <class F>
    void onQueue(F&& f) {
        widgetHandlerQueue()->sync(std::forward<F>(f));
    }
    template <class M>
    QString shown(const M& value) {
        onQueue([&] { handler->update(value); });
        return text();
    }
    QString text() {
        QString out;
        onQueue([&] { out = handler->text(); });
        return out;
    }
};

} // namespace kestrin::test
