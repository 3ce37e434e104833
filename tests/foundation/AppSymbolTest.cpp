/*
 * Checks the mapping from interface roles to a symbol name and to a freedesktop icon name. Apart
 * from two small tables of fixed expectations, the tests walk the roles as the integers from 0 to
 * appSymbolRoleCount - 1, so they count on the enum having no gaps. The theme test changes Qt's
 * process-wide icon settings and has to put them back before it ends.
 */
#include "foundation/AppSymbol.h"

#include <gtest/gtest.h>

#include <QIcon>

#include <string>

using namespace kestrin;

namespace {

TEST(AppSymbol, RolesSharingASymbol) {
    const struct {
        AppSymbol role;
        const char* name;
    } cases[] = {
        {AppSymbol::commonAdd, "plus"},
        {AppSymbol::commonNew, "plus"},
        {AppSymbol::commonZoomSliderMax, "plus"},
        {AppSymbol::commonWarning, "exclamationmark.triangle.fill"},
        {AppSymbol::recordingSourceLost, "exclamationmark.triangle.fill"},
        {AppSymbol::widgetWarning, "exclamationmark.triangle.fill"},
        {AppSymbol::eventsWarning, "exclamationmark.triangle"},
        {AppSymbol::commonAlignMiddle, "align.vertical.center"},
        {AppSymbol::adjustmentsCamera, "camera"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(systemName(c.role), c.name);
    }
}

TEST(AppSymbol, EveryRoleHasASymbol) {
    // Stored and compared by position, so the declaration order matters.
    EXPECT_EQ(static_cast<int>(AppSymbol::actions), 0);
    // Spot checks at three positions catch a role inserted or removed ahead of them: one more role
    // before commonAbout would make it 5.
    EXPECT_EQ(static_cast<int>(AppSymbol::commonAbout), 4);
    EXPECT_EQ(static_cast<int>(AppSymbol::eventsWarning), 159);
    for (int i = 0; i < appSymbolRoleCount; ++i) {
        const std::string name = systemName(static_cast<AppSymbol>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_NE(name, "questionmark") << i;
    }
}

TEST(AppSymbol, TheThemeIconFollowsTheSymbolNotTheRole) {
    for (int i = 0; i < appSymbolRoleCount; ++i) {
        for (int j = i + 1; j < appSymbolRoleCount; ++j) {
            const auto a = static_cast<AppSymbol>(i);
            const auto b = static_cast<AppSymbol>(j);
            // Wrapping one side in std::string makes this compare characters; two plain C strings
            // would be compared by address.
            if (std::string(systemName(a)) != systemName(b)) continue;
            EXPECT_EQ(freedesktopIconName(a), freedesktopIconName(b)) << systemName(a) << ": " << i << ", " << j;
        }
    }
    const struct {
        AppSymbol role;
        const char* icon;
    } cases[] = {
        {AppSymbol::settingsGeneralShow, "help-about"}, // the theme's "dialog-information" is a light bulb
        {AppSymbol::commonNew, "list-add"},
        {AppSymbol::adjustmentsCamera, "camera-photo"},
        {AppSymbol::connectionGeneric, "network-wired"},
    };
    for (const auto& c : cases) EXPECT_EQ(freedesktopIconName(c.role), QString::fromLatin1(c.icon)) << c.icon;
}

TEST(AppSymbol, ThemeNamesExistInTheInstalledTheme) {
    // The offscreen platform names no icon folders; the desktop ones do.
    const QString previousTheme = QIcon::themeName();
    // Both settings are read before either is changed, because they belong to the whole process
    // and would carry over into later tests.
    const QStringList previousPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    int mapped = 0;
    for (int i = 0; i < appSymbolRoleCount; ++i) {
        const QString name = freedesktopIconName(static_cast<AppSymbol>(i));
        if (name.isEmpty()) {
            continue;
        }
        ++mapped;
        // Drawn from its line form where the theme has one.
        EXPECT_TRUE(QIcon::hasThemeIcon(name) || QIcon::hasThemeIcon(name + QStringLiteral("-symbolic")))
            << name.toStdString();
    }
    // Roles without an icon name are skipped above, so without this check a mapping that returned
    // nothing but empty names would pass.
    EXPECT_GT(mapped, 0);
    // The checks above are EXPECT rather than ASSERT, so a failed one does not leave the function
    // before the old theme is restored.
    QIcon::setThemeName(previousTheme);
    QIcon::setThemeSearchPaths(previousPaths);
}

} // namespace
