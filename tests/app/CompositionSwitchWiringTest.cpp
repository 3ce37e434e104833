// The coordinator's composition switching as the recording sees it: the
// active composition's drawing order reaches the recording model after every
// switch, a composition no longer active cannot touch the live layers, a new
// composition's starter widgets draw (the date and time ticking on the
// heartbeat), and the application's own switch for the camera's size leaves
// the show without unsaved changes.
#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/LayoutLog.h"
#include "families/datetime/widgets/DateTimeWidget.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using Model = AppCoordinator::ModelsRunning;

using test::GrantedAccess;

class CompositionSwitchWiringTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->setDeviceSettings(&deviceSettings);
        model().setStartupDelay(20ms);
        model().setActiveVideoFrameRate(std::pair{30, 1});
        document = coordinator->portableSettings();
    }
    void TearDown() override {
        source.reset();
        coordinator->stop(true);
        test::spinFor(20ms);
        coordinator->setDeviceSettings(nullptr);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }

    RecordingModel& model() const { return *coordinator->recordingModel(); }
    bool startModels() {
        coordinator->start(true);
        return spinUntil([&] { return coordinator->isModelRunning(Model::composition); }, 10000ms);
    }
    // The recording's live layer table once everything queued has been applied.
    CompositionHandlerOffsets liveOffsets() const {
        test::drainWidgetQueue();
        CompositionHandlerOffsets table;
        videoCaptureQueue()->sync([&] { table = model().intake().layerStack().handlerOffsets(); });
        return table;
    }
    // The ids of the live table, back to front.
    std::vector<QUuid> liveOrder() const {
        std::vector<std::pair<std::uint16_t, QUuid>> slots;
        for (const auto& [id, offset] : liveOffsets()) slots.emplace_back(offset, id);
        std::sort(slots.begin(), slots.end());
        std::vector<QUuid> order;
        for (const auto& slot : slots) order.push_back(slot.second);
        return order;
    }
    bool liveOrderBecomes(const std::vector<QUuid>& order) const {
        return spinUntil([&] { return liveOrder() == order; }, 5000ms);
    }

    DeviceSettings deviceSettings{RunningBuild{Version{1, 0, 0}, 1}};
    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<test::PacedCaptureSource> source;
};

std::vector<QUuid> reversed(std::vector<QUuid> order) {
    std::reverse(order.begin(), order.end());
    return order;
}

TEST_F(CompositionSwitchWiringTest, TheRecordingFollowsTheDrawingOrderOfTheCompositionSwitchedTo) {
    const auto first = document->composition(document->addComposition(Resolution(1920, 1080)));
    const auto second = document->composition(document->addComposition(Resolution(1920, 1080)));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->widgetsZOrder().size(), 3u) << "a new composition has the starter widgets";
    ASSERT_TRUE(startModels());

    document->activateComposition(first->id(), CompositionChangeReason::userSelection);
    ASSERT_TRUE(liveOrderBecomes(first->widgetsZOrder()));
    document->activateComposition(second->id(), CompositionChangeReason::userSelection);
    ASSERT_TRUE(liveOrderBecomes(second->widgetsZOrder()));

    // The operator restacks the active composition: the recording follows.
    second->setWidgetsZOrder(reversed(second->widgetsZOrder()));
    EXPECT_TRUE(liveOrderBecomes(second->widgetsZOrder()));

    // Edits of the composition no longer active leave the live layers alone.
    first->setWidgetsZOrder(reversed(first->widgetsZOrder()));
    first->widgets().front()->common().setEnabled(false);
    first->widgets().front()->common().setEnabled(true);
    EXPECT_EQ(liveOrder(), second->widgetsZOrder());
    std::size_t handlers = 0;
    auto* compositions = coordinator->compositionModel();
    widgetHandlerQueue()->sync([&] { handlers = compositions->handlerCount(); });
    EXPECT_EQ(handlers, 3u);

    // And back: the first one's new order is what the recording takes.
    document->activateComposition(first->id(), CompositionChangeReason::userSelection);
    EXPECT_TRUE(liveOrderBecomes(first->widgetsZOrder()));
}

TEST_F(CompositionSwitchWiringTest, ANewCompositionsDateAndTimeTickIntoTheRecording) {
    const auto composition = document->composition(document->addComposition(Resolution(1280, 720)));
    ASSERT_TRUE(composition);
    std::shared_ptr<Widget> clock;
    for (const auto& widget : composition->widgets())
        if (widget->kind() == WidgetKind::dateTime) clock = widget;
    ASSERT_TRUE(clock);
    ASSERT_TRUE(startModels());
    document->activateComposition(composition->id(), CompositionChangeReason::userSelection);

    // The heartbeat ticks it: its layer over the picture is replaced by a new one.
    const auto layer = [&]() -> std::shared_ptr<const CompositionLayer> {
        test::drainWidgetQueue();
        std::shared_ptr<const CompositionLayer> found;
        videoCaptureQueue()->sync([&] {
            const auto& stack = model().intake().layerStack();
            const auto offset = stack.handlerOffsets().find(clock->id());
            if (offset == stack.handlerOffsets().end()) return;
            for (const auto& entry : stack.entries())
                if (entry.key == offset->second) found = entry.layer;
        });
        return found;
    };
    ASSERT_TRUE(spinUntil([&] { return layer() != nullptr; }, 5000ms));
    const auto first = layer();
    EXPECT_TRUE(spinUntil([&] { return layer() != first; }, 5000ms));
    // Bottom right of the frame, as the starter layout puts it.
    EXPECT_GT(layer()->frame.center().x(), 640);
    EXPECT_GT(layer()->frame.center().y(), 360);
}

// A widget drawn from an image file, counting how often it is asked to read it again.
class ImageWidget : public Widget {
public:
    ImageWidget()
        : common_(std::make_unique<WidgetCommon>(QUuid::createUuid(), WidgetKind::staticImage, QStringLiteral("Logo"),
                                                 true, true)),
          placement_(std::make_unique<WidgetPlacement>(common_->id(), QPointF(0, 0), QSizeF(100, 50))) {
        linkParts();
    }
    WidgetKind kind() const override { return WidgetKind::staticImage; }
    WidgetCommon& common() override { return *common_; }
    WidgetPlacement& placement() override { return *placement_; }
    nlohmann::ordered_json encode() const override { return nlohmann::ordered_json::object(); }
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData&, const Resolution&,
                                               std::weak_ptr<WidgetHandlerHost>) override {
        return nullptr;
    }
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution&) override {
        return {data.id, [](WidgetHandler&) {}};
    }
    void reloadImage() override { ++reloads; }

    int reloads = 0;

private:
    std::unique_ptr<WidgetCommon> common_;
    std::unique_ptr<WidgetPlacement> placement_;
};

TEST_F(CompositionSwitchWiringTest, TheFirstStartOfTheCompositionsReloadsTheImagesOfEveryComposition) {
    // Neither composition is active.
    auto inFirst = std::make_shared<ImageWidget>();
    auto inLast = std::make_shared<ImageWidget>();
    document->compositions().front()->setWidgets({inFirst});
    document->compositions().back()->setWidgets({inLast});
    ASSERT_TRUE(startModels());
    EXPECT_EQ(inFirst->reloads, 1);
    EXPECT_EQ(inLast->reloads, 1);
    // A later start finds them read.
    coordinator->stop(false);
    ASSERT_TRUE(spinUntil([&] { return !coordinator->isModelRunning(Model::composition); }));
    ASSERT_TRUE(startModels());
    EXPECT_EQ(inFirst->reloads, 1);
}

TEST_F(CompositionSwitchWiringTest, TheApplicationsOwnSwitchForTheCameraSizeLeavesNoUnsavedChanges) {
    deviceSettings.setNeedsSave(false);
    const auto defaultOf1080 = [&]() -> QUuid {
        for (const auto& composition : document->compositions())
            if (composition->resolution() == Resolution(1920, 1080) && composition->defaultForResolution())
                return composition->id();
        return {};
    };
    ASSERT_FALSE(defaultOf1080().isNull());
    coordinator->start(true);
    ASSERT_TRUE(spinUntil([&] { return coordinator->isModelRunning(Model::recording); }, 10000ms));
    // A camera of another size than the show's last one.
    source = std::make_unique<test::PacedCaptureSource>(model(), 1920, 1080, /*withAudio=*/false);
    ASSERT_TRUE(spinUntil([&] { return document->activeCompositionId() == defaultOf1080(); }, 10000ms));
    ASSERT_TRUE(spinUntil([&] { return document->recording().resolution == VideoDimensions{1920, 1080}; }));
    EXPECT_FALSE(deviceSettings.needsSave());

    // The operator's own edit is one.
    document->moveCompositions({0}, 3);
    EXPECT_TRUE(deviceSettings.needsSave());
}

// A camera whose size is taken in again at the same size (its device applied
// once more, as after a change of the device list) brings no new size: the
// composition the operator chose stays active, and no switch is told.
TEST_F(CompositionSwitchWiringTest, TheCameraSizeTakenInAgainLeavesTheChosenCompositionActive) {
    setenv(SyntheticCamera::environmentVariable, "testsrc2=size=1280x720:rate=25,format=nv12", 1);
    const auto defaultOf = [&](int width, int height) -> QUuid {
        for (const auto& composition : document->compositions())
            if (composition->resolution() == Resolution(width, height) && composition->defaultForResolution())
                return composition->id();
        return {};
    };
    ASSERT_FALSE(defaultOf(1280, 720).isNull());
    ASSERT_FALSE(defaultOf(1920, 1080).isNull());
    int frames = 0;
    QObject::connect(&model(), &RecordingModel::previewImageChanged, [&] { ++frames; });
    ASSERT_TRUE(startModels());
    ASSERT_TRUE(spinUntil([&] { return document->activeCompositionId() == defaultOf(1280, 720); }, 10000ms));
    document->activateComposition(defaultOf(1920, 1080), CompositionChangeReason::userSelection);
    ASSERT_EQ(document->activeCompositionId(), defaultOf(1920, 1080));

    const int before = frames;
    model().deviceApplication().applyVideoCaptureDevice(
        VideoCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("no such camera"), false, {}}, true, true);
    EXPECT_TRUE(spinUntil([&] { return frames > before + 10; }, 10000ms));
    EXPECT_EQ(document->activeCompositionId(), defaultOf(1920, 1080));
    unsetenv(SyntheticCamera::environmentVariable);
}

} // namespace
} // namespace kestrin
