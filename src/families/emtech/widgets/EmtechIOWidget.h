#pragma once

#include "models/layout/widgets/CueIOTextWidget.h"

namespace kestrin {

const WidgetComponentFamily& emtechIOCustomComponents();

// Whether named axes of an Emtech controller are enabled, one entry per
// watched name; a document must store its label. Its live handler is
// EmtechIOWidgetHandler. Main thread.
using EmtechIOWidget = DescribedIOWidget<WidgetKind::emtechIO>;
template <> const WidgetKindDescription& EmtechIOWidget::description();

} // namespace kestrin
