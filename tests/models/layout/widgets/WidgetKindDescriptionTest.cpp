/*
 * Holds the registry's kind descriptions against the widgets that the same entries make. The first
 * test walks the described kinds and compares default pieces, stored keys and copies with what
 * each description says. The second takes two described kinds and checks how one entry deals with
 * a widget of the other. Both read the shared registry, so they cover what is registered when they
 * run.
 */
#include "models/layout/widgets/WidgetKindDescription.h"

#include "models/layout/widgets/WidgetKindRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>
#include <vector>

using namespace kestrin;

namespace {

// Kinds without an entry or without a description are left out. The pointers lead into the shared
// registry and aren't owned by the result.
std::vector<std::pair<WidgetKind, const WidgetKindEntry*>> describedEntries() {
    std::vector<std::pair<WidgetKind, const WidgetKindEntry*>> out;
    for (const auto kind : WidgetKindRegistry::shared().registeredKinds()) {
        const auto* e = WidgetKindRegistry::shared().entry(kind);
        if (e && e->description) out.emplace_back(kind, e);
    }
    return out;
}

// Keeps the stored order, which the check on the closing keys depends on.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// A description is data a family writes by hand: what it says must be what
// the widgets it makes do.
TEST(WidgetKindDescription, EveryDescribedKindStoresWhatItsDescriptionSays) {
    const auto described = describedEntries();
    std::set<WidgetKind> kinds;
    for (const auto& [kind, e] : described) kinds.insert(kind);
    // The cue feeds' kinds are described; a registry without them would pass below unseen.
    for (const auto kind :
         {WidgetKind::absoluteIO, WidgetKind::emtechElapsed, WidgetKind::eosCue, WidgetKind::hudsonCue}) {
        EXPECT_TRUE(kinds.count(kind)) << caseName(kind);
    }

    for (const auto& [kind, e] : described) {
        // Names the kind in any failure below, since the same checks run for all the kinds in the
        // loop.
        SCOPED_TRACE(std::string(caseName(kind)));
        const auto& d = *e->description;
        // An assert ends the whole test, not just this round: the next line goes through the
        // pointer, and later kinds are then not checked.
        ASSERT_TRUE(d.components);
        for (const auto piece : d.defaultPieces) EXPECT_TRUE(d.components->component(piece)) << piece;

        const auto widget = e->makeNew(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, true);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->kind(), kind);
        ASSERT_TRUE(widget->customStyle());
        std::vector<std::int64_t> pieces;
        for (const auto& c : widget->customStyle()->components()) pieces.push_back(c.encodeId);
        // Compares order and repeats too, not just which pieces are there.
        EXPECT_EQ(pieces, d.defaultPieces);

        // The kind's own keys close the stored object, in the described order;
        // a new widget holds no value for an optional one.
        const auto keys = keysOf(widget->encode());
        std::vector<std::string> written;
        // Builds the expected ending of the stored object. A required key goes in regardless, so a
        // widget that fails to write it fails the comparison; an optional key goes in only if it
        // was written. With a, b and c described, b optional and absent, the ending must be a, c.
        for (const auto& key : d.storedKeys) {
            const bool optional = std::find(d.optionalStoredKeys.begin(), d.optionalStoredKeys.end(), key) !=
                                  d.optionalStoredKeys.end();
            if (!optional || std::find(keys.begin(), keys.end(), key) != keys.end()) written.push_back(key);
        }
        // Guards the iterator arithmetic below, which would otherwise start before the first key.
        ASSERT_GE(keys.size(), written.size());
        EXPECT_EQ(std::vector<std::string>(keys.end() - static_cast<std::ptrdiff_t>(written.size()), keys.end()),
                  written);
        // A key written twice would make the set smaller than the list.
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

        const auto copy = e->duplicate(*widget, true, std::nullopt);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy->id(), widget->id());
        auto copied = copy->encode();
        auto original = widget->encode();
        // The copy has an id of its own, so the ids are removed before the rest is compared.
        copied.erase("id");
        original.erase("id");
        EXPECT_EQ(copied, original);
        EXPECT_TRUE(copy->makeHandler(copy->data(), Resolution(1920, 1080), {}));
    }
}

TEST(WidgetKindDescription, ADescribedKindDuplicatesOnlyItsOwnClassAndConvertsFromAnother) {
    const auto* io = WidgetKindRegistry::shared().entry(WidgetKind::emtechIO);
    const auto* cue = WidgetKindRegistry::shared().entry(WidgetKind::eosCue);
    ASSERT_TRUE(io && cue && io->description && cue->description);
    const auto source = io->makeNew(true, QPointF(12, 34), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    // The eosCue entry returns nothing for an emtechIO widget; taking over another kind is left to
    // convert.
    EXPECT_FALSE(cue->duplicate(*source, true, std::nullopt));

    const auto converted = cue->convert(*source);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->kind(), WidgetKind::eosCue);
    EXPECT_EQ(converted->placement().location(), QPointF(12, 34));
    // The place carries over, while the count of pieces matches the new kind's defaults.
    EXPECT_EQ(converted->customStyle()->components().size(), cue->description->defaultPieces.size());
    // A stored object of another kind's keys is refused, not half read.
    EXPECT_ANY_THROW(cue->decode(source->encode(), {}, std::nullopt));
}

} // namespace
