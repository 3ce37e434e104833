#pragma once

class QMenu;

namespace kestrin {

// Draws the pictures of a menu's entries at the kind pictures' own 40 by 20,
// where a menu otherwise shrinks its icons into small squares. Main thread.
void showKindImagesAtFullSize(QMenu& menu);

} // namespace kestrin
