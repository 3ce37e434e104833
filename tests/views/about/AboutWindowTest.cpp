// The About window and the acknowledgements gathered from the Debian
// copyright files of the libraries this build loads.
#include "models/device/Acknowledgements.h"
#include "views/about/AboutWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

using Channel = AppCoordinator::BuildChannel;

TEST(AboutWindow, TheVersionLineFollowsTheBuildNumberAndChannel) {
    struct Case {
        std::optional<QString> version, build;
        Channel channel;
        const char* shown;
    };
    const Case cases[] = {
        {QStringLiteral("2.1"), QStringLiteral("412"), Channel::release(), "2.1"},
        {QStringLiteral("2.1"), QStringLiteral("412"), Channel::beta(3), "2.1 Beta 3 (412)"},
        {QStringLiteral("2.1"), QStringLiteral("+412"), Channel::beta(3), "2.1 Beta 3 (412)"},
        {QStringLiteral("2.1"), QStringLiteral("412a"), Channel::beta(3), ""},
        {QStringLiteral("2.1"), QStringLiteral("412a"), Channel::release(), ""},
        {QStringLiteral("2.1"), QString(), Channel::release(), ""},
        {QStringLiteral("2.1"), std::nullopt, Channel::beta(1), ""},
        {QStringLiteral("2.1"), QStringLiteral("99999999999999999999"), Channel::beta(1), ""},
        {std::nullopt, QStringLiteral("412"), Channel::beta(3), " Beta 3 (412)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutWindow::versionText(c.version, c.build, c.channel).toStdString(), c.shown)
            << c.build.value_or(QStringLiteral("none")).toStdString();
    }
    EXPECT_TRUE(AboutWindow::copyrightText(QDate(2026, 12, 31)).contains(QStringLiteral("2026")));
}

// Its title is a text of the table, and the notice names the free licence
// Kestrin is under rather than reserving every right.
TEST(AboutWindow, TheTitleIsResolvedAndTheNoticeNamesTheLicence) {
    AboutWindow window(Channel::release(), nullptr, {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About Kestrin"));
    const QString notice = window.copyrightLabel()->text();
    EXPECT_EQ(notice.count(QLatin1Char('\n')), 1) << "two lines";
    EXPECT_TRUE(notice.contains(QStringLiteral("GNU General Public License, version 3 or later"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("All rights reserved")));
}

TEST(Acknowledgements, TheBuildsListHoldsEachLinkedPackagesNoticeSortedByTitle) {
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(Acknowledgements::resourcePath))) << "gathered at build time";
    const auto& list = Acknowledgements::list();
    EXPECT_EQ(&list, &Acknowledgements::list()) << "read once";
    ASSERT_FALSE(list.empty());
    // The views library loads Qt and libzip, the stills module exiv2, the
    // synthetic camera libavfilter; their notices are the Debian files.
    for (const char* package : {"libqt6widgets6", "libzip4", "libexiv2-27", "libavfilter8"}) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const Acknowledgement& entry) { return entry.title == package; });
        ASSERT_NE(found, list.end()) << package;
        ASSERT_TRUE(found->text.has_value());
        QFile copyright(QStringLiteral("/usr/share/doc/%1/copyright").arg(QLatin1String(package)));
        ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
        EXPECT_EQ(*found->text, QString::fromUtf8(copyright.readAll()));
    }
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const Acknowledgement& a, const Acknowledgement& b) {
        return a.title.toStdU32String() < b.title.toStdU32String();
    }));
}

TEST(Acknowledgements, ABrokenListGivesNoEntriesAndTitlesSortWithoutLocaleRules) {
    EXPECT_FALSE(Acknowledgements::decode("{").has_value());
    EXPECT_FALSE(Acknowledgements::decode(R"([{"text": "no title"}])").has_value());
    EXPECT_TRUE(Acknowledgements::build(std::nullopt).empty());
    const auto decoded = Acknowledgements::decode(R"([{"title": "zlib"}, {"title": "Zeta", "license": "MIT"},
                                                    {"title": "alpha", "text": "Notice", "license": ""}])");
    ASSERT_TRUE(decoded.has_value());
    const auto sorted = Acknowledgements::build(decoded);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].title, QStringLiteral("Zeta")) << "upper case first";
    EXPECT_EQ(sorted[0].licenseName, QStringLiteral("MIT"));
    EXPECT_EQ(sorted[1].title, QStringLiteral("alpha"));
    EXPECT_EQ(sorted[1].licenseName, std::nullopt);
    EXPECT_EQ(sorted[2].title, QStringLiteral("zlib"));
}

TEST(AboutWindow, TheAcknowledgementsPageShowsEachNoticeAndReturns) {
    const std::vector<Acknowledgement> entries{{QStringLiteral("alpha"), QStringLiteral("Alpha <b>notice</b>"),
                                                QStringLiteral("MIT"), std::nullopt},
                                               {QStringLiteral("beta"), QStringLiteral("Beta notice"), std::nullopt,
                                                std::nullopt}};
    AboutWindow window(Channel::release(), nullptr, entries);
    window.show();
    EXPECT_FALSE(window.showsAcknowledgements());
    QTest::mouseClick(window.acknowledgementsButton(), Qt::LeftButton);
    ASSERT_TRUE(window.showsAcknowledgements());
    ASSERT_EQ(window.list()->count(), 2);
    EXPECT_EQ(window.notice()->toPlainText(), QStringLiteral("Alpha <b>notice</b>")) << "as written";
    window.list()->setCurrentRow(1);
    EXPECT_EQ(window.notice()->toPlainText(), QStringLiteral("Beta notice"));
    QTest::mouseClick(window.returnButton(), Qt::LeftButton);
    EXPECT_FALSE(window.showsAcknowledgements());
}

} // namespace
} // namespace kestrin
