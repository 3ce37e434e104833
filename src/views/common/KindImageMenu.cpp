#include "views/common/KindImageMenu.h"

#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>

namespace kestrin {

namespace {

// The application's own style, with a menu's icons as wide as a kind picture;
// the picture keeps its shape inside that square.
class KindImageMenuStyle : public QProxyStyle {
public:
    KindImageMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize && qobject_cast<const QMenu*>(widget)) return 40;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void showKindImagesAtFullSize(QMenu& menu) {
    // One for the process, gone with the application after every menu.
    static KindImageMenuStyle* const style = [] {
        auto* made = new KindImageMenuStyle;
        made->setParent(qApp);
        return made;
    }();
    menu.setStyle(style);
}

} // namespace kestrin
