// What a MIDI connection shows its widgets: the show-control messages that
// pass its filter, each new one once, the last that passed again when the
// widgets are refreshed, and its timecode.
#include "families/midi/model/MIDIConnectionHandler.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "families/midi/model/WidgetMIDIHandlers.h"
#include "support/Fixtures.h"
#include "support/MIDITestPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::MIDITestPeer;
using test::spinUntil;

// A widget of each MIDI kind that keeps what it is handed, markers left out.
class RecordingWidget : public WidgetMIDIShowControlHandler, public WidgetMIDITimecodeHandler {
public:
    // Resets are the fixture's markers. They stay out of the list that shown() returns but still
    // raise the count, so a test can wait on count() and judge by shown(). The mutex guards every
    // field, and each reader returns a copy made under it.
    void update(const MIDIShowControl& message) override {
        std::lock_guard lock(mutex);
        if (message.command != MSCCommand::reset) messages.push_back(message);
        last = message;
        ++received;
    }
    // Empty timecodes are kept as well. The count is not raised, so count() follows show-control
    // messages only.
    void update(const std::optional<MIDITimecode>& timecode) override {
        std::lock_guard lock(mutex);
        timecodes.push_back(timecode);
    }
    std::vector<MIDIShowControl> shown() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::vector<std::optional<MIDITimecode>> positions() {
        std::lock_guard lock(mutex);
        return timecodes;
    }
    int count() {
        std::lock_guard lock(mutex);
        return received;
    }
    // The last message handed over, markers included.
    std::optional<MIDIShowControl> lastHanded() {
        std::lock_guard lock(mutex);
        return last;
    }

private:
    std::mutex mutex;
    std::vector<MIDIShowControl> messages;
    std::vector<std::optional<MIDITimecode>> timecodes;
    std::optional<MIDIShowControl> last;
    int received = 0;
};

// Wrapped in an optional to compare directly with a message's data. The terminating zero is left
// out: "5" gives the single byte 0x35.
std::optional<std::vector<std::uint8_t>> ascii(const char* text) {
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

class Feeds : public ConnectionWidgetFeeds {
public:
    std::shared_ptr<SerialQueue> queue() const override { return queue_; }
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid& connectionId) const override {
        std::vector<std::shared_ptr<ConnectionWidgetFeed>> bound;
        for (const auto& [id, widget] : widgets) {
            // Each widget is listed once, through its show-control side, and still receives
            // timecode, as the refresh test checks.
            if (id == connectionId) bound.push_back(std::static_pointer_cast<WidgetMIDIShowControlHandler>(widget));
        }
        return bound;
    }
    // Filled in SetUp before the handler is made and left unchanged afterwards; no lock guards it.
    // One connection id may appear several times, once for each of its widgets.
    std::vector<std::pair<QUuid, std::shared_ptr<RecordingWidget>>> widgets;

private:
    std::shared_ptr<SerialQueue> queue_ = SerialQueue::named("test.MIDIWidgetFeeds");
};

// Messages travel from the peer through JACK to the handler, which filters them and passes them to
// the bound widgets. The tests mostly watch the first widget; the second is bound to the same
// connection, and the third to an unrelated id, so it must stay untouched.
class MIDIWidgetFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        service->start();
        ASSERT_TRUE(service->isStarted()) << "no JACK server (scripts/test-services starts one)";
        connection = makeMIDIConnection();
        // The peer looks the port up by this name, so it is set before the handler starts, and the
        // peer connects only afterwards.
        connection->info().setName(QString::fromStdString(portName));
        connection->setMethod(MIDIConnection::Method::midiInput);
        connection->setEnabled(true);
        feeds->widgets = {{connection->id(), first}, {connection->id(), second}, {QUuid::createUuid(), elsewhere}};
        handler = MIDIConnectionHandler::make(connection, nullptr, service, {}, feeds);
        handler->start();
        ASSERT_TRUE(peer.connect(portName));
        // The JACK connection may carry nothing for a while after it is made.
        ASSERT_TRUE(spinUntil(
            [&] {
                // Sends a new marker about every 300 ms until one gets through. Several may
                // arrive, so the tests compare with counts taken beforehand and do not assume a
                // start from zero.
                peer.send(marker());
                return spinUntil([&] { return first->count() > 0; }, 300ms);
            },
            6s));
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, and then the handler may
        // not have been made.
        if (handler) handler->stop();
    }
    // A reset to the all-call, which every filter here lets by, after the
    // message: once the widgets have it, the message has been judged.
    std::vector<std::uint8_t> marker() {
        // Successive markers must differ, because a message repeated in a row is shown once and
        // would not raise the count. The cue alternates: 2, 1, 2 and so on.
        markerCue = markerCue == "1" ? "2" : "1";
        return MIDITestPeer::showControl(0x7F, 0x0A, markerCue, 0x7F);
    }
    // Relies on messages arriving in the order sent. A message the filter refuses leaves no trace
    // of its own, so the marker behind it is what raises the count. With times at 2, both copies
    // go out ahead of a single marker.
    void sendAndSettle(const std::vector<std::uint8_t>& message, int times = 1) {
        const int before = first->count();
        for (int i = 0; i < times; ++i) peer.send(message);
        peer.send(marker());
        ASSERT_TRUE(spinUntil([&] { return first->count() > before; }, 2s));
        // A message that passes raises the count before its marker does. The pause gives the
        // marker and the second widget time to catch up.
        test::spinFor(50ms);
    }
    void setFilter(std::uint8_t device, MSCCommand command) {
        MIDIConnectionMSC filter;
        filter.deviceId = device;
        filter.command = command;
        connection->setMSC(filter);
        // The command format keeps its default, so only device and command filter. The running
        // handler is then handed the changed settings.
        handler->pushSettings(*connection);
    }

    // The process id keeps the port names of test processes running at the same time apart.
    const std::string portName = "Widgets " + std::to_string(::getpid());
    std::shared_ptr<MIDIServiceLive> service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    std::shared_ptr<Feeds> feeds = std::make_shared<Feeds>();
    std::shared_ptr<RecordingWidget> first = std::make_shared<RecordingWidget>();
    std::shared_ptr<RecordingWidget> second = std::make_shared<RecordingWidget>();
    std::shared_ptr<RecordingWidget> elsewhere = std::make_shared<RecordingWidget>();
    std::shared_ptr<MIDIConnection> connection;
    std::shared_ptr<MIDIConnectionHandler> handler;
    MIDITestPeer peer;
    std::string markerCue = "1";
};

TEST_F(MIDIWidgetFeedTest, TheFilterDecidesWhatTheWidgetsShowAndARepeatIsShownOnce) {
    setFilter(5, MSCCommand::all);
    struct Case {
        const char* what;
        std::uint8_t device;
        const char* cue;
        int times;
        bool shown;
    };
    // Every row has its own cue, so a message is never taken for a repeat of the row before.
    const Case cases[] = {
        {"the observed device", 5, "7", 1, true},
        {"the same message twice in a row", 5, "6", 2, true},
        {"all-call", 0x7F, "8", 1, true},
        {"another device", 6, "9", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = first->shown().size();
        sendAndSettle(MIDITestPeer::showControl(c.device, 0x01, c.cue), c.times);
        const auto shown = first->shown();
        // The second row sends cue 6 twice, yet the list may grow by one only. Over the whole
        // table the widget gains 7, 6 and 8, but not 9.
        ASSERT_EQ(shown.size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            // The message keeps the device id it was sent with: the all-call shows 0x7F, not the 5
            // of the filter.
            EXPECT_EQ(shown.back().deviceId, c.device);
        }
    }
    EXPECT_EQ(second->shown().size(), first->shown().size());
    // The count includes markers, so 0 means that not even those reached the widget of the other
    // connection.
    EXPECT_EQ(elsewhere->count(), 0);
}

TEST_F(MIDIWidgetFeedTest, ARefreshShowsTheLastMessageThatPassedAndTheTimecode) {
    setFilter(MIDIConnectionMSC::allDevices, MSCCommand::all);
    sendAndSettle(MIDITestPeer::showControl(3, 0x01, "4"));
    // A copy of the marker that ended the settling, not cue 4. It is compared with what the
    // widgets hold after the filter changes.
    const auto marker = first->lastHanded();
    ASSERT_TRUE(marker);
    ASSERT_EQ(marker->command, MSCCommand::reset);
    // A filter that the last received message (the marker) fails: the
    // widgets are shown again the last one that passed, the marker itself.
    int before = first->count();
    setFilter(MIDIConnectionMSC::allDevices, MSCCommand::go);
    // Nothing has been sent since the count was taken, so the increase comes from the change of
    // filter alone.
    ASSERT_TRUE(spinUntil([&] { return first->count() > before; }, 2s));
    EXPECT_EQ(first->lastHanded(), marker);

    // Sent without a marker, because cue 5 itself has to be the last message that passed when the
    // refresh comes.
    peer.send(MIDITestPeer::showControl(3, 0x01, "5"));
    ASSERT_TRUE(spinUntil([&] { return first->lastHanded() && first->lastHanded()->data == ascii("5"); }, 2s));
    before = first->count();
    // Showing a repeat once applies to incoming messages. A refresh hands over the same message
    // again, so the count has to rise.
    handler->refreshWidgets();
    ASSERT_TRUE(spinUntil([&] { return first->count() > before; }, 2s));
    EXPECT_EQ(first->lastHanded()->data, ascii("5"));
    EXPECT_EQ(elsewhere->count(), 0);

    peer.send(MIDITestPeer::fullFrame(1, 2, 3, 4, 3));
    ASSERT_TRUE(spinUntil([&] {
        // Waits for the value and not for the length of the list, since an entry may be an empty
        // optional; both checks for emptiness come before the access.
        const auto positions = first->positions();
        return !positions.empty() && positions.back() && positions.back()->f == 4;
    }, 5s));
    const auto seen = first->positions().size();
    handler->refreshWidgets();
    // The position has not changed, so a longer list shows that the refresh handed the timecode
    // over again.
    ASSERT_TRUE(spinUntil([&] { return first->positions().size() > seen; }, 2s));
    EXPECT_EQ(first->positions().back()->s, 3);
    EXPECT_TRUE(elsewhere->positions().empty());
}

} // namespace
} // namespace kestrin
