#pragma once

#include "models/layout/widgets/CueIOTextWidget.h"

namespace kestrin {

const WidgetComponentFamily& absoluteIOCustomComponents();

// The state of named input/output variables of an Absolute controller,
// one entry per watched name. Its live handler is AbsoluteIOWidgetHandler.
// Main thread.
using AbsoluteIOWidget = DescribedIOWidget<WidgetKind::absoluteIO>;
template <> const WidgetKindDescription& AbsoluteIOWidget::description();

} // namespace kestrin
