/*
 * Lists the canvas commands in a fixed order and maps each one to the key of its button title. The
 * lists are function statics, built on the first call and handed out by reference, so a caller may
 * hold on to the reference. Nothing ties the lists or the titles to the enums, so a new enumerator
 * has to be added to both by hand.
 */
#include "models/layout/composition/CompositionCommands.h"

namespace kestrin {

const std::vector<CompositionZOrder>& allCompositionZOrders() {
    static const std::vector<CompositionZOrder> all{CompositionZOrder::forward, CompositionZOrder::front,
                                                    CompositionZOrder::backward, CompositionZOrder::back};
    return all;
}

const std::vector<CompositionAlignment>& allCompositionAlignments() {
    // Positions 0 to 2 work across the width, 3 to 5 down the height.
    static const std::vector<CompositionAlignment> all{
        CompositionAlignment::leading, CompositionAlignment::center, CompositionAlignment::trailing,
        CompositionAlignment::top,     CompositionAlignment::middle, CompositionAlignment::bottom};
    return all;
}

const std::vector<CompositionDistribution>& allCompositionDistributions() {
    static const std::vector<CompositionDistribution> all{CompositionDistribution::horizontally,
                                                          CompositionDistribution::vertically};
    return all;
}

LocalizedStringResource title(CompositionZOrder order) {
    switch (order) {
    case CompositionZOrder::forward: return LocalizedStringResource::plain("WIDGET_COMMON_ORDER_FORWARD_BUTTON_TITLE");
    case CompositionZOrder::front: return LocalizedStringResource::plain("WIDGET_COMMON_ORDER_FRONT_BUTTON_TITLE");
    case CompositionZOrder::backward: return LocalizedStringResource::plain("WIDGET_COMMON_ORDER_BACKWARD_BUTTON_TITLE");
    case CompositionZOrder::back: return LocalizedStringResource::plain("WIDGET_COMMON_ORDER_BACK_BUTTON_TITLE");
    }
    // Reached only by a value that names no enumerator, such as one cast from an integer. The
    // switch has no default, so a compiler can warn when a new enumerator lacks a case.
    return LocalizedStringResource::plain("WIDGET_COMMON_ORDER_FORWARD_BUTTON_TITLE");
}

LocalizedStringResource buttonTitle(CompositionAlignment alignment) {
    switch (alignment) {
    case CompositionAlignment::leading: return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_LEFT_BUTTON_TITLE");
    // The key says horizontal because centring moves along the width; middle, down the height, has
    // the vertical key.
    case CompositionAlignment::center: return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_HORIZONTAL_BUTTON_TITLE");
    case CompositionAlignment::trailing: return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_RIGHT_BUTTON_TITLE");
    case CompositionAlignment::top: return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_TOP_BUTTON_TITLE");
    case CompositionAlignment::middle: return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_VERTICAL_BUTTON_TITLE");
    case CompositionAlignment::bottom: return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_BOTTOM_BUTTON_TITLE");
    }
    return LocalizedStringResource::plain("WIDGET_COMMON_ALIGN_LEFT_BUTTON_TITLE");
}

LocalizedStringResource title(CompositionDistribution distribution) {
    // Anything but horizontally takes the vertical key, so a third enumerator would need its own
    // branch.
    return LocalizedStringResource::plain(distribution == CompositionDistribution::horizontally
                                              ? "WIDGET_COMMON_DISTRIBUTE_HORIZONTALLY_BUTTON_TITLE"
                                              : "WIDGET_COMMON_DISTRIBUTE_VERTICALLY_BUTTON_TITLE");
}

} // namespace kestrin
