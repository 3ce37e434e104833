// The symbols drawn from the desktop's icon theme: a tint colours an icon's
// lines, so every role drawn from the theme must find the line (symbolic)
// form of its icon; tinting a full-colour picture gives its silhouette.
#include "views/common/ConnectionStatusStyle.h"

#include "foundation/AppSymbol.h"
#include "views/capture/CaptureDeviceLists.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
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

// The desktop theme's pictures that show a shape: its "dialog-information"
// is a light bulb, its "help-about" the letter i in a circle.
TEST(ConnectionStatusStyleTest, TheLightBulbAndTheInformationCircleAreDrawnAsThoseShapes) {
    (void)ConnectionStatusStyle::symbol(AppSymbol::updates, Qt::black, QSize(18, 18));
    const QSize size(16, 16);
    const QColor tint(0x20, 0x60, 0xd0);
    const auto themed = [&](const char* name) {
        QPixmap pixmap = QIcon::fromTheme(QString::fromLatin1(name) + QStringLiteral("-symbolic")).pixmap(size);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), tint);
        painter.end();
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto image = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("dialog-information-symbolic")));
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("help-about-symbolic")));
    const struct {
        const char* what;
        QImage shown;
        const char* shape;
    } cases[] = {
        {"the Help item's lightbulb", image(ConnectionStatusStyle::symbol(AppSymbol::help, tint, size)),
         "dialog-information"},
        {"an information event's info.circle", image(ConnectionStatusStyle::symbol(AppSymbol::eventsInfo, tint, size)),
         "help-about"},
        {"a source's info.circle button", image(recordingSymbol(AppSymbol::recordingCaptureDeviceInfo, tint, size)),
         "help-about"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, themed(c.shape)) << c.what;
    EXPECT_STREQ(systemName(AppSymbol::help), "lightbulb");
    EXPECT_STREQ(systemName(AppSymbol::eventsInfo), "info.circle");
    EXPECT_STREQ(systemName(AppSymbol::recordingCaptureDeviceInfo), "info.circle");
}

} // namespace
} // namespace kestrin
