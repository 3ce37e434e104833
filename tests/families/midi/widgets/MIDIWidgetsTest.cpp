// The MIDI timecode and MIDI Show Control widgets: what their handlers draw
// and how a MIDI widget of the oldest overlay form converts.
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/midi/widgets/MIDIShowControlWidget.h"
#include "families/midi/widgets/MIDITimecodeWidget.h"
#include "models/network/midi/MSCDeviceID.h"

#include <gtest/gtest.h>

namespace kestrin::midi_widgets_test {
using namespace test;

namespace {

QString L(const char* key) { return localized(key); }

TEST(MIDITimecodeWidgetHandler, ShowsTheTrackersPositionAndDashesOnceItStops) {
    TextHandlerFixture<MIDITimecodeWidget, MIDITimecodeWidgetHandler> f;
    f.widget->setStyle(TimecodeWidgetStyle::mtc_hhmmssFFfr);
    f.make();
    MIDITimecode t;
    t.h = 10;
    t.m = 0;
    t.s = 59;
    t.f = 29;
    t.fractions = 29 / 29.97;
    const QString title = L("COMMON_TIMECODE_COMPONENT_FULL_MTC_TITLE");
    EXPECT_EQ(f.shown(std::optional(t)), title + ": 10:00:59.29 (.97s)");
    EXPECT_EQ(f.shown(std::optional<MIDITimecode>()), title + ": --:--:--.-- (.--s)");
    EXPECT_EQ(f.widget->common().name(), L("WIDGET_MIDI_TIMECODE_TITLE"));
}

LegacyWidget legacyMIDI() {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::midi;
    legacy.id = QUuid::createUuid();
    legacy.name = QStringLiteral("Sound MSC");
    legacy.enabled = true;
    legacy.editable = false;
    legacy.column = 150;
    legacy.row = 201;
    legacy.connectionId = QUuid::createUuid();
    legacy.customStyleComponents = {7, 104, 8, 104, 9};
    legacy.midi = LegacyMIDIWidget{QStringLiteral("FOH"), MIDIShowControlDataFormat::hex, false};
    return legacy;
}

TEST(MIDIShowControlWidget, AnOldestFormMIDIWidgetKeepsItsIdentityPiecesAndSwitches) {
    const auto legacy = legacyMIDI();
    const auto widget = MIDIShowControlWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->id(), legacy.id);
    EXPECT_EQ(widget->common().name(), legacy.name);
    EXPECT_TRUE(widget->common().editable());
    EXPECT_EQ(widget->placement().location(), QPointF(720, 825));
    EXPECT_EQ(widget->placement().size(), QSizeF(480, 240));
    EXPECT_EQ(widget->connection()->connectionId(), legacy.connectionId);
    EXPECT_EQ(widget->makeFormatterText(), QStringLiteral("%07 %08 %09"));
    EXPECT_EQ(widget->customLabel(), QStringLiteral("FOH"));
    EXPECT_EQ(widget->dataFormat(), MIDIShowControlDataFormat::hex);
    EXPECT_FALSE(widget->contextLabels());

    // Without its MIDI part: a new widget's label, format and labels.
    auto bare = legacy;
    bare.midi.reset();
    const auto plain = MIDIShowControlWidget::legacy(bare, ResolutionPreset::hd4k);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->customLabel(), QString());
    EXPECT_EQ(plain->dataFormat(), MIDIShowControlDataFormat::text);
    EXPECT_TRUE(plain->contextLabels());
    EXPECT_EQ(plain->placement().size(), QSizeF(960, 480));
}

TEST(MIDIShowControlWidgetHandler, AGroupDeviceShowsItsGroupText) {
    TextHandlerFixture<MIDIShowControlWidget, MIDIShowControlWidgetHandler> f;
    setCustomPiecesOf(*f.widget, {std::int64_t(ShowControlCustomComponent::deviceID)});
    f.make();
    MIDIShowControl message;
    message.deviceId = 112;
    EXPECT_EQ(f.shown(message), QStringLiteral("Group 1, device 112"));
    message.deviceId = 126;
    EXPECT_EQ(f.shown(message), QStringLiteral("Group 15, device 126"));
    message.deviceId = 113;
    f.widget->setDataFormat(MIDIShowControlDataFormat::hex);
    f.reconfigure();
    EXPECT_EQ(f.shown(message), QStringLiteral("0x71"));
}


// The connection's feed may reach a new handler before the look-up of the
// connection's condition does: what came meanwhile is shown as soon as the
// condition lets it through, not the unassigned placeholder until the next
// data (which a stopped timecode or a silent console never sends).
template <class F, class D>
void showsDataThatCameBeforeTheCondition(F& f, const D& data, const QString& expected) {
    f.handler = std::dynamic_pointer_cast<typename decltype(f.handler)::element_type>(
        f.widget->makeHandler(f.widget->data(), Resolution(1920, 1080), f.host));
    ASSERT_TRUE(f.handler);
    EXPECT_EQ(f.shown(data), L("CONNECTION_COMMON_CONDITION_UNASSIGNED"));
    f.refresh();
    EXPECT_EQ(f.text(), expected);
    // Once through, a reconfiguration shows the waiting text until the next data.
    f.reconfigure();
    EXPECT_EQ(f.text(), L("WIDGET_COMMON_WAITING_WARNING"));
}

TEST(MIDIWidgetHandlers, ShowDataThatCameBeforeTheirConnectionsCondition) {
    {
        TextHandlerFixture<MIDITimecodeWidget, MIDITimecodeWidgetHandler> f;
        MIDITimecode t;
        t.h = 1;
        t.m = 2;
        t.s = 3;
        t.f = 4;
        showsDataThatCameBeforeTheCondition(f, std::optional(t),
                                            L("COMMON_TIMECODE_COMPONENT_FULL_TIMECODE_TITLE") + ": 01:02:03.04");
    }
    {
        TextHandlerFixture<MIDIShowControlWidget, MIDIShowControlWidgetHandler> f;
        const MIDIShowControl go{1, 1, MSCCommand::go, std::vector<std::uint8_t>{0x31}};
        showsDataThatCameBeforeTheCondition(f, go, QStringLiteral("1:GO Q #: 1"));
    }
}

} // namespace

} // namespace kestrin::midi_widgets_test
