#pragma once

#include "foundation/AppSymbol.h"

#include <QString>

class QWidget;

namespace kestrin {

// The header of a composition form section: its symbol beside its title.
QWidget* compositionSectionHeader(AppSymbol symbol, const QString& title, QWidget* parent);

} // namespace kestrin
