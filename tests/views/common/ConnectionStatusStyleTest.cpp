// The symbols drawn from the desktop's icon theme: a tint colours an icon's
// lines, so every role drawn from the theme must find the line (symbolic)
// form of its icon; tinting a full-colour picture gives its silhouette.
#include "views/common/ConnectionStatusStyle.h"

#include "foundation/AppSymbol.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/onboarding/OnboardingStyles.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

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
// is a light bulb, its "help-about" the letter i in a circle, its
// "emblem-system" a gear ("preferences-system" is a wrench and screwdriver).
TEST(ConnectionStatusStyleTest, TheLightBulbTheInformationCircleAndTheGearAreDrawnAsThoseShapes) {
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
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("emblem-system-symbolic")));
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
        {"the general page's gear badge", image(ConnectionStatusStyle::symbol(AppSymbol::settingsGeneral, tint, size)),
         "emblem-system"},
        {"the recording page's gear row",
         image(ConnectionStatusStyle::symbol(AppSymbol::settingsRecordingGeneral, tint, size)), "emblem-system"},
        {"a source's gearshape options button",
         image(recordingSymbol(AppSymbol::recordingCaptureDeviceOptions, tint, size)), "emblem-system"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, themed(c.shape)) << c.what;
    EXPECT_STREQ(systemName(AppSymbol::help), "lightbulb");
    EXPECT_STREQ(systemName(AppSymbol::eventsInfo), "info.circle");
    EXPECT_STREQ(systemName(AppSymbol::recordingCaptureDeviceInfo), "info.circle");
    EXPECT_STREQ(systemName(AppSymbol::settingsGeneral), "gear");
    EXPECT_STREQ(systemName(AppSymbol::recordingCaptureDeviceOptions), "gearshape");
}

// Roles that share a symbol draw the same icon, on every screen that draws
// it: the settings lists, the recording settings and the onboarding.
TEST(ConnectionStatusStyleTest, RolesSharingASymbolDrawOneIcon) {
    const QSize size(16, 16);
    const QColor tint(0x20, 0x60, 0xd0);
    const auto image = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    std::map<std::string, std::vector<AppSymbol>> bySymbol;
    for (int raw = 0; raw < appSymbolRoleCount; ++raw)
        bySymbol[systemName(static_cast<AppSymbol>(raw))].push_back(static_cast<AppSymbol>(raw));
    for (const auto& [name, roles] : bySymbol) {
        const QImage first = image(ConnectionStatusStyle::symbol(roles.front(), tint, size));
        EXPECT_EQ(image(OnboardingStyle::symbol(QString::fromStdString(name), tint, size)), first)
            << name << ": the onboarding";
        for (const AppSymbol role : roles) {
            EXPECT_EQ(image(ConnectionStatusStyle::symbol(role, tint, size)), first)
                << name << ": role " << static_cast<int>(role);
            EXPECT_EQ(image(recordingSymbol(role, tint, size)), first)
                << name << ": recording settings, role " << static_cast<int>(role);
        }
    }
    // The pairs that were drawn apart: the letter i in a circle, never the
    // light bulb; the add sign for the New command; one camera.
    const struct {
        AppSymbol role;
        AppSymbol same;
    } pairs[] = {
        {AppSymbol::settingsGeneralShow, AppSymbol::commonAbout},
        {AppSymbol::commonNew, AppSymbol::commonAdd},
        {AppSymbol::adjustmentsCamera, AppSymbol::connectionCuePhoto},
        {AppSymbol::recordingVideo, AppSymbol::recordingMenuButtonSnapshot},
        {AppSymbol::actionSourceGeneric, AppSymbol::connections},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(image(ConnectionStatusStyle::symbol(p.role, tint, size)),
                  image(ConnectionStatusStyle::symbol(p.same, tint, size)))
            << systemName(p.role);
}

} // namespace
} // namespace kestrin
