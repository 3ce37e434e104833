#pragma once

#include "foundation/AppSymbol.h"
#include "models/network/ActionsConnectionKind.h"
#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionStatus.h"

#include <QColor>
#include <QPixmap>
#include <QSize>

#include <optional>
#include <string_view>

namespace kestrin::ConnectionStatusStyle {

// The colours the status rows and section icons use.
QColor red();
QColor yellow();
QColor green();
QColor secondary();

// The pill colour of a status: red while disconnected, yellow with errors,
// green while listening or connected, secondary otherwise.
QColor color(const ConnectionStatus& status);

// A symbol of the icon theme drawn in one colour; a plain disc where the
// theme has none. The role's symbol is drawn by its name, so roles sharing a
// symbol draw one picture.
QPixmap symbol(AppSymbol role, const QColor& tint, QSize size);
// The same by the symbol's name ("xmark.circle.fill").
QPixmap symbol(std::string_view symbolName, const QColor& tint, QSize size);

// The picture of a kind: its short name in a frame, in the given colour.
QPixmap kindImage(ConnectionKind kind, const QColor& tint, QSize size);
QPixmap kindImage(ActionsConnectionKind kind, const QColor& tint, QSize size);

} // namespace kestrin::ConnectionStatusStyle
