#include "views/composition/WidgetView.h"

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetCommon.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/composition/Composition.h"
#include "models/network/Connection.h"
#include "models/settings/PortableSettings.h"
#include "foundation/AppSymbol.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/composition/WidgetResizeHandle.h"
#include "views/main/ResolutionContainer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace kestrin {

double widgetViewFillOpacity(const WidgetViewStyle& style) {
    return style.targetsOpacity > 0 && style.isSelected ? 0.2 : 0.4;
}

bool widgetShowsConnectionWarning(Widget& widget) {
    auto* connection = widget.connection();
    if (!connection) return false;
    if (connection->connectionId() == WidgetConnectionCommon::unassignedConnectionId()) return true;
    auto* composition = widget.composition();
    auto* settings = composition ? dynamic_cast<PortableSettings*>(composition->portableSettings()) : nullptr;
    if (!settings) return false;
    for (const auto& entry : settings->connections()) {
        if (!entry.connection || entry.connection->id() != connection->connectionId()) continue;
        using C = ConnectionStatus::Case;
        switch (entry.connection->info().status().statusCase()) {
        case C::disconnected:
        case C::initialized:
        case C::disabled: return true;
        case C::connectedErrors:
        case C::listening:
        case C::connected: return false;
        }
    }
    return false;
}

namespace {

// The system symbol in yellow: a filled triangle, its mark cut out.
void paintWarning(QPainter& painter, const QRectF& box) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize side = (box.size() * ratio).toSize().expandedTo(QSize(1, 1));
    QPixmap symbol = ConnectionStatusStyle::symbol(AppSymbol::widgetWarning, QColor(0xff, 0xcc, 0x00), side);
    symbol.setDevicePixelRatio(ratio);
    painter.drawPixmap(box, symbol, QRectF(QPointF(0, 0), QSizeF(symbol.size())));
}

Qt::Alignment lineAlignment(Widget& widget, bool compact) {
    if (!compact) return Qt::AlignLeft;
    auto* alignable = widget.alignable();
    if (!alignable) return Qt::AlignHCenter;
    switch (alignable->alignment()) {
    case WidgetAlignment::topLeading:
    case WidgetAlignment::leading:
    case WidgetAlignment::bottomLeading: return Qt::AlignLeft;
    case WidgetAlignment::topTrailing:
    case WidgetAlignment::trailing:
    case WidgetAlignment::bottomTrailing: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

} // namespace

void paintWidgetView(QPainter& painter, const QRectF& frame, Widget& widget, const WidgetViewStyle& style) {
    const double r = style.cornerRadius;
    const double bw = style.borderWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring: a stroke 2 × borderWidth centred on the outline, its inner
    // half inside the frame, filled as the band between two outlines (far
    // cheaper to draw than a stroke).
    const QColor accent = ResolutionContainer::accentColor();
    const QRectF inner = frame.adjusted(bw, bw, -bw, -bw);
    const double innerRadius = std::max(0.0, r - bw);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(widgetViewFillOpacity(style) * 255)));
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(frame.adjusted(-bw, -bw, bw, bw), r + bw, r + bw);
    ring.addRoundedRect(inner, innerRadius, innerRadius);
    painter.fillPath(ring, style.isSelected ? accent : QColor(0, 0, 0, int(0.6 * 255)));

    // Name and badge, centred, nothing for a disabled widget.
    const bool enabled = widget.enabled();
    if (enabled) {
        const QRectF content = inner.adjusted(2, 2, -2, -2);
        const bool badge = widgetShowsConnectionWarning(widget);
        const QFontMetricsF metrics(painter.font());
        const double badgeSide = metrics.height();
        const double spacing = badge ? style.spacing : 0;
        const double textWidth = std::max(0.0, content.width() - (badge ? badgeSide + spacing : 0));
        const int flags = int(lineAlignment(widget, style.compact)) | Qt::AlignVCenter | Qt::TextWordWrap;
        const QRectF measured = metrics.boundingRect(QRectF(0, 0, textWidth, content.height()), flags, widget.name());
        const double rowWidth = std::min(content.width(), (badge ? badgeSide + spacing : 0) + measured.width());
        double x = content.center().x() - rowWidth / 2;
        painter.save();
        painter.setClipRect(content);
        if (badge) {
            paintWarning(painter, QRectF(x, content.center().y() - badgeSide / 2, badgeSide, badgeSide));
            x += badgeSide + spacing;
        }
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x, content.top(), rowWidth - (x - (content.center().x() - rowWidth / 2)),
                                content.height()),
                         flags, widget.name());
        painter.restore();
    }

    if (style.isSelected && enabled) {
        const QSizeF stored = widget.placement().size() * style.modifier;
        for (const auto& handle : widgetHandleFrames(frame.size(), stored, r)) {
            const QRectF at = handle.frame.translated(frame.topLeft());
            painter.fillPath(widgetResizeHandlePath(at, r, style.handleWidth, handle.direction), accent);
        }
    }
    painter.restore();
}

void paintWidgetTarget(QPainter& painter, const QRectF& frame, double cornerRadius, double opacity) {
    if (opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    QPainterPath path;
    path.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(path, QColor(0, 0, 0, int(0.4 * 255)));
    painter.restore();
}

} // namespace kestrin
