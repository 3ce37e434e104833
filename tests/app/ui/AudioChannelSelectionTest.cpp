// The audio channel tiles' selection (click, Shift range, Command toggle,
// reveal) and a tile's drop halves, as tables of clicks and pointer moves.
#include "app/ui/AudioChannelSelection.h"

#include <gtest/gtest.h>


namespace kestrin {
namespace {

constexpr auto shift = Qt::ShiftModifier;
constexpr auto command = Qt::ControlModifier;
const std::vector<int> order{0, 1, 2, 3, 4, 5};

struct Start {
    std::vector<int> ids;
    std::optional<int> anchor;
};
struct Click {
    int channel;
    Qt::KeyboardModifiers modifiers;
    bool reveal = false;
};
struct Expect {
    std::vector<int> ids;
    std::optional<int> anchor;
    std::optional<int> reveal;
};

TEST(AudioChannelSelectionTest, ClicksSelectRangesToggleAndReveal) {
    struct Case {
        const char* what;
        Start start;
        std::vector<int> order;
        std::vector<Click> clicks;
        Expect expect;
    };
    const std::vector<Case> cases{
        {"plain click selects", {}, order, {{3, {}}}, {{3}, 3, {}}},
        {"plain click on the only selected clears", {}, order, {{3, {}}, {3, {}}}, {{}, {}, {}}},
        {"plain click with two selected selects only it", {{3, 4}, 4}, order, {{5, {}}}, {{5}, 5, {}}},
        {"plain click on one of two selected keeps it alone", {{3, 4}, 4}, order, {{3, {}}}, {{3}, 3, {}}},
        {"shift extends from the anchor", {{1}, 1}, order, {{4, shift}}, {{1, 2, 3, 4}, 1, {}}},
        {"a second shift measures from the same anchor", {{1}, 1}, order, {{4, shift}, {0, shift}}, {{0, 1}, 1, {}}},
        {"shift and command add the range", {{5}, 1}, order, {{4, shift | command}}, {{1, 2, 3, 4, 5}, 1, {}}},
        {"shift without anchor is a plain click", {}, order, {{2, shift}}, {{2}, 2, {}}},
        {"shift and command without anchor toggle", {{5}, {}}, order, {{2, shift | command}}, {{2, 5}, 2, {}}},
        {"shift with the anchor filtered out is a plain click", {{1}, 1}, {0, 2, 4}, {{4, shift}}, {{4}, 4, {}}},
        {"shift on a channel not listed is a plain click", {{1}, 1}, order, {{9, shift}}, {{9}, 9, {}}},
        {"command removes a selected one and anchors it", {{2, 3}, 2}, order, {{3, command}}, {{2}, 3, {}}},
        {"command adds", {{2}, 2}, order, {{4, command}}, {{2, 4}, 4, {}}},
        {"reveal names a channel that ends up selected", {}, order, {{4, {}, true}}, {{4}, 4, 4}},
        {"reveal of a channel that ends up deselected names none", {{4}, 4}, order, {{4, command, true}}, {{}, 4, {}}},
        {"a later click without reveal forgets the reveal", {}, order, {{4, {}, true}, {2, command}}, {{2, 4}, 2, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AudioChannelSelection selection;
        selection.setIds(std::set<int>(c.start.ids.begin(), c.start.ids.end()));
        selection.setAnchor(c.start.anchor);
        for (const auto& click : c.clicks) {
            selection.setModifiers(click.modifiers);
            selection.select(click.channel, c.order, click.reveal);
        }
        EXPECT_EQ(selection.ids(), std::set<int>(c.expect.ids.begin(), c.expect.ids.end()));
        EXPECT_EQ(selection.anchor(), c.expect.anchor);
        EXPECT_EQ(selection.channelToReveal(), c.expect.reveal);
    }
}

TEST(AudioChannelSelectionTest, SelectAllAndClearSetTheAnchorAndNotifyOnlyOnChange) {
    AudioChannelSelection selection;
    int idsChanged = 0;
    QObject::connect(&selection, &AudioChannelSelection::idsChanged, [&] { ++idsChanged; });
    selection.selectAll({3, 1, 2});
    EXPECT_EQ(selection.ids(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(selection.anchor(), 3);
    selection.selectAll({1, 2, 3});
    EXPECT_EQ(idsChanged, 1) << "an equal set is stored silently";
    selection.setModifiers(shift);
    selection.select(2, {1, 2, 3}, true);
    ASSERT_EQ(selection.channelToReveal(), 2);
    selection.selectAll({});
    EXPECT_TRUE(selection.ids().empty());
    EXPECT_EQ(selection.anchor(), std::nullopt);
    EXPECT_EQ(selection.channelToReveal(), std::nullopt);
    selection.selectAll({5});
    selection.clear();
    EXPECT_TRUE(selection.ids().empty());
    EXPECT_EQ(selection.anchor(), std::nullopt);
}

TEST(AudioChannelSelectionTest, ADropTakesTheHalfUnderThePointerAndClearsTheDrag) {
    std::optional<AudioChannelGap> gap;
    std::vector<int> dragged{2, 5};
    std::vector<std::pair<std::vector<int>, AudioChannelGap>> moves;
    bool accepts = true;
    AudioChannelDropDelegate delegate{AudioChannelGap::before(1), AudioChannelGap::before(2), 100, &gap, &dragged,
                                      [&](const std::vector<int>& channels, AudioChannelGap at) {
                                          moves.push_back({channels, at});
                                          return accepts;
                                      }};
    struct Hover {
        double x;
        AudioChannelGap expected;
    };
    for (const auto& hover : {Hover{0, AudioChannelGap::before(1)}, Hover{49.9, AudioChannelGap::before(1)},
                              Hover{50, AudioChannelGap::before(2)}, Hover{99, AudioChannelGap::before(2)}}) {
        SCOPED_TRACE(hover.x);
        delegate.dropEntered(hover.x);
        EXPECT_EQ(gap, hover.expected);
        gap.reset();
        delegate.dropUpdated(hover.x);
        EXPECT_EQ(gap, hover.expected);
    }
    EXPECT_TRUE(delegate.validateDrop());
    delegate.dropExited();
    EXPECT_EQ(gap, std::nullopt);

    delegate.dropUpdated(10);
    EXPECT_TRUE(delegate.performDrop(10));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, (std::vector<int>{2, 5}));
    EXPECT_EQ(moves[0].second, AudioChannelGap::before(1));
    EXPECT_EQ(gap, std::nullopt);
    EXPECT_TRUE(dragged.empty());

    // Nothing dragged: no move, and the gap is cleared all the same.
    gap = AudioChannelGap::end();
    EXPECT_FALSE(delegate.validateDrop());
    EXPECT_FALSE(delegate.performDrop(80));
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(gap, std::nullopt);

    // A move the order declines reports no drop and still ends the drag.
    dragged = {7};
    accepts = false;
    EXPECT_FALSE(delegate.performDrop(80));
    EXPECT_TRUE(dragged.empty());
}

} // namespace
} // namespace kestrin
