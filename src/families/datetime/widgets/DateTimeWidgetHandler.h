#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/datetime/widgets/DateTimeFormatter.h"

#include <chrono>
#include <optional>

namespace kestrin {

// What a date/time handler is made or reconfigured with.
struct DateTimeWidgetHandlerSettings {
    WidgetData data;
    std::optional<WidgetAlignableData> alignable;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
};

// The live object behind one date/time widget: on every heartbeat tick it
// formats the tick's instant and hands a new layer over only when the text
// changed. Made on the main thread, then touched only on the widget handler
// queue; it keeps no timer of its own.
class DateTimeWidgetHandler : public WidgetTextHandler, public WidgetDateTimeHandler {
public:
    DateTimeWidgetHandler(const DateTimeWidgetHandlerSettings& settings, const Resolution& resolution,
                          std::weak_ptr<WidgetHandlerHost> composition);

    // Takes the widget's settings again and draws the waiting text at once,
    // until the next tick.
    void configure(const DateTimeWidgetHandlerSettings& settings, const Resolution& resolution);
    void tick(std::chrono::system_clock::time_point date) override;
    // Called once the handler is installed: it has no connection, so this
    // only puts its current text over the picture before the first tick.
    void refreshConnectionCondition() override;

private:
    void apply(const DateTimeWidgetHandlerSettings& settings, const Resolution& resolution);

    DateTimeFormatter formatter_;
};

} // namespace kestrin
