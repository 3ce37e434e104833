#include "models/network/ConnectionKind.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrin {
namespace {

struct KindCase {
    int raw;
    ConnectionKind kind;
    const char* titleKey;
    const char* image;
    const char* smallPrintKey; // nullptr when none
    ConnectionCategory category;
    std::optional<std::set<ActionsKind>> related;
    const char* settingsClass;
};

using K = ConnectionKind;
using C = ConnectionCategory;
using A = ActionsKind;
const std::set<A> osc{A::osc};
const std::set<A> timecode{A::timecode};

const KindCase kindCases[] = {
    {0, K::absolute, "CONNECTION_ABSOLUTE_TITLE", "absolute", nullptr, C::automation, {}, "AbsoluteConnection"},
    {1, K::cueLight, "CONNECTION_CUELIGHT_TITLE", "cuelight", nullptr, C::showControl, {}, "CueLightConnection"},
    {2, K::customOSC, "CONNECTION_CUSTOM_OSC_TITLE", "osc", nullptr, C::showControl, osc, "CustomOSCConnection"},
    {3, K::digico, "CONNECTION_DIGICO_TITLE", "digico", nullptr, C::sound, {}, "DiGiCoConnection"},
    {4, K::disguise, "CONNECTION_DISGUISE_TITLE", "disguise", nullptr, C::video, osc, "DisguiseConnection"},
    {5, K::emtech, "CONNECTION_EMTECH_TITLE", "emtech", nullptr, C::automation, {}, "EmtechConnection"},
    {6, K::eos, "CONNECTION_EOS_TITLE", "eos", nullptr, C::lighting, osc, "EosConnection"},
    {7, K::etcResponse, "CONNECTION_ETC_RESPONSE_TITLE", "etc-response", nullptr, C::showControl, timecode,
     "ETCResponseConnection"},
    {8, K::hudson, "CONNECTION_HUDSON_TITLE", "hudson", nullptr, C::automation, {}, "HudsonConnection"},
    {9, K::linearTimecode, "CONNECTION_LTC_TITLE", "ltc", nullptr, C::showControl, timecode, "LTCConnection"},
    {10, K::ma2, "CONNECTION_MA2_TITLE", "ma2", nullptr, C::lighting, std::set<A>{A::midi}, "MA2Connection"},
    {11, K::ma3, "CONNECTION_MA3_TITLE", "ma3", nullptr, C::lighting, osc, "MA3Connection"},
    {12, K::midi, "CONNECTION_MIDI_TITLE", "midi", nullptr, C::showControl, std::set<A>{A::midi, A::timecode},
     "MIDIConnection"},
    {13, K::otp, "CONNECTION_OTP_TITLE", "otp-4", "CONNECTION_OTP_SMALLPRINT", C::position, {}, "OTPConnection"},
    {14, K::prg, "CONNECTION_PRG_TITLE", "prg", nullptr, C::automation, {}, "PRGConnection"},
    {15, K::psn, "CONNECTION_PSN_TITLE", "psn", "CONNECTION_PSN_SMALLPRINT", C::position, {}, "PSNConnection"},
    {16, K::qLab, "CONNECTION_QLAB_TITLE", "qlab", "CONNECTION_QLAB_SMALLPRINT", C::sound, {}, "QLabConnection"},
    {17, K::sACN, "CONNECTION_SACN_TITLE", "sacn", "CONNECTION_SACN_SMALLPRINT", C::lighting, {}, "SACNConnection"},
    {18, K::showMotion, "CONNECTION_SHOW_MOTION_TITLE", "showmotion", nullptr, C::automation, {},
     "ShowMotionConnection"},
    {19, K::sts, "CONNECTION_STS_TITLE", "sts", nullptr, C::automation, {}, "STSConnection"},
};

TEST(ConnectionKind, EveryKindHasTheColumnsOfItsRow) {
    ASSERT_EQ(allConnectionKinds().size(), std::size(kindCases));
    for (std::size_t i = 0; i < std::size(kindCases); ++i) {
        const auto& c = kindCases[i];
        SCOPED_TRACE(c.titleKey);
        EXPECT_EQ(allConnectionKinds()[i], c.kind) << "raw order";
        EXPECT_EQ(rawValue(c.kind), c.raw);
        EXPECT_EQ(connectionKindFromRawValue(c.raw), c.kind);
        EXPECT_EQ(title(c.kind).key, c.titleKey);
        EXPECT_EQ(image(c.kind).name, c.image);
        if (c.smallPrintKey) {
            ASSERT_TRUE(smallPrint(c.kind).has_value());
            EXPECT_EQ(smallPrint(c.kind)->key, c.smallPrintKey);
        } else {
            EXPECT_FALSE(smallPrint(c.kind).has_value());
        }
        EXPECT_EQ(category(c.kind), c.category);
        EXPECT_EQ(relatedActionsKinds(c.kind), c.related);
        EXPECT_EQ(settingsClassName(c.kind), c.settingsClass);
    }
}

TEST(ConnectionKind, RawValuesOutsideTheTableGiveNone) {
    for (std::int64_t raw : std::initializer_list<std::int64_t>{-1, 20, 1000, INT64_MIN, INT64_MAX}) {
        EXPECT_FALSE(connectionKindFromRawValue(raw).has_value()) << raw;
    }
}

TEST(ConnectionKind, TitlesAndSmallPrintHaveEnglishTexts) {
    for (auto kind : allConnectionKinds()) {
        const auto t = title(kind);
        EXPECT_NE(t.resolvedEnglish(), QString::fromStdString(t.key)) << t.key;
        EXPECT_FALSE(t.resolvedEnglish().isEmpty()) << t.key;
        if (auto s = smallPrint(kind)) {
            EXPECT_FALSE(s->resolvedEnglish().isEmpty()) << s->key;
        }
    }
    for (auto category : allConnectionCategories()) {
        const auto t = title(category);
        EXPECT_FALSE(t.resolvedEnglish().isEmpty()) << t.key;
    }
}

TEST(ConnectionCategory, MenuListsEveryKindOnceInCategoryOrder) {
    const std::vector<std::pair<C, std::vector<K>>> menu{
        {C::lighting, {K::eos, K::ma2, K::ma3, K::sACN}},
        {C::sound, {K::digico, K::qLab}},
        {C::automation, {K::absolute, K::emtech, K::hudson, K::prg, K::showMotion, K::sts}},
        {C::video, {K::disguise}},
        {C::position, {K::otp, K::psn}},
        {C::showControl, {K::customOSC, K::cueLight, K::etcResponse, K::linearTimecode, K::midi}},
    };
    ASSERT_EQ(allConnectionCategories().size(), menu.size());
    std::map<K, int> seen;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(allConnectionCategories()[i], menu[i].first);
        EXPECT_EQ(kinds(menu[i].first), menu[i].second);
        for (auto kind : kinds(menu[i].first)) {
            ++seen[kind];
            EXPECT_EQ(category(kind), menu[i].first) << "the kind's own category agrees with the menu";
        }
    }
    EXPECT_EQ(seen.size(), allConnectionKinds().size());
    for (const auto& [kind, count] : seen) EXPECT_EQ(count, 1) << caseName(kind);
}

} // namespace
} // namespace kestrin
