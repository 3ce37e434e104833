#pragma once

// Whether a picture on screen is a given symbol of the application's table,
// drawn in a given colour. Header only: the views tests include it, the
// support library does not link the views.
#include "foundation/AppSymbol.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kestrin::test {

inline QImage comparable(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// The shown pixmap is the symbol at the pixmap's own size.
inline bool drawsSymbol(const QPixmap& shown, AppSymbol role, const QColor& tint) {
    if (shown.isNull()) return false;
    const QSize size = shown.deviceIndependentSize().toSize();
    return comparable(shown) == comparable(ConnectionStatusStyle::symbol(role, tint, size));
}

inline bool drawsSymbol(const QIcon& shown, AppSymbol role, const QColor& tint, QSize size) {
    if (shown.isNull()) return false;
    return comparable(shown.pixmap(size)) == comparable(ConnectionStatusStyle::symbol(role, tint, size));
}

} // namespace kestrin::test
