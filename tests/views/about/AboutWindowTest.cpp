// The About window and the acknowledgements gathered from the Debian
// copyright files of the libraries this build loads.
#include "models/device/Acknowledgements.h"
#include "views/about/AboutWindow.h"
#include "views/common/TextStyle.h"

#include "support/AppcastServer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QApplication>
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

// Both pages open on a heading in the one large-title font.
TEST(AboutWindow, TheAcknowledgementsHeadingIsInTheTitlesFont) {
    AboutWindow window(Channel::release(), nullptr, {});
    const QFont title = window.titleLabel()->font();
    const QFont heading = window.acknowledgementsHeading()->font();
    EXPECT_EQ(heading, title);
    EXPECT_GT(title.pointSizeF(), window.versionLabel()->font().pointSizeF() * 1.5);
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

// A row opens to its notice when it has one or its licence is on the code
// host; another web address is a button to it; anything else is inactive.
TEST(AboutWindow, EachAcknowledgementTakesTheFormItsEntryCallsFor) {
    using Form = AcknowledgementRow::Form;
    const std::vector<Acknowledgement> entries{
        {QStringLiteral("alpha"), QStringLiteral("Alpha <b>notice</b>"), QStringLiteral("MIT"),
         QUrl(QStringLiteral("https://example.org/alpha"))},
        {QStringLiteral("hosted"), std::nullopt, std::nullopt, QUrl(QStringLiteral("https://github.com/o/hosted.git"))},
        {QStringLiteral("elsewhere"), std::nullopt, std::nullopt, QUrl(QStringLiteral("https://example.org/elsewhere"))},
        {QStringLiteral("plain web"), std::nullopt, std::nullopt, QUrl(QStringLiteral("http://github.com/o/plain"))},
        {QStringLiteral("archive"), std::nullopt, std::nullopt, QUrl(QStringLiteral("ftp://example.org/archive"))},
        {QStringLiteral("unlisted"), std::nullopt, std::nullopt, std::nullopt},
    };
    std::vector<QUrl> opened;
    AboutWindow::Services services;
    services.codeHosts = {QStringLiteral("github.com"), QStringLiteral("https://127.0.0.1:9")};
    services.openUrl = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    AboutWindow window(Channel::release(), nullptr, entries, services);
    window.show();
    EXPECT_FALSE(window.showsAcknowledgements());
    QTest::mouseClick(window.acknowledgementsButton(), Qt::LeftButton);
    ASSERT_TRUE(window.showsAcknowledgements());
    const auto& rows = window.rows();
    ASSERT_EQ(rows.size(), entries.size());
    const Form forms[] = {Form::expandable, Form::expandable, Form::link, Form::link, Form::plain, Form::plain};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->form(), forms[i]) << entries[i].title.toStdString();
        EXPECT_EQ(rows[i]->button() == nullptr, forms[i] == Form::plain);
    }

    // A notice shows as written, and nothing is fetched for it.
    rows[0]->setExpanded(true);
    ASSERT_NE(rows[0]->notice(), nullptr);
    EXPECT_TRUE(rows[0]->notice()->isVisible());
    EXPECT_EQ(rows[0]->notice()->text(), QStringLiteral("Alpha <b>notice</b>"));
    rows[0]->setExpanded(false);
    EXPECT_FALSE(rows[0]->notice()->isVisible());
    QTest::mouseClick(rows[2]->button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/elsewhere")));

    QTest::mouseClick(window.returnButton(), Qt::LeftButton);
    EXPECT_FALSE(window.showsAcknowledgements());
}

// A link is a plain button labelled with the title, with no colour or hover
// text of its own; a row with nothing to open is its title as plain text; a
// notice is plain text in the caption font that the list scrolls, with no
// frame or scroll bar of its own.
TEST(AboutWindow, TheRowsAreAButtonATitleAndACaptionNotice) {
    QString longNotice;
    for (int line = 0; line < 200; ++line) longNotice += QStringLiteral("Line %1 of the <i>notice</i>\n").arg(line);
    const std::vector<Acknowledgement> entries{
        {QStringLiteral("noticed"), longNotice, std::nullopt, std::nullopt},
        {QStringLiteral("elsewhere"), std::nullopt, std::nullopt, QUrl(QStringLiteral("https://example.org/elsewhere"))},
        {QStringLiteral("unlisted"), std::nullopt, std::nullopt, std::nullopt},
    };
    AboutWindow::Services services;
    services.codeHosts = {QStringLiteral("github.com"), QStringLiteral("https://127.0.0.1:9")};
    services.openUrl = [](const QUrl&) { return true; };
    AboutWindow window(Channel::release(), nullptr, entries, services);
    window.show();
    QTest::mouseClick(window.acknowledgementsButton(), Qt::LeftButton);
    const auto& rows = window.rows();
    ASSERT_EQ(rows.size(), 3u);
    const QPalette standard = QApplication::palette(rows[1]);

    auto* link = qobject_cast<QPushButton*>(rows[1]->button());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("elsewhere"));
    EXPECT_FALSE(link->isFlat()) << "the platform's own button";
    EXPECT_TRUE(link->toolTip().isEmpty()) << "no hover text on a titled button";
    EXPECT_EQ(link->palette().color(QPalette::ButtonText), standard.color(QPalette::ButtonText));

    auto* title = rows[2]->findChild<QLabel*>(QStringLiteral("acknowledgementTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("unlisted"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_TRUE(title->isEnabled()) << "plain text, not greyed";
    EXPECT_EQ(title->palette().color(QPalette::WindowText), standard.color(QPalette::WindowText));

    QTest::mouseClick(rows[0]->button(), Qt::LeftButton);
    ASSERT_TRUE(rows[0]->isExpanded());
    auto* shown = rows[0]->findChild<QWidget*>(QStringLiteral("acknowledgementNotice"));
    ASSERT_NE(shown, nullptr);
    auto* notice = qobject_cast<QLabel*>(shown);
    ASSERT_NE(notice, nullptr) << "plain text, not an editor";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice->text(), longNotice);
    EXPECT_EQ(notice->font(), TextStyle::font(TextStyle::Style::caption, rows[0]->font()));
    EXPECT_TRUE(rows[0]->findChildren<QAbstractScrollArea*>().isEmpty()) << "no scroll area of its own";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GE(notice->height(), 200 * notice->fontMetrics().lineSpacing()) << "shown whole";
}

TEST(AboutWindow, TheLicenceAddressIsTheRepositorysOnTheCodeHostsInterface) {
    LicenseFetcher fetcher({QStringLiteral("github.com"), QStringLiteral("https://api.example.net/")});
    const std::pair<const char*, const char*> cases[] = {
        {"https://github.com/owner/name.git", "https://api.example.net/repos/owner/name/license"},
        {"https://github.com/owner/name", "https://api.example.net/repos/owner/name/license"},
        {"https://github.com/owner/name.github.io", "https://api.example.net/repos/owner/name.github.io/license"},
        {"https://gitlab.com/owner/name", ""},
        {"http://github.com/owner/name", ""},
        {"https://github.com.example.org/owner/name", ""},
    };
    for (const auto& [repository, expected] : cases) {
        const auto url = fetcher.licenseURL(QUrl(QString::fromLatin1(repository)));
        EXPECT_EQ(url ? url->toString().toStdString() : std::string(), expected) << repository;
    }
    // The interface is asked over https only.
    LicenseFetcher plain({QStringLiteral("github.com"), QStringLiteral("http://api.example.net")});
    EXPECT_FALSE(plain.licenseURL(QUrl(QStringLiteral("https://github.com/owner/name"))).has_value());
}

// Against a stand-in of the code host's interface on loopback: a licence it
// gives is shown, one it has not opens the repository instead.
TEST(AboutWindow, AnOpenedRowFetchesItsLicenceOrOpensTheRepository) {
    test::AppcastServer api(test::AppcastServer::Transport::https);
    ASSERT_TRUE(api.started());
    const std::vector<Acknowledgement> entries{
        {QStringLiteral("licensed"), std::nullopt, std::nullopt, QUrl(QStringLiteral("https://github.com/o/licensed.git"))},
        {QStringLiteral("missing"), std::nullopt, std::nullopt, QUrl(QStringLiteral("https://github.com/o/missing"))},
    };
    std::vector<QUrl> opened;
    AboutWindow::Services services;
    services.codeHosts = {QStringLiteral("github.com"), api.base(QString())};
    services.openUrl = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    AboutWindow window(Channel::release(), nullptr, entries, services);
    window.showAcknowledgements(true);
    window.show();
    const auto& rows = window.rows();
    ASSERT_EQ(rows.size(), 2u);

    rows[0]->setExpanded(true);
    ASSERT_NE(rows[0]->notice(), nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return !rows[0]->notice()->text().isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(rows[0]->notice()->text(), QStringLiteral("Licence of o/licensed\n"));
    EXPECT_TRUE(opened.empty());

    rows[1]->setExpanded(true);
    ASSERT_TRUE(test::spinUntil([&] { return !opened.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://github.com/o/missing"))});
    EXPECT_TRUE(rows[1]->notice()->text().isEmpty());
    // Shown again, it asks again.
    rows[1]->setExpanded(false);
    rows[1]->setExpanded(true);
    ASSERT_TRUE(test::spinUntil([&] { return opened.size() == 2; }, std::chrono::seconds(10)));
    // A fetched licence is kept: showing it again asks for nothing.
    rows[0]->setExpanded(false);
    rows[0]->setExpanded(true);
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(rows[0]->notice()->text(), QStringLiteral("Licence of o/licensed\n"));
}

TEST(AboutWindow, TheTermsOfUseAreOnTheWebHostAndTheMakersLogoStandsUnderTheIcon) {
    EXPECT_EQ(AboutWindow::termsOfUseURL(QStringLiteral("example.org")).toString().toStdString(),
              "https://example.org/macos-eula");
    EXPECT_FALSE(AboutWindow::termsOfUseURL(QString()).isValid());
    EXPECT_FALSE(AboutWindow::termsOfUseURL(QStringLiteral("no host/with path")).isValid());
    std::vector<QUrl> opened;
    AboutWindow::Services services;
    services.webHost = QStringLiteral("example.org");
    services.openUrl = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    AboutWindow window(Channel::release(), nullptr, {}, services);
    window.show();
    ASSERT_NE(window.termsButton(), nullptr);
    QTest::mouseClick(window.termsButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/macos-eula"))});
    EXPECT_EQ(window.logo()->size(), QSize(64, 96));
    ASSERT_FALSE(window.logo()->pixmap().isNull());
    EXPECT_NE(window.logo()->pixmap().toImage().pixelColor(32, 67).alpha(), 0) << "the mark is drawn";
    // Without a host of its own the product's web site has them.
    AboutWindow plain(Channel::release(), nullptr, {});
    EXPECT_NE(plain.termsButton(), nullptr);
}

} // namespace
} // namespace kestrin
