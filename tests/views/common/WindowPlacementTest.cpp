// Windows open within the free area of their screen, however small it is.
#include "views/common/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestrin {
namespace {

TEST(WindowPlacement, AWindowFitsTheFreeAreaAndIsCentredInIt) {
    using WindowPlacement::frameMargin;
    const QRect fullHD(0, 27, 1920, 1053); // a top panel of 27 pixels
    const struct {
        const char* name;
        QSize wanted, minimum;
        QRect available, placed;
    } cases[] = {
        {"room to spare", {1280, 720}, {640, 360}, fullHD, QRect(QPoint(320, 194), QSize(1280, 720))},
        {"taller than the screen", {1000, 1400}, {640, 360}, fullHD,
         QRect(QPoint(460, 51), QSize(1000, 1053 - frameMargin))},
        {"a small screen", {1280, 720}, {640, 360}, QRect(0, 0, 1024, 600),
         QRect(QPoint(24, 24), QSize(1024 - frameMargin, 600 - frameMargin))},
        {"a second screen on the right", {500, 360}, {500, 360}, QRect(1920, 0, 1280, 1024),
         QRect(QPoint(2310, 332), QSize(500, 360))},
        {"a minimum larger than the screen", {900, 900}, {900, 900}, QRect(0, 0, 800, 600),
         QRect(QPoint(0, 0), QSize(900, 900))},
    };
    for (const auto& c : cases) {
        const QRect placed = WindowPlacement::placement(c.wanted, c.minimum, c.available);
        EXPECT_EQ(placed, c.placed) << c.name;
        if (c.minimum.width() <= c.available.width() && c.minimum.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(placed)) << c.name;
        }
    }
}

// A real window: its asked size when the screen has room, and within the
// screen's free area either way; a fixed one keeps its size.
TEST(WindowPlacement, PlacingAWindowKeepsItOnItsScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect free = screen->availableGeometry();
    QWidget large;
    WindowPlacement::place(large, free.size() + QSize(400, 400));
    EXPECT_TRUE(free.contains(large.geometry())) << large.geometry().width() << "x" << large.geometry().height();
    QWidget fixed;
    fixed.setFixedSize(300, 200);
    WindowPlacement::place(fixed, {900, 900});
    EXPECT_EQ(fixed.size(), QSize(300, 200));
    EXPECT_EQ(fixed.geometry().center(), free.center());
}

} // namespace
} // namespace kestrin
