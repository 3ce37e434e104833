/*
 * Checks how a cue photo's file name is built from an ordered list of components, and how a cue
 * list's trigger is stored, copied and watched for changes. The name tests feed components, a
 * source of show and connection texts, a cue number and a fixed time through one function and
 * compare the finished string. The trigger tests send an object through encode and decode, then
 * damage the encoded form one member at a time to see it refused. Both halves share the Action
 * type: a trigger is asked whether it fires on one, and the file name carries its label.
 */
#include "models/network/cuephoto/CuePhotoCueListTrigger.h"
#include "models/network/cuephoto/CuePhotoFileName.h"

#include <gtest/gtest.h>


namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace cue_photo_test {
namespace {

using C = CuePhotoFileNameComponent;
using Action = CuePhotoCueListTrigger::Action;

// A fixed moment one hour ahead of UTC. The name is built with the same offset, so the expected
// text shows these clock values unshifted: 09-05-03.042.
QDateTime march2() { return QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3, 42), QTimeZone(3600)); }

struct NameCase {
    const char* what;
    std::vector<C> components;
    CuePhotoNameSource source;
    QString cueNumber;
    QString expected;
};

TEST(CuePhotoFileName, AssemblesCleansAndTrims) {
    // The show number is text, so 007 keeps its zeros in the name.
    const CuePhotoNameSource gala{QStringLiteral("Gala"), QStringLiteral("007"), QStringLiteral("Eos main")};
    // Characters are removed before the ends are trimmed. A cue number of "/:" between two periods
    // first becomes "..", and then nothing is left. In the last case the slash and control
    // characters go, and the leading periods are trimmed, leaving x. A component without text
    // leaves its neighbours in place, hence "-3".
    const NameCase cases[] = {
        {"default components", defaultCuePhotoFileNameComponents(), gala, QStringLiteral("12.5"),
         QStringLiteral("Gala 1-12.5 Complete 2026-03-02 09-05-03.042")},
        {"forbidden characters of the show name", defaultCuePhotoFileNameComponents(),
         {QStringLiteral("A/B: Show"), std::nullopt, {}}, QStringLiteral("7"),
         QStringLiteral("AB Show 1-7 Complete 2026-03-02 09-05-03.042")},
        {"periods trimmed at both ends, kept inside", {C::delimiterPeriod, C::cueNumber, C::delimiterPeriod}, gala,
         QStringLiteral("12.5"), QStringLiteral("12.5")},
        {"empty list", {}, gala, QStringLiteral("1"), QString()},
        {"only removed characters and periods", {C::delimiterPeriod, C::cueNumber, C::delimiterPeriod},
         gala, QStringLiteral("/:"), QString()},
        {"a show number without text adds nothing", {C::showNumber, C::delimiterHyphen, C::cueNumber},
         {QStringLiteral("Gala"), std::nullopt, {}}, QStringLiteral("3"), QStringLiteral("-3")},
        {"show number, titles, connection and delimiters",
         {C::showNumber, C::delimiterComma, C::listTitle, C::listNumber, C::cueTitle, C::qTitle, C::delimiterSpace,
          C::connectionName},
         gala, QStringLiteral("3"), QStringLiteral("007,List1CueQ Eos main")},
        {"console text cannot leave the folder or break a line", {C::cueNumber}, gala,
         QStringLiteral("../x\n\t\x01"), QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        // Qt treats a null and an empty QString as equal, so the cases that expect QString()
        // accept either.
        EXPECT_EQ(cuePhotoFileName(c.components, c.source, 1, c.cueNumber, Action::complete, march2(), QTimeZone(3600)),
                  c.expected)
            << c.what;
    }
}

TEST(CuePhotoFileName, ComponentsKeepTheirRawValuesAndLabels) {
    const auto& all = allCuePhotoFileNameComponents();
    // Must stop the test on a wrong size, since the loop ties each position to a raw value: the
    // first component is 1 and the last 14. Inserting or moving a component changes which one an
    // existing raw value stands for.
    ASSERT_EQ(all.size(), 14u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(static_cast<int>(all[i]), static_cast<int>(i) + 1);
        EXPECT_EQ(cuePhotoFileNameComponentFromRaw(static_cast<std::int64_t>(i) + 1), all[i]);
        // Every label key has a text (a missing key would show the key or nothing).
        EXPECT_FALSE(label(all[i]).isEmpty());
        EXPECT_FALSE(label(all[i]).contains(QStringLiteral("COMPONENT_")));
        EXPECT_FALSE(briefLabel(all[i]).contains(QStringLiteral("COMPONENT_")));
    }
    // Just below the range, just above it, and negative: each must give nothing and not a nearby
    // component.
    for (const std::int64_t raw : {0LL, 15LL, -1LL}) EXPECT_EQ(cuePhotoFileNameComponentFromRaw(raw), std::nullopt);
    EXPECT_EQ(label(C::qTitle), QStringLiteral("Q"));
    EXPECT_EQ(briefLabel(C::delimiterComma), QStringLiteral(","));
    EXPECT_EQ(label(Action::stomp), QStringLiteral("Stomp"));
}

TEST(CuePhotoCueListTrigger, NewTriggerStoredFormAndDuplicate) {
    CuePhotoCueListTrigger trigger(4);
    EXPECT_FALSE(trigger.onExecute());
    EXPECT_TRUE(trigger.onComplete());
    EXPECT_TRUE(trigger.onStomp());
    // Moves two flags away from their defaults, so a decode that ignored the stored values and
    // returned a new trigger's flags would be noticed.
    trigger.setOnExecute(true);
    trigger.setOnStomp(false);

    const auto json = trigger.encode();
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    // Compares the keys as a list, so their order in the stored form is fixed as well as their
    // names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "cueList", "onExecute", "onComplete", "onStomp"}));
    EXPECT_EQ(json["id"], trigger.id().toString(QUuid::WithoutBraces).toUpper().toStdString());

    const auto read = CuePhotoCueListTrigger::decode(json);
    EXPECT_TRUE(*read == trigger);
    EXPECT_EQ(read->cueList(), 4);
    EXPECT_TRUE(read->fires(Action::execute));
    EXPECT_TRUE(read->fires(Action::complete));
    EXPECT_FALSE(read->fires(Action::stomp));

    const auto copy = trigger.duplicate();
    // The copy has the same list number and flags but must not compare equal, so equality has to
    // cover more than those.
    EXPECT_FALSE(*copy == trigger);
    EXPECT_EQ(copy->cueList(), 4);
    EXPECT_TRUE(copy->onExecute());
    EXPECT_FALSE(copy->onStomp());
    EXPECT_EQ(copy->connection(), nullptr);
}

TEST(CuePhotoCueListTrigger, DecodingRefusesAMissingOrMistypedMember) {
    const auto valid = CuePhotoCueListTrigger(2).encode();
    for (const char* key : {"id", "cueList", "onExecute", "onComplete", "onStomp"}) {
        // Starts from a fresh copy of the valid form for each key, so exactly one member is wrong
        // and the refusal can only come from it.
        auto missing = valid;
        missing.erase(key);
        EXPECT_THROW(CuePhotoCueListTrigger::decode(missing), StoredValueError) << key;
        auto mistyped = valid;
        // The number 1 is the wrong kind for the id and the flags but would be a valid cue list,
        // so that member gets a fraction instead.
        mistyped[key] = key == std::string("cueList") ? stored::Json(2.5) : stored::Json(1);
        EXPECT_THROW(CuePhotoCueListTrigger::decode(mistyped), StoredValueError) << key;
    }
    auto badId = valid;
    badId["id"] = "not a uuid";
    EXPECT_THROW(CuePhotoCueListTrigger::decode(badId), StoredValueError);
    EXPECT_THROW(CuePhotoCueListTrigger::decode(stored::Json::array()), StoredValueError);
}

TEST(CuePhotoCueListTrigger, OnlyARealChangeAsksForASave) {
    CuePhotoCueListTrigger trigger(1);
    int changed = 0;
    // A connection to a plain lambda is called directly during the emit, so the counter is already
    // up to date when a setter returns.
    QObject::connect(&trigger, &CuePhotoCueListTrigger::changed, [&] { ++changed; });
    // A new trigger already fires on complete and was made for list 1, so these two calls set what
    // is there and must not signal.
    trigger.setOnComplete(true);
    trigger.setCueList(1);
    EXPECT_EQ(changed, 0);
    trigger.setOnComplete(false);
    trigger.setCueList(9);
    EXPECT_EQ(changed, 2);
}

} // namespace
} // namespace cue_photo_test
} // namespace kestrin
