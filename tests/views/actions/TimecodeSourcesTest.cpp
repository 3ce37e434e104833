// The sources rows of the timecode actions editor over the coordinator's
// show: each follows its connection or actions source while it is shown, a
// rename, a change of status and a switch turned elsewhere alike.
#include "app/AppCoordinator.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/network/Connection.h"
#include "models/network/TimecodeActionsConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/TimecodeActionsEditor.h"
#include "views/forms/Stepper.h"

#include "support/Fixtures.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace kestrin {
namespace {

// What a source row shows: the name beside the switch and the picture.
struct ShownRow {
    QString name;
    QImage picture;
};

ShownRow shown(const SwitchButton& toggle) {
    ShownRow row;
    for (const auto* label : toggle.parentWidget()->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            row.picture = label->pixmap().toImage();
        else
            row.name = label->text();
    }
    return row;
}

class TimecodeSourcesTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator_ = std::make_unique<AppCoordinator>();
    }
    void TearDown() override {
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    PortableSettings& document() const { return *coordinator_->portableSettings(); }

    std::unique_ptr<AppCoordinator> coordinator_;
};

TEST_F(TimecodeSourcesTest, EachRowFollowsItsSourceNameStatusAndSwitch) {
    const auto connection = document().addConnection(ConnectionKind::midi);
    ASSERT_TRUE(connection);
    const auto sourceId = document().addActionsConnection(ActionsConnectionKind::midi);
    ASSERT_TRUE(sourceId);
    std::shared_ptr<ConnectionBase> source;
    for (const auto& s : document().actionsConnections())
        if (s->id() == *sourceId) source = s;
    ASSERT_TRUE(source);

    TimecodeActionsEditor editor(document());
    editor.resize(640, 720);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ASSERT_EQ(editor.connectionSwitches().size(), 1u);
    ASSERT_EQ(editor.sourceSwitches().size(), 1u);

    const struct {
        const char* what;
        std::shared_ptr<ConnectionBase> object;
        SwitchButton* toggle;
    } rows[] = {{"connection", connection, editor.connectionSwitches()[0]},
                {"actions source", source, editor.sourceSwitches()[0]}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto& timecode = dynamic_cast<TimecodeActionsConnection&>(*row.object);

        row.object->info().setName(QStringLiteral("Desk <b>B</b>"));
        EXPECT_EQ(shown(*row.toggle).name, QStringLiteral("Desk <b>B</b>"));
        EXPECT_EQ(row.toggle->accessibleName(), QStringLiteral("Desk <b>B</b>"));

        row.object->info().setStatus(ConnectionStatus::listening());
        const QImage live = shown(*row.toggle).picture;
        row.object->info().setStatus(ConnectionStatus::disabled());
        const QImage greyed = shown(*row.toggle).picture;
        EXPECT_FALSE(live.isNull());
        EXPECT_NE(live, greyed) << "the picture greys while disabled";
        row.object->info().setStatus(ConnectionStatus::listening());
        EXPECT_EQ(shown(*row.toggle).picture, live);

        const bool before = row.toggle->isChecked();
        timecode.setTimecodeActionsObserved(!before);
        EXPECT_EQ(row.toggle->isChecked(), !before);
        timecode.setTimecodeActionsObserved(before);
        EXPECT_EQ(row.toggle->isChecked(), before);
    }
}

} // namespace
} // namespace kestrin
