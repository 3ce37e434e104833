#pragma once

class QAbstractItemView;

namespace kestrin {

// A secondary click on a list opens its menu and leaves the selection as it
// was: the view never sees the secondary button's presses, drags or double
// clicks; the window still turns the press into the menu request. Main thread.
namespace SecondaryClick {

void keepSelection(QAbstractItemView& view);

} // namespace SecondaryClick
} // namespace kestrin
