/*
 * Runs PortableSettings against show folders laid out on disk and checks the document that comes
 * back, the files left behind and the events posted. A typical test writes the version, settings
 * and legacy files through SettingsFolder, calls load(), then compares ids: an equal id means the
 * stored show was read, a different one that a new show took its place. What load() moved aside is
 * found by file name prefix in the Portable folder. The folder and the event store are shared by
 * all loads within a test, so a test that counts set-aside files or events over several loads has
 * to empty both in between.
 */
#include "models/settings/PortableSettings.h"

#include "SettingsFolder.h"
#include "support/ActionsShow.h"
#include "support/CheckedBuild.h"
#include "support/Fixtures.h"

#include "families/ma2/widgets/MA2CueWidget.h"
#include "families/ma2/widgets/MA2ElapsedWidget.h"
#include "families/ma3/widgets/MA3CueWidget.h"
#include "families/ma3/widgets/MA3ElapsedWidget.h"
#include "families/ma3/widgets/MA3MasterWidget.h"
#include "foundation/EventStore.h"
#include "models/layout/composition/Composition.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::SettingsFolder;

// The root of files is the temporary folder itself, so fs::remove_all(files.root) in a test wipes
// the version file, the shows and whatever was set aside in one step. The next write has to build
// the folder tree again.
class PortableSettingsLoad : public test::TempFolder {
protected:
    // The base SetUp comes before folder() is asked for its path. The store is installed before a
    // test body can load, so events posted during loading land in it.
    void SetUp() override {
        TempFolder::SetUp();
        files.root = folder();
        EventStore::install(&events);
    }
    // install() was given the address of a member. Clearing it here, before the fixture is
    // destroyed, keeps a later post from reaching a dead object.
    void TearDown() override { EventStore::install(nullptr); }

    // The flush comes after the load so that a test can look at the files as soon as this returns,
    // as the first-start test does when it decodes the settings just saved.
    std::unique_ptr<PortableSettings> load() {
        auto document = PortableSettings::loadShared(files.root);
        SettingsFolder::flush();
        return document;
    }
    // A stored document distinct from a new one.
    static std::unique_ptr<PortableSettings> storedShow(const QString& deviceName) {
        // The name is put in by way of the stored form: encode, change one JSON value, decode. The
        // lambda is called within the return expression, so its reference to document stays valid.
        // Every call starts from a fresh default, and the tests rely on two such shows having
        // different ids.
        auto document = PortableSettings::makeDefault();
        return PortableSettings::decode([&] {
            auto json = document->encode();
            json["deviceInfo"]["name"] = deviceName.toStdString();
            return json;
        }());
    }
    // Waits 50 ms before reading the store, for events that arrive after the call that caused
    // them. An empty result therefore means that none came within that time.
    std::vector<AppEvent> postedEvents() {
        test::spinFor(std::chrono::milliseconds(50));
        return events.events();
    }

    SettingsFolder files;
    // Collects over the whole test. A case that expects exactly one event must call clear() before
    // its load.
    EventStore events;
};

TEST_F(PortableSettingsLoad, FirstStartMakesTheFoldersAndSavesANewShowAtOnce) {
    auto document = load();
    for (const char* sub : {"Portable", "Portable/Images", "Temp", "Temp/Images", "Migration"})
        EXPECT_TRUE(fs::is_directory(files.root / sub)) << sub;
    // Three compositions are the mark of a new show; the test of hostile files uses the same
    // count.
    EXPECT_EQ(document->compositions().size(), 3u);
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
    ASSERT_TRUE(fs::exists(files.settings()));
    // The version file has to be saved along with the show: a settings file found without one is
    // set aside at the next start.
    EXPECT_EQ(Versioning::read(files.version()).format(), Versioning::formatId());
    // The saved file is sealed, so it is opened before it is parsed. The equal id shows that the
    // document returned is the one saved, not a second default.
    const auto reread = PortableSettings::decode(storedfile::parseJson(SettingsFolder::opened(test::readText(files.settings()))));
    EXPECT_EQ(reread->id(), document->id());
    // Nothing was there to keep, so nothing is reported.
    EXPECT_TRUE(files.namesStartingWith(files.portable(), "PortableSettings.dat.").empty());
    EXPECT_TRUE(postedEvents().empty());
}

TEST_F(PortableSettingsLoad, SealedShowWinsAndClearsTheLegacyCopy) {
    files.writeCurrentVersion();
    auto show = storedShow(QStringLiteral("Sealed"));
    // Both files hold readable shows with different ids and names, so the id alone tells which one
    // was used.
    SettingsFolder::write(files.settings(), SettingsFolder::sealed(show->encode().dump()));
    SettingsFolder::write(files.legacy(), storedShow(QStringLiteral("Legacy"))->encode().dump());
    auto document = load();
    EXPECT_EQ(document->id(), show->id());
    EXPECT_EQ(document->deviceInfo().name, QStringLiteral("Sealed"));
    EXPECT_FALSE(fs::exists(files.legacy()));
}

TEST_F(PortableSettingsLoad, DamagedSealedShowIsKeptAndTheLegacyCopyUsed) {
    files.writeCurrentVersion();
    std::string sealed = SettingsFolder::sealed(storedShow(QStringLiteral("Sealed"))->encode().dump());
    // Flips a single bit and leaves the length as it was, so the file fails on its content and not
    // for being cut short.
    sealed[sealed.size() / 2] ^= 0x01;
    SettingsFolder::write(files.settings(), sealed);
    auto legacy = storedShow(QStringLiteral("Legacy"));
    SettingsFolder::write(files.legacy(), legacy->encode().dump());
    auto document = load();
    EXPECT_EQ(document->id(), legacy->id());
    // The legacy copy is deleted only once the sealed show has been read. Here it is the readable
    // one of the two, so it has to survive the load.
    EXPECT_TRUE(fs::exists(files.legacy()));
    // With a legacy copy to fall back on, the damaged sealed file is kept under the suffix
    // ".damaged", not the ".unreadable-" prefix of the cases further down. The comparison is byte
    // for byte, flipped bit included.
    EXPECT_EQ(test::readText(fs::path(files.settings().string() + ".damaged")), sealed);
}

TEST_F(PortableSettingsLoad, TamperedSealedFileIsRefusedWithItsOwnError) {
    using Case = sealmere::WaveformError::Case;
    const std::string intact = SettingsFolder::sealed(storedShow(QStringLiteral("Sealed"))->encode().dump());
    // The offset decides which check fails first: byte 4 gives the format error, byte 6 the
    // generation error, and byte 30 or the third byte from the end the normalization error. A
    // change to the sealed layout moves these offsets.
    const std::vector<std::pair<std::size_t, Case>> cases{
        {4, Case::unsupportedFormat}, {6, Case::unknownGeneration}, {30, Case::normalizationFailed},
        {intact.size() - 3, Case::normalizationFailed}};
    for (const auto& [offset, expected] : cases) {
        std::string sealed = intact;
        // Starts from the intact copy each time, so exactly one bit differs per case.
        sealed[offset] ^= 0x40;
        SettingsFolder::write(files.settings(), sealed);
        try {
            // Read directly, because load() answers an unreadable file with another document and
            // the error case would never reach the test.
            PortableSettings::readSettingsFile(files.settings(), std::nullopt);
            ADD_FAILURE() << "a file tampered at " << offset << " was read";
        } catch (const sealmere::WaveformError& error) {
            EXPECT_EQ(error.errorCase(), expected) << offset;
        }
    }
}

// A show that cannot be read is never written over: it is moved aside and
// reported before the new show's first save.
TEST_F(PortableSettingsLoad, UnreadableShowsAreKeptAsideAndReported) {
    // prepare is handed an emptied folder and must leave a settings file in it, since its bytes
    // are read before the load to compare with the file set aside.
    struct Case {
        const char* name;
        std::function<void(const SettingsFolder&)> prepare;
        bool keepsSettings;
    };
    const std::vector<Case> cases{
        {"settings without version file",
         [](const SettingsFolder& f) { SettingsFolder::write(f.settings(), SettingsFolder::sealed(storedShow(QStringLiteral("A"))->encode().dump())); },
         true},
        {"plain file that is not JSON, legacy copy present",
         [](const SettingsFolder& f) {
             // The version file is current, so the refusal comes from the content alone. A legacy
             // copy beside it does not spare the plain file from being set aside.
             f.writeCurrentVersion();
             SettingsFolder::write(f.settings(), "{ not json");
             SettingsFolder::write(f.legacy(), storedShow(QStringLiteral("Legacy"))->encode().dump());
         },
         true},
        {"one bad element",
         [](const SettingsFolder& f) {
             // The added connection has a name but no id. One such element makes the whole show
             // unreadable; dropping it quietly would lose it for good at the next save.
             f.writeCurrentVersion();
             auto json = storedShow(QStringLiteral("A"))->encode();
             json["eosConnections"] = stored::Json::array({stored::Json::object({{"name", "no id"}})});
             SettingsFolder::write(f.settings(), SettingsFolder::sealed(json.dump()));
         },
         true},
        {"damaged sealed file, no legacy copy",
         [](const SettingsFolder& f) {
             f.writeCurrentVersion();
             // Only the first 12 bytes of the sealed file are left. With no legacy copy to use,
             // the file goes to the ".unreadable-" name.
             SettingsFolder::write(f.settings(), SettingsFolder::sealed(storedShow(QStringLiteral("A"))->encode().dump()).substr(0, 12));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this and the clear below, set-aside files and events of earlier cases would add
        // up and break the counts of one.
        fs::remove_all(files.root);
        events.clear();
        c.prepare(files);
        // Has to be read before the load, which moves this file away and saves a new one under the
        // same name.
        const std::string before = test::readText(files.settings());
        auto document = load();
        const auto kept = files.namesStartingWith(files.portable(), "PortableSettings.dat.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(test::readText(files.portable() / kept.front()), before);
        // The new show is saved in its place.
        EXPECT_EQ(PortableSettings::readSettingsFile(files.settings(), std::nullopt)->id(), document->id());
        const auto posted = postedEvents();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted.front().severity, AppEventSeverity::error);
    }
}

TEST_F(PortableSettingsLoad, ShowOfANewerFormatIsRefusedNotDowngraded) {
    // The format id is what refuses this show, not the number: the second half of the test uses
    // 999.0.0 again with another id and the show opens.
    files.writeVersion("00000000-1111-4222-8333-444444444444", "999.0.0");
    auto show = storedShow(QStringLiteral("Newer"));
    const std::string sealed = SettingsFolder::sealed(show->encode().dump());
    SettingsFolder::write(files.settings(), sealed);
    auto document = load();
    EXPECT_NE(document->id(), show->id());
    const auto kept = files.namesStartingWith(files.portable(), "PortableSettings.dat.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(test::readText(files.portable() / kept.front()), sealed);
    // The version file is set aside together with the show, so the kept pair still tells which
    // format the show is in.
    EXPECT_EQ(files.namesStartingWith(files.portable(), "PortableSettingsVersion.json.unreadable-").size(), 1u);
    const auto posted = postedEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front().message.key, "EVENT_MESSAGE_SETTINGS_NEWER_FORMAT");

    // The same version in the same format is read whatever its number.
    fs::remove_all(files.root);
    files.writeVersion("89771D84-7E18-459E-BCE7-496C0895022C", "999.0.0");
    SettingsFolder::write(files.settings(), sealed);
    EXPECT_EQ(load()->id(), show->id());
}

// A port no socket takes stops that connection, not the show: the file is
// read, nothing is set aside and the port is written back as it was.
TEST_F(PortableSettingsLoad, ACueFeedPortNoSocketTakesKeepsTheShow) {
    files.writeCurrentVersion();
    auto show = storedShow(QStringLiteral("Ports"));
    auto json = show->encode();
    // Counted before the three are added, so the later check of others + 3 notices a connection
    // that was dropped on reading.
    const auto others = json["connections"].size();
    // Ports run from 1 to 65535, so 0 lies just below the range, 65536 just above it and 70000
    // well beyond. The field is 64 bits wide because a 16-bit one would turn 65536 into 0 before
    // the test began.
    const struct {
        const char* list;
        const char* id;
        std::int64_t port;
        ConnectionKind kind;
    } stored[] = {
        {"absoluteConnections", "0A1B2C3D-0000-4000-8000-0000000000F1", 0, ConnectionKind::absolute},
        {"emtechConnections", "0A1B2C3D-0000-4000-8000-0000000000F2", 65536, ConnectionKind::emtech},
        {"hudsonConnections", "0A1B2C3D-0000-4000-8000-0000000000F3", 70000, ConnectionKind::hudson},
    };
    for (const auto& s : stored) {
        const auto type = ConnectionTypeRegistry::type(s.kind);
        ASSERT_TRUE(type);
        // Encoding a default connection of the kind gives an element complete in every other
        // field, so the port is the only value out of range. It is enabled so that the port
        // matters.
        auto connection = type->encode(*type->make());
        connection["id"] = s.id;
        connection["enabled"] = true;
        connection["port"] = s.port;
        // A connection is stored in two places: the element in the list of its kind, and its id in
        // "connections". Both are filled in here.
        json[s.list] = stored::Json::array({connection});
        json["connections"].push_back(s.id);
    }
    SettingsFolder::write(files.settings(), json.dump());

    auto document = load();
    EXPECT_EQ(document->id(), show->id());
    EXPECT_TRUE(files.namesStartingWith(files.portable(), "PortableSettings.dat.unreadable-").empty());
    ASSERT_EQ(document->connections().size(), others + std::size(stored));
    const auto written = document->encode();
    for (const auto& s : stored) {
        SCOPED_TRACE(s.list);
        ASSERT_EQ(written.at(s.list).size(), 1u);
        EXPECT_EQ(written.at(s.list).at(0).at("port"), s.port);
    }
}

// Values the program never makes itself but that their type holds: each
// opens with the whole show, nothing is set aside, and the value is written
// back as it was. Where it is used it is bounded instead.
TEST_F(PortableSettingsLoad, AStoredShowOpensWholeWithAnyValueOfEachType) {
    files.writeCurrentVersion();
    auto show = PortableSettings::makeDefault();
    const auto composition = show->compositions().at(0);
    // The default composition gets one widget of each kind that the cases address, so that paths
    // such as /compositions/0/qLabLatest/0 exist in the stored form.
    for (const auto kind : {WidgetKind::qLabLatest, WidgetKind::qLabLatestElapsed, WidgetKind::qLabPlayhead})
        ASSERT_TRUE(composition->addWidget(kind));
    auto base = show->encode();
    const auto timecode = ConnectionTypeRegistry::type(ConnectionKind::linearTimecode);
    ASSERT_TRUE(timecode);
    // Added to the JSON by hand for the same reason: the /ltcConnections/0 cases need an element
    // to change.
    auto ltc = timecode->encode(*timecode->make());
    ltc["id"] = "0A1B2C3D-0000-4000-8000-0000000000E1";
    base["ltcConnections"] = stored::Json::array({ltc});
    base["connections"].push_back(ltc["id"]);
    using Pointer = stored::Json::json_pointer;
    const auto time = [](std::int64_t value, std::int64_t timescale) {
        return stored::Json{{"value", value}, {"timescale", timescale}};
    };
    // Both ends of the duration range are 1/timescale, so rate(30, 1, 30) would be an ordinary 30
    // frames a second with 1/30 s per frame. Each case spoils one of the three arguments.
    const auto rate = [&](std::int64_t numerator, std::int64_t denominator, std::int64_t timescale) {
        return stored::Json{{"range", {{"minDuration", time(1, timescale)}, {"maxDuration", time(1, timescale)}}},
                            {"numerator", numerator},
                            {"denominator", denominator}};
    };
    const auto audio = [](double sampleRate) {
        return stored::Json{{"sampleRate", sampleRate}, {"bitDepth", {{"depth", 24}, {"float", false}}}};
    };
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    // at is a JSON pointer into the encoded show. written is set only where the value comes back
    // changed, which is the widget connection: all zeros go in and a different id comes out.
    const struct {
        const char* what;
        const char* at;
        stored::Json value;
        stored::Json written = nullptr; // null: the value as stored
    } cases[] = {
        {"a recording resolution beyond 16384", "/recording/resolution", {{"width", 20000}, {"height", 10}}},
        {"a recording resolution below zero", "/recording/resolution", {{"width", -1}, {"height", -1}}},
        {"a sample rate of zero", "/recording/audioFormat", audio(0)},
        {"a sample rate below zero", "/recording/audioFormat", audio(-48000)},
        {"a sample rate above 1e6", "/recording/audioFormat", audio(2e6)},
        {"a frame rate numerator of zero", "/recording/frameRate", rate(0, 1, 30)},
        {"a frame rate numerator beyond 32 bits", "/recording/frameRate", rate(std::int64_t(1) << 40, 1, 30)},
        {"a frame rate denominator of zero", "/recording/frameRate", rate(30, 0, 30)},
        {"a frame duration timescale of zero", "/recording/frameRate", rate(30, 1, 0)},
        {"the all-zero cue list of the latest widget", "/compositions/0/qLabLatest/0/cueList", nil},
        {"the all-zero cue list of the latest-elapsed widget", "/compositions/0/qLabLatestElapsed/0/cueList", nil},
        {"the all-zero cue list of the playhead widget", "/compositions/0/qLabPlayhead/0/cueList", nil},
        // Like any connection the show lacks, it reads as no connection.
        {"the all-zero connection of a widget", "/compositions/0/qLabLatest/0/connectionId", nil,
         "B6844A0A-ED45-4FB6-BB3D-7BEEF54D85B8"},
        {"a timecode audio channel beyond 32 bits", "/ltcConnections/0/audioChannel", std::int64_t(1) << 40},
        {"a freewheel frame count beyond INT64_MAX", "/ltcConnections/0/numberFramesToFreewheel",
         std::numeric_limits<std::uint64_t>::max()},
        {"a widget location left of and above the frame", "/compositions/0/qLabLatest/0/location",
         stored::Json::array({-50.0, -20.0})},
        {"a widget size of no area", "/compositions/0/qLabLatest/0/size", stored::Json::array({0.0, -10.0})},
        {"a custom composition resolution of no width and beyond 16384", "/compositions/0/resolution",
         {{"width", 0}, {"height", 20000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a fresh copy of base, so a failure points to its own value and not to
        // one left from an earlier case.
        auto json = base;
        json[Pointer(c.at)] = c.value;
        // The custom resolution goes with preset 0, so this case sets the preset as well.
        if (std::string(c.at) == "/compositions/0/resolution") json[Pointer("/compositions/0/resolutionPreset")] = 0;
        SettingsFolder::write(files.settings(), json.dump());

        auto document = load();
        EXPECT_EQ(document->id(), show->id());
        EXPECT_TRUE(files.namesStartingWith(files.portable(), "PortableSettings.dat.unreadable-").empty());
        const auto written = document->encode();
        const auto& expected = c.written.is_null() ? c.value : c.written;
        // contains() is asked first because at() throws on a missing path; a value dropped on
        // writing is then reported as "absent".
        EXPECT_TRUE(written.contains(Pointer(c.at)) && written.at(Pointer(c.at)) == expected)
            << (written.contains(Pointer(c.at)) ? written.at(Pointer(c.at)).dump() : "absent");
    }

    // Where they are used, the sizes are bounded.
    auto json = base;
    // Several out-of-range values are stored in one show this time, and the getters are checked
    // instead of the written JSON.
    json[Pointer("/compositions/0/resolutionPreset")] = 0;
    json[Pointer("/compositions/0/resolution")] = {{"width", 0}, {"height", 20000}};
    json[Pointer("/compositions/0/qLabLatest/0/size")] = stored::Json::array({0.0, -10.0});
    json[Pointer("/recording/frameRate")] = rate(std::int64_t(1) << 40, 1, 30);
    SettingsFolder::write(files.settings(), json.dump());
    auto document = load();
    const auto& opened = *document->compositions().at(0);
    // Each side is bounded on its own: the width of 0 rises to 1 and the height of 20000 falls to
    // maximumSide.
    EXPECT_EQ(opened.resolution(), Resolution(1, Resolution::maximumSide));
    const auto widget = std::find_if(opened.widgets().begin(), opened.widgets().end(),
                                     [](const auto& w) { return w->kind() == WidgetKind::qLabLatest; });
    ASSERT_NE(widget, opened.widgets().end());
    // The stored size is 0 by -10. The negative height is drawn as 0, while the case above shows
    // that -10 is still what gets written back.
    EXPECT_EQ((*widget)->placement().renderSize(), QSizeF(0, 0));
    ASSERT_TRUE(document->recording().frameRate);
    // A numerator of 2^40 gives a rate that is present but whose duration is invalid, so a caller
    // has to check isValid() and not just that a rate is there.
    EXPECT_FALSE(document->recording().frameRate->frameRate().minDuration.isValid());
}

// A show whose compositions are of the older preset form: the grandMA2 cue
// widget stands on its row and column, the grandMA3 kinds, which never had
// that form, on their plain placement. The whole show opens.
TEST_F(PortableSettingsLoad, AnOlderPresetFormShowWithGrandMAWidgetsOpensWhole) {
    files.writeCurrentVersion();
    auto show = storedShow(QStringLiteral("Older"));
    auto json = show->encode();
    // Without this key the loader has to take the compositions from the older "overlays2" list
    // filled in below.
    json.erase("compositions");
    const QPointF location(40, 50);
    const QSizeF size(300, 60);
    auto ma2 = MA2CueWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode();
    // In the older form the box size is not stored and "size" has another meaning, so the key must
    // go. Row and column then decide the place in spite of the location given to make().
    ma2.erase("size");
    ma2["row"] = 0;
    ma2["column"] = 150;
    // In that form "size" is the older font size: large.
    auto ma2Elapsed = MA2ElapsedWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode();
    // Removed so that the font size has to come from the older "size" of 400.
    ma2Elapsed.erase("fontSizeValue");
    ma2Elapsed["size"] = 400;
    ma2Elapsed["row"] = 1;
    ma2Elapsed["column"] = 0;
    const auto ma3Cue = MA3CueWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode();
    const auto ma3Elapsed = MA3ElapsedWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode();
    const auto ma3Master = MA3MasterWidget::make(true, location, size, WidgetAlignment::topLeading, true)->encode();
    stored::Json older = stored::Json::object();
    older["name"] = "Older";
    older[Composition::storedKey(WidgetKind::ma2Cue)] = stored::Json::array({ma2});
    older[Composition::storedKey(WidgetKind::ma2Elapsed)] = stored::Json::array({ma2Elapsed});
    older[Composition::storedKey(WidgetKind::ma3Cue)] = stored::Json::array({ma3Cue});
    older[Composition::storedKey(WidgetKind::ma3Elapsed)] = stored::Json::array({ma3Elapsed});
    older[Composition::storedKey(WidgetKind::ma3Master)] = stored::Json::array({ma3Master});
    // As with connections, a widget is stored in the list of its kind and its id is listed again
    // here.
    older["widgets"] = stored::Json::array(
        {ma2["id"], ma2Elapsed["id"], ma3Cue["id"], ma3Elapsed["id"], ma3Master["id"]});
    json["overlays2"] = stored::Json::array({older});
    SettingsFolder::write(files.settings(), json.dump());

    auto document = load();
    EXPECT_EQ(document->id(), show->id());
    EXPECT_TRUE(files.namesStartingWith(files.portable(), "PortableSettings.dat.unreadable-").empty());
    ASSERT_EQ(document->compositions().size(), 3u) << "one per preset";
    // At 1080p column 150 centres the 480 x 240 box and row 0 is the margin;
    // at 4K row 1 is the margin and 36 more, column 0 the margin.
    struct Expected {
        std::size_t composition;
        WidgetKind kind;
        QPointF location;
        QSizeF size;
        double fontSize;
    };
    // Composition 1 is the 1080p one: (1920 - 480) / 2 = 720, with a margin of 15. Composition 2
    // is the 4K one, where the margin is 30, so row 1 lies at 30 + 36 = 66 and the box doubles to
    // 960 x 480. The grandMA3 widgets keep (40, 50) and 300 x 60 in both, with no scaling.
    const Expected expected[] = {
        {1, WidgetKind::ma2Cue, QPointF(720, 15), QSizeF(480, 240), 27},
        {2, WidgetKind::ma2Elapsed, QPointF(30, 66), QSizeF(960, 480), 31.5},
        {1, WidgetKind::ma3Cue, location, size, 27},
        {2, WidgetKind::ma3Elapsed, location, size, 27},
        {1, WidgetKind::ma3Master, location, size, 27},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(static_cast<int>(e.kind));
        const auto& widgets = document->compositions()[e.composition]->widgets();
        // The one older composition is turned into one per preset, and each of the two looked at
        // here holds all five widgets, not just those of its own rows in the table.
        ASSERT_EQ(widgets.size(), 5u);
        const auto found = std::find_if(widgets.begin(), widgets.end(), [&](const auto& w) { return w->kind() == e.kind; });
        ASSERT_NE(found, widgets.end());
        EXPECT_EQ((*found)->placement().location(), e.location);
        EXPECT_EQ((*found)->placement().size(), e.size);
        EXPECT_EQ((*found)->textFormat()->fontSize().rawValue, e.fontSize);
    }
}

TEST_F(PortableSettingsLoad, PlainOlderShowIsReadAndCopiedAsideBeforeTheFirstSealedSave) {
    files.writeCurrentVersion();
    auto show = storedShow(QStringLiteral("Plain"));
    const std::string plain = show->encode().dump();
    SettingsFolder::write(files.settings(), plain);
    auto document = load();
    EXPECT_EQ(document->id(), show->id());
    // Loading alone makes no copy; the first save does, just before the plain file is replaced by
    // a sealed one.
    EXPECT_FALSE(fs::exists(files.legacy()));
    ASSERT_TRUE(document->saveNow());
    // Compared with the text as first written, so the copy must be the old file itself and not the
    // show encoded again.
    EXPECT_EQ(test::readText(files.legacy()), plain);
    EXPECT_EQ(SettingsFolder::opened(test::readText(files.settings())), document->encode().dump());

    // A sealed file present: no copy is made.
    fs::remove(files.legacy());
    ASSERT_TRUE(document->saveNow());
    EXPECT_FALSE(fs::exists(files.legacy()));
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// A refusal takes a fraction of a second and a few megabytes; the race- and
// memory-checked builds run the parser many times slower and keep freed
// memory in quarantine, yet an unbounded parse still breaks both limits.
#ifdef KESTRIN_CHECKED_BUILD
constexpr std::chrono::seconds refusalTime{20};
// In kilobytes, to match residentKilobytes(): 512 * 1024 is 512 MB, against 64 MB in the plain
// build.
constexpr long refusalKilobytes = 512 * 1024;
#else
constexpr std::chrono::seconds refusalTime{1};
constexpr long refusalKilobytes = 64 * 1024;
#endif

// Signed, so that the difference of two readings can go below zero when memory was given back in
// between.
long residentKilobytes() { return static_cast<long>(ProcessMemory::residentBytes().value() / 1024); }

TEST_F(PortableSettingsLoad, HostileShowFilesAreRefusedQuicklyInLittleMemoryAndKeptAside) {
    // Each bracket opens one more level, so a parser that recurses without a limit would run
    // through the stack.
    const std::string nested(100'000, '[');
    std::string nuls = "{\"deviceInfo\":\"";
    // Appended with an explicit count, as a C string would end at the first NUL. JSON does not
    // allow raw control characters inside a string.
    nuls += std::string(1000, '\0');
    nuls += "\"}";
    // Well-formed JSON, unlike the other inputs, so a syntax error cannot be what refuses it.
    const std::string hugeString = "[\"" + std::string(15 * 1024 * 1024, 'a') + "\"]";
    struct Case {
        const char* name;
        std::function<void(std::ofstream&)> write;
    };
    const std::vector<Case> cases{
        {"200 MB of [", [](std::ofstream& out) {
             // Written in chunks of 1 MB so that the test never holds the 200 MB itself, which
             // would blur the memory reading.
             const std::string chunk(1024 * 1024, '[');
             for (int i = 0; i < 200; ++i) out << chunk;
         }},
        {"deep nesting", [&](std::ofstream& out) { out << nested; }},
        {"deep nesting, sealed", [&](std::ofstream& out) { out << SettingsFolder::sealed(nested); }},
        {"NUL bytes", [&](std::ofstream& out) { out.write(nuls.data(), std::streamsize(nuls.size())); }},
        {"a huge string", [&](std::ofstream& out) { out << hugeString; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(files.root);
        // Written first so that the refusal is due to the show and not to a missing version file.
        // It also creates the folder, which std::ofstream does not do.
        files.writeCurrentVersion();
        {
            // The inner block closes the stream, so all bytes are in the file before the load
            // starts. Binary mode keeps them unchanged on platforms that translate line ends.
            std::ofstream out(files.settings(), std::ios::binary);
            c.write(out);
        }
        events.clear();
        // Taken after the file is written, so only the load counts towards the limit.
        const long before = residentKilobytes();
        const auto started = std::chrono::steady_clock::now();
        auto document = load();
        EXPECT_LT(std::chrono::steady_clock::now() - started, refusalTime);
        EXPECT_LT(residentKilobytes() - before, refusalKilobytes);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->compositions().size(), 3u);
        EXPECT_EQ(files.namesStartingWith(files.portable(), "PortableSettings.dat.unreadable-").size(), 1u);
        // Asks for at least one event and not for an exact number, unlike the tests above.
        EXPECT_FALSE(postedEvents().empty());
    }
}

// The show the program runs write for themselves is the one the program reads.
class ShowWithOSCActionsSourceTest : public test::TempFolder {};

TEST_F(ShowWithOSCActionsSourceTest, IsReadAtStartWithItsSource) {
    // The helper returns whether the show was written. Asserting it stops the test here, where
    // otherwise loadShared would just make a new show and hide the cause.
    ASSERT_TRUE(test::writeShowWithOSCActionsSource(folder()));
    const auto document = PortableSettings::loadShared(folder());
    // Has to be an assertion that stops the test, as front() on an empty list is undefined.
    ASSERT_EQ(document->actionsConnections().size(), 1u);
    EXPECT_EQ(document->actionsConnections().front()->kind(), ActionsConnectionKind::osc);
}

} // namespace
} // namespace kestrin
