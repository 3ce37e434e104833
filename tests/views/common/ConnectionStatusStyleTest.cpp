// The symbols drawn from the desktop's icon theme: a tint colours an icon's
// lines, so every role drawn from the theme must find the line (symbolic)
// form of its icon; tinting a full-colour picture gives its silhouette.
#include "views/common/ConnectionStatusStyle.h"

#include "foundation/AppSymbol.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QStringList>

namespace kestrin {
namespace {

TEST(ConnectionStatusStyleTest, EveryThemedSymbolHasItsLineForm) {
    // Drawing one sets up where the theme is looked for.
    (void)ConnectionStatusStyle::symbol(AppSymbol::updates, Qt::black, QSize(18, 18));
    QStringList silhouettes;
    for (int raw = 0; raw < appSymbolRoleCount; ++raw) {
        const QString name = freedesktopIconName(static_cast<AppSymbol>(raw));
        if (name.isEmpty()) continue;
        const bool lines = name.endsWith(QLatin1String("-symbolic")) ? QIcon::hasThemeIcon(name)
                                                                     : QIcon::hasThemeIcon(name + QLatin1String("-symbolic"));
        if (!lines && QIcon::hasThemeIcon(name)) silhouettes << name;
    }
    EXPECT_TRUE(silhouettes.isEmpty()) << silhouettes.join(QLatin1Char(' ')).toStdString();
}

// The Automatic Updates item: its symbol is lines around open space, not a
// filled shape (what a tinted picture or badge gives).
TEST(ConnectionStatusStyleTest, TheUpdatesSymbolIsDrawnInLines) {
    const QImage image = ConnectionStatusStyle::symbol(AppSymbol::updates, Qt::black, QSize(18, 18)).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128;
    const double share = double(inked) / (image.width() * image.height());
    EXPECT_GT(share, 0.05);
    EXPECT_LT(share, 0.4);
    // Its middle is open between the arrow's lines.
    EXPECT_LT(qAlpha(image.pixel(5, 12)), 128);
}

} // namespace
} // namespace kestrin
