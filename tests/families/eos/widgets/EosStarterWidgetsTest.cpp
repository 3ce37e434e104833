// A new show's starter widgets, live on its disabled Eos connection, draw
// the connection's placeholder as the status label says it, once, and no
// wording around it.
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace eos_starter_widgets_test {
namespace {

TEST(EosStarterWidgets, ANewShowDrawsTheDisabledPlaceholderOncePerWidget) {
    auto document = PortableSettings::makeDefault();
    auto model = CompositionModel::make(nullptr, document.get());
    document->setCompositionModel(model);
    const auto composition = document->compositions().at(1);
    model->activate(composition.get());
    test::spinFor(std::chrono::milliseconds(50)); // the condition look-ups on main
    widgetHandlerQueue()->sync([] {});
    const QString disabled = localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL");
    int shown = 0;
    for (const auto& widget : composition->widgets()) {
        if (!widget->connection()) continue;
        QString text;
        widgetHandlerQueue()->sync([&] {
            if (const auto handler = std::dynamic_pointer_cast<WidgetTextHandler>(model->handler(widget->id())))
                text = handler->text();
        });
        EXPECT_EQ(text, disabled) << widget->name().toStdString();
        ++shown;
    }
    EXPECT_EQ(shown, 2);

    // Any widget on a disabled connection says the same, not "… on Disabled".
    const auto condition = WidgetHandlerConnectionCondition::available(ConnectionStatus::disabled());
    EXPECT_EQ(condition.placeholderText(), disabled);
    model->activate(nullptr);
    widgetHandlerQueue()->sync([] {});
}

} // namespace
} // namespace eos_starter_widgets_test
} // namespace kestrin
