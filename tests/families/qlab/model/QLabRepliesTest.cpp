// The JSON that QLab answers with, decoded strictly; the cue vocabulary;
// versions and origins.
#include "families/qlab/model/QLabActiveCue.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabVersion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin {
namespace {

const std::string idA = "8C6E0E7B-3F3B-4E46-9B1E-2B2D1C7A0001";
const std::string idB = "8c6e0e7b-3f3b-4e46-9b1e-2b2d1c7a0002";

std::string cues(const std::string& data) { return R"({"address":"/x","status":"ok","data":)" + data + "}"; }

struct DecodeCase {
    const char* name;
    std::string json;
    bool decodes;
};

TEST(QLabRepliesTest, EnvelopesRefuseWhatIsMissingOrOfTheWrongKind) {
    const std::vector<DecodeCase> table{
        {"no workspace id", cues("null"), true},
        {"a workspace id that is no UUID", R"({"workspace_id":"abc","address":"/x","status":"ok"})", true},
        {"a numeric workspace id", R"({"workspace_id":7,"address":"/x","status":"ok"})", false},
        {"status denied", R"({"address":"/x","status":"denied"})", true},
        {"an unknown status", R"({"address":"/x","status":"fine"})", false},
        {"an empty status", R"({"address":"/x","status":""})", false},
        {"a numeric status", R"({"address":"/x","status":1})", false},
        {"no address", R"({"status":"ok"})", false},
        {"not an object", R"([1,2])", false},
        {"not JSON", R"({"address":)", false},
        {"a text as data", cues(R"("cue")"), false},
        {"one cue lacking its id in a list", cues(R"([{"uniqueID":")" + idA + R"("},{"type":"Audio"}])"), false},
        {"a mode written as text", cues(R"({"uniqueID":")" + idA + R"(","mode":"2"})"), false},
        {"a fractional continue mode", cues(R"({"uniqueID":")" + idA + R"(","continueMode":1.5})"), false},
        {"an integral mode written with a fraction", cues(R"({"uniqueID":")" + idA + R"(","mode":2.0})"), true},
        {"an integral continue mode with an exponent", cues(R"({"uniqueID":")" + idA + R"(","continueMode":1e0})"),
         true},
        {"a malformed grandchild", cues(R"({"uniqueID":")" + idA + R"(","cues":[{"uniqueID":")" + idB +
                                        R"(","cues":[{"isRunning":"yes","uniqueID":")" + idA + R"("}]}]})"),
         false},
        {"nested beyond the limit", cues(std::string(200, '[') + std::string(200, ']')), false},
    };
    for (const auto& c : table) {
        bool decoded = true;
        try {
            (void)QLabReplies::decodeCues(c.json);
        } catch (const QLabReplyError&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.name;
    }
}

TEST(QLabRepliesTest, ACueReplyMapsItsKeysAndItsUnions) {
    const auto one = QLabReplies::decodeCues(cues(R"({"uniqueID":")" + idA + R"(","type":"Cue List","listName":"Main",
        "name":"not read","continueMode":3,"mode":6,"playbackPositionId":")" + idB + R"("})"));
    ASSERT_TRUE(one.data);
    const auto* cue = std::get_if<QLabReplyCue>(&*one.data);
    ASSERT_TRUE(cue);
    EXPECT_EQ(QLabReplies::oscText(cue->id), idA);
    EXPECT_EQ(cue->type, QLabCueType::cueList);
    EXPECT_EQ(cue->name, QStringLiteral("Main"));
    EXPECT_FALSE(cue->continueMode);
    EXPECT_EQ(cue->mode, QLabCueMode::playlist);
    EXPECT_FALSE(cue->playbackPosition) << "only playbackPositionID is read";

    const auto list = QLabReplies::decodeCues(cues("[]"));
    ASSERT_TRUE(list.data);
    EXPECT_TRUE(std::get<std::vector<QLabReplyCue>>(*list.data).empty());

    // An element whose id is no UUID is left out, never given an invented id.
    const auto skipped = QLabReplies::decodeCues(cues(R"([{"uniqueID":"nope"},{"uniqueID":")" + idB + R"("}])"));
    ASSERT_EQ(std::get<std::vector<QLabReplyCue>>(*skipped.data).size(), 1u);
    EXPECT_FALSE(QLabReplies::decodeCues(cues("null")).data);
    // The same element alone: a reply with nothing in it, not a wrong type.
    EXPECT_FALSE(QLabReplies::decodeCues(cues(R"({"uniqueID":"nope"})")).data);
    EXPECT_FALSE(QLabReplies::decodeWorkspaces(R"({"address":"/workspaces","status":"ok","data":{"uniqueID":"nope"}})")
                     .data);
}

TEST(QLabRepliesTest, WorkspacesValuesAndActiveCues) {
    const auto workspaces = QLabReplies::decodeWorkspaces(
        R"({"address":"/workspaces","status":"ok","data":[{"uniqueID":")" + idA + R"(","port":null}]})");
    ASSERT_TRUE(workspaces.data);
    const auto& list = std::get<std::vector<QLabReplyWorkspace>>(*workspaces.data);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].version, QStringLiteral("3.0.0"));
    EXPECT_EQ(list[0].port, 53000);
    EXPECT_THROW(QLabReplies::decodeWorkspaces(R"({"address":"/w","status":"ok"})"), QLabReplyError);
    // A port is any JSON number with an integral value from 0 to 65535.
    const struct {
        const char* port;
        std::optional<std::uint16_t> decoded;
    } ports[] = {{"53000", 53000}, {"53000.0", 53000}, {"5.3e4", 53000}, {"65535.0", 65535}, {"0.0", 0},
                 {"70000", std::nullopt}, {"70000.0", std::nullopt}, {"-1", std::nullopt}, {"2.5", std::nullopt},
                 {"-0.5", std::nullopt}, {"1e300", std::nullopt}};
    for (const auto& c : ports) {
        const std::string json = R"({"address":"/w","status":"ok","data":{"uniqueID":")" + idA + R"(","port":)" +
                                 c.port + "}}";
        if (!c.decoded) {
            EXPECT_THROW(QLabReplies::decodeWorkspaces(json), QLabReplyError) << c.port;
            continue;
        }
        try {
            const auto one = QLabReplies::decodeWorkspaces(json);
            EXPECT_EQ(std::get<QLabReplyWorkspace>(*one.data).port, *c.decoded) << c.port;
        } catch (const QLabReplyError& error) {
            ADD_FAILURE() << c.port << ": " << error.what();
        }
    }
    const auto mode = QLabReplies::decodeCues(cues(R"({"uniqueID":")" + idA + R"(","mode":2.0,"continueMode":1.0})"));
    EXPECT_EQ(std::get<QLabReplyCue>(*mode.data).mode, QLabCueMode::startFirst);
    EXPECT_EQ(std::get<QLabReplyCue>(*mode.data).continueMode, QLabCueContinueMode::autoContinue);

    auto value = [](const std::string& data) {
        return QLabReplies::decodeValue(R"({"address":"/t","status":"error?","data":)" + data + "}");
    };
    EXPECT_EQ(value("42").status, QLabReplyStatus::error);
    EXPECT_EQ(std::get<std::int64_t>(*value("42").value), 42);
    EXPECT_EQ(std::get<float>(*value("0.5").value), 0.5f);
    // An integer before a float: an integral value is an integer however it is written.
    ASSERT_TRUE(std::holds_alternative<std::int64_t>(*value("5.0").value));
    EXPECT_EQ(std::get<std::int64_t>(*value("5.0").value), 5);
    EXPECT_EQ(std::get<std::int64_t>(*value("-2e3").value), -2000);
    EXPECT_EQ(std::get<float>(*value("-2.5").value), -2.5f);
    EXPECT_EQ(std::get<float>(*value("1e19").value), 1e19f) << "beyond a signed 64-bit integer";
    EXPECT_EQ(std::get<QString>(*value(R"("ok:view")").value), QStringLiteral("ok:view"));
    // A number no 32-bit float holds is no value of the union either.
    EXPECT_EQ(std::get<float>(*value("3.4e38").value), 3.4e38f);
    for (const char* tooLarge : {"1e39", "-1.5e300"}) {
        SCOPED_TRACE(tooLarge);
        try {
            value(tooLarge);
            ADD_FAILURE() << "decoded";
        } catch (const QLabReplyError& error) {
            EXPECT_NE(std::string(error.what()).find("Wrong type for Data"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(value("true"), QLabReplyError);
    EXPECT_FALSE(QLabReplies::decodeValue(R"({"address":"/t","status":"denied"})").value);

    const auto active = QLabReplies::decodeActiveCues(
        R"({"address":"/r","status":"ok","data":[{"uniqueID":")" + idB + R"("},{"uniqueID":")" + idA + R"("}]})");
    ASSERT_EQ(active.cueIds.size(), 2u);
    EXPECT_EQ(QLabReplies::oscText(active.cueIds[0]), QString::fromStdString(idB).toUpper().toStdString());
    EXPECT_THROW(QLabReplies::decodeActiveCues(R"({"address":"/r","status":"ok"})"), QLabReplyError);
    EXPECT_THROW(QLabReplies::decodeCues(std::string(QLabReplies::maximumReplySize + 1, ' ')), QLabReplyError);
}

TEST(QLabRepliesTest, CueStateFromAReply) {
    QLabReplyCue cue;
    const auto now = QLabCueState::Clock::now();
    EXPECT_FALSE(cue.cueState(now));
    cue.isRunning = true;
    cue.isPaused = true;
    cue.ratioPreWaitElapsed = 1;
    cue.ratioDurationElapsed = 0.5;
    EXPECT_FALSE(cue.cueState(now)) << "a share missing";
    cue.ratioPostWaitElapsed = 0;
    EXPECT_EQ(cue.cueState(now), QLabCueState::running(1, 0.5, 0, now));
    cue.isRunning = false;
    EXPECT_EQ(cue.cueState(now)->kind, QLabCueState::Case::paused);
    cue.isPaused = false;
    EXPECT_EQ(cue.cueState(now), QLabCueState::stopped());
    EXPECT_FALSE(QLabCueState::running(NAN, 0, 0, now) == QLabCueState::running(NAN, 0, 0, now));
    EXPECT_FALSE(QLabCueState::running(1, 0, 0, now) == QLabCueState::running(1, 0, 0, now + std::chrono::seconds(1)));
}

TEST(QLabRepliesTest, CueTypesMatchExactly) {
    EXPECT_EQ(QLabCueTypes::fromRaw("MIDI File"), QLabCueType::midiFile);
    EXPECT_FALSE(QLabCueTypes::fromRaw("midi file"));
    EXPECT_EQ(QLabCueTypes::iconName(QLabCueType::cart), "QLab/Cue");
    EXPECT_EQ(QLabCueTypes::selectableCases().size(), 24u);
    EXPECT_EQ(QLabCueTypes::selectableCases().front(), QLabCueType::audio);
    EXPECT_FALSE(qLabCueModeFromRaw(7));
    EXPECT_FALSE(qLabCueModeFromRaw(-1));
    EXPECT_FALSE(qLabCueContinueModeFromRaw(3));
}

TEST(QLabRepliesTest, VersionsParseOrderAndGate) {
    struct Case {
        const char* text;
        std::uint64_t major, minor, patch;
        std::optional<QString> build;
    };
    const std::vector<Case> table{
        {"5.3.1", 5, 3, 1, std::nullopt},
        {"5.4 (6201)", 5, 4, 0, QStringLiteral("6201")},
        {"4.6.10.3", 4, 6, 10, QStringLiteral("3")},
        {"", 0, 0, 0, std::nullopt},
        {"+5.x.99999999999999999999999", 5, 0, 0, std::nullopt},
    };
    for (const auto& c : table) {
        const auto v = QLabVersion::parsing(QString::fromLatin1(c.text));
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.patch, c.patch) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
    }
    EXPECT_TRUE(QLabVersion::parsing("5.3.0").isSupported());
    EXPECT_FALSE(QLabVersion::parsing("5.3.0").isRecommended());
    EXPECT_TRUE(QLabVersion::parsing("6.0.0").isRecommended());
    EXPECT_FALSE(QLabVersion::parsing("5.2.7").isSupported());
    const auto built = QLabVersion::parsing("5.3.0 100");
    const auto plain = QLabVersion::parsing("5.3.0");
    EXPECT_TRUE(built < plain);
    EXPECT_FALSE(plain < built);
    EXPECT_FALSE(built == QLabVersion::parsing("5.3.0 101"));
    EXPECT_FALSE(built < QLabVersion::parsing("5.3.0 101"));
}

TEST(QLabRepliesTest, WorkspaceIdentitiesAndTheirStoredForm) {
    const auto id = QUuid::createUuid();
    const QLabWorkspaceGlobalID manual{QLabServerOrigin::manual(QStringLiteral("qlab.local"), 53000), id};
    const QLabWorkspaceGlobalID discovered{QLabServerOrigin::discovered(QStringLiteral("qlab.local")), id};
    EXPECT_FALSE(manual == discovered);
    EXPECT_FALSE(manual == (QLabWorkspaceGlobalID{QLabServerOrigin::manual(QStringLiteral("qlab.local"), 53001), id}));
    for (const auto& value : {manual, discovered, QLabWorkspaceGlobalID::unassigned()})
        EXPECT_EQ(QLabWorkspaceGlobalID::decode(value.encode()), value);
    auto noPort = manual.encode();
    noPort["origin"].erase("port");
    EXPECT_THROW(QLabWorkspaceGlobalID::decode(noPort), StoredValueError);
    auto otherOrigin = manual.encode();
    otherOrigin["origin"]["origin"] = "typed";
    EXPECT_THROW(QLabWorkspaceGlobalID::decode(otherOrigin), StoredValueError);
    auto wide = manual.encode();
    wide["origin"]["port"] = 70000;
    EXPECT_THROW(QLabWorkspaceGlobalID::decode(wide), StoredValueError);
}

} // namespace
} // namespace kestrin
