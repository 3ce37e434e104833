/*
 * Turns a widget's text format, colours and optional alignment into the font and drawing
 * attributes its text is painted with. The attributes take their font from makeWidgetFont, which
 * relies on a per-font lookup of the installed family and the faces it really has. That lookup is
 * shared by all callers, guarded by a mutex and filled on first use, so a substitution is logged
 * then and not on every rebuild.
 */
#include "models/layout/widgets/WidgetTextAttributes.h"

#include "models/layout/LayoutLog.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kestrin {

namespace {

// The family that will really be drawn and which styled faces it offers. The flags are
// independent: a family may have bold and italic faces but no bold italic one.
struct ResolvedFamily {
    QString family;
    bool hasBold = false;
    bool hasItalic = false;
    bool hasBoldItalic = false;
};

// Tries the mapped family, then its fallback, then the system's general font, so the result names
// a usable family even when neither is installed.
ResolvedFamily resolve(WidgetFont font) {
    const auto mapped = installedFamily(font);
    const QStringList families = QFontDatabase::families();
    const auto has = [&](const char* name) { return families.contains(QString::fromUtf8(name), Qt::CaseInsensitive); };
    ResolvedFamily resolved;
    if (has(mapped.family)) {
        resolved.family = QString::fromUtf8(mapped.family);
    } else if (has(mapped.fallback)) {
        resolved.family = QString::fromUtf8(mapped.fallback);
        logFontSubstituted(mapped.family, mapped.fallback);
    } else {
        resolved.family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        logFontSubstituted(mapped.family, resolved.family.toStdString());
    }
    // Fontconfig may still hand back another family for the name; say so once.
    const QString matched = QFontInfo(QFont(resolved.family)).family();
    if (matched.compare(resolved.family, Qt::CaseInsensitive) != 0) {
        logFontSubstituted(resolved.family.toStdString(), matched.toStdString());
        resolved.family = matched;
    }
    // The faces are read from the final name, after any substitution, since the flags must
    // describe the family that is drawn. DemiBold and heavier count as bold.
    for (const QString& style : QFontDatabase::styles(resolved.family)) {
        const QFont face = QFontDatabase::font(resolved.family, style, 12);
        const bool bold = face.weight() >= QFont::DemiBold;
        // An oblique face serves as the italic one.
        const bool italic = face.style() != QFont::StyleNormal;
        resolved.hasBold |= bold && !italic;
        resolved.hasItalic |= italic && !bold;
        resolved.hasBoldItalic |= bold && italic;
    }
    return resolved;
}

// Looked up once per font; the font database does not change while we run.
const ResolvedFamily& resolvedFamily(WidgetFont font) {
    // The returned reference stays valid after the lock is released: a slot is static and is not
    // written again once filled. The font's number is the index, so it must lie in 0 to 6; a
    // further font needs a larger table.
    static std::mutex mutex;
    static std::optional<ResolvedFamily> table[7];
    std::lock_guard lock(mutex);
    auto& slot = table[static_cast<int>(font)];
    if (!slot) slot = resolve(font);
    return *slot;
}

} // namespace

QFont makeWidgetFont(WidgetFont font, double pointSize, bool bold, bool italic) {
    const auto& family = resolvedFamily(font);
    QFont result(family.family);
    result.setPointSizeF(pointSize);
    result.setStyleStrategy(QFont::PreferAntialias);
    result.setKerning(true);
    // A missing face keeps the plain one rather than a synthesised slant or weight.
    const bool available = bold && italic ? family.hasBoldItalic : bold ? family.hasBold : italic ? family.hasItalic : true;
    // The requested combination is taken whole or not at all: bold italic in a family with only
    // separate bold and italic faces is drawn plain, not bold.
    if (available) {
        result.setBold(bold);
        result.setItalic(italic);
    }
    return result;
}

WidgetTextAttributes WidgetHandlerTextFormat::makeTextAttributes(const WidgetTextFormatData& format,
                                                                 const WidgetPlatformColors& colors,
                                                                 const std::optional<WidgetAlignableData>& alignable,
                                                                 double scale, double multiplier) {
    // Qt needs a point size above 0, so an unusable scale counts as 1.
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    const double size = format.fontSize.drawn();
    WidgetTextAttributes attributes;
    attributes.font = makeWidgetFont(format.font, multiplier * (scale * size), format.bold, format.italic);
    attributes.font.setUnderline(format.underline);
    attributes.foreground = colors.text;
    if (colors.glow) {
        attributes.glowColor = colors.glow;
        // The cap applies before the scale: size 20 at scale 2 gives 2 x 5 = 10, size 48 gives 2 x
        // 9 = 18. The multiplier has no part in it.
        attributes.glowRadius = scale * std::min(9.0, size * 0.25);
    } else if (colors.fill) {
        attributes.fillColor = colors.fill;
    }
    if (alignable) {
        switch (column(alignable->alignment)) {
        case 0: attributes.horizontalAlignment = Qt::AlignLeft; break;
        case 1: attributes.horizontalAlignment = Qt::AlignHCenter; break;
        default: attributes.horizontalAlignment = Qt::AlignRight; break;
        }
        switch (alignable->wrapping) {
        case WidgetWrapping::overflow: attributes.lineBreak = WidgetLineBreak::standard; break;
        case WidgetWrapping::truncate:
            // The cut falls on the side away from the alignment, so left-aligned text keeps its
            // start, right-aligned text its end and centred text both.
            attributes.lineBreak = column(alignable->alignment) == 0   ? WidgetLineBreak::truncateTail
                                   : column(alignable->alignment) == 1 ? WidgetLineBreak::truncateMiddle
                                                                       : WidgetLineBreak::truncateHead;
            break;
        case WidgetWrapping::wrap: attributes.lineBreak = WidgetLineBreak::characterWrap; break;
        }
    }
    return attributes;
}

} // namespace kestrin
