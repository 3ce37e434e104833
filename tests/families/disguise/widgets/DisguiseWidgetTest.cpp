// The disguise widget: the custom OSC widget's twin, whose "@" references
// read arguments, and conversions between the two that keep the pattern.
#include "models/layout/TextHandlerFixture.h"

#include "families/customosc/widgets/CustomOSCWidget.h"
#include "families/disguise/widgets/DisguiseWidget.h"
#include "families/disguise/widgets/DisguiseWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace disguise_widget_test {
namespace {

using Fixture = test::TextHandlerFixture<DisguiseWidget, DisguiseWidgetHandler>;

TEST(DisguiseWidgetHandler, AddressReferencesReadArguments) {
    Fixture f;
    f.widget->setVariablePattern("%2@1|%2:1|%2:2");
    f.make();
    OSCVariableTable table;
    table[1] = {{OSCArguments::string("Act 1")}, {}};
    EXPECT_EQ(f.shown(table), "Act 1|Act 1|");
}

TEST(DisguiseWidget, ConversionsKeepThePatternAndDropTheConnection) {
    const auto custom = CustomOSCWidget::make(true, QPointF(5, 5), QSizeF(300, 60), WidgetAlignment::center, true);
    custom->setVariablePattern("Track %2:1");
    custom->connection()->setConnectionId(QUuid::createUuid());
    const auto disguise = DisguiseWidget::converting(*custom);
    EXPECT_EQ(disguise->kind(), WidgetKind::disguise);
    EXPECT_EQ(disguise->variablePattern(), "Track %2:1");
    EXPECT_EQ(disguise->connection()->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    const auto back = CustomOSCWidget::converting(*disguise);
    EXPECT_EQ(back->variablePattern(), "Track %2:1");
    EXPECT_FALSE(DisguiseWidget::duplicating(*custom, true, std::nullopt));
    EXPECT_EQ(DisguiseWidget::make(true, std::nullopt, QSizeF(300, 60), WidgetAlignment::center, true)->encode().at("name"),
              localized("WIDGET_DISGUISE_TITLE").toStdString());
}

} // namespace
} // namespace disguise_widget_test
} // namespace kestrin
