#pragma once

class QString;
class QWidget;

namespace kestrin {

// Tells assistive tools whether a widget of a selectable set (a channel tile,
// a meter) is selected. The widget counts as selectable from the first call
// on, so make it before any accessible name is set. Main thread.
namespace SelectableAccessible {

void setSelected(QWidget& widget, bool selected);
// The value assistive tools read out beside the widget's name.
void setValue(QWidget& widget, const QString& value);

} // namespace SelectableAccessible
} // namespace kestrin
