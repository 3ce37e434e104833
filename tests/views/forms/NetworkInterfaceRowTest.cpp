// The network interface row over the network model's own listing (its
// allow-list applied): what the button and the list show, what a click
// writes, and that the popover stays open and scrolls a long list.
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "views/forms/NetworkInterfaceRow.h"

#include "foundation/LocalizedStrings.h"
#include "support/AccentPixels.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace kestrin {
namespace {

InterfaceAddressReport report(std::string name, std::string address) {
    InterfaceAddressReport r;
    r.name = std::move(name);
    r.family = NetworkInterface::Family::ipv4;
    r.address = address;
    r.broadcastAddress = "10.77.0.255";
    r.up = true;
    r.running = true;
    r.multicast = true;
    return r;
}

// A connection's interface setting as an editor binds it.
struct Setting {
    QString interface;
    int writes = 0;
    Binding<QString> binding() {
        return {[this] { return interface; }, [this](const QString& v) { interface = v, ++writes; }};
    }
};

class NetworkInterfaceRowTest : public ::testing::Test {
protected:
    // The model lists these through its own reader, which keeps what its
    // allow-list admits (docker0 and the down interface are not offered).
    void list(std::vector<InterfaceAddressReport> reports) {
        auto environment = model.environment();
        environment.listInterfaces = [reports] { return reports; };
        model.setEnvironment(environment);
        QSignalSpy changed(&model, &NetworkModel::interfacesChanged);
        bool done = false;
        model.refreshInterfaces([&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }
    void standardList() {
        auto down = report("eth72", "10.77.2.1");
        down.up = false;
        list({report("eth70", "10.77.0.1"), report("docker0", "172.17.0.1"), down, report("wlan0", "10.77.1.1")});
    }
    std::unique_ptr<NetworkInterfaceRow> makeRow(Setting& setting) {
        auto row = std::make_unique<NetworkInterfaceRow>(model, setting.binding(),
                                                         [&setting] { return interfaceLabel(setting.interface); });
        row->show();
        return row;
    }
    static std::vector<QString> names(const NetworkInterfaceList& list) {
        std::vector<QString> result;
        for (auto* entry : list.entries()) result.push_back(entry->chosenName());
        return result;
    }
    static std::vector<bool> chosen(const NetworkInterfaceList& list) {
        std::vector<bool> result;
        for (auto* entry : list.entries()) result.push_back(entry->isChosen());
        return result;
    }

    NetworkModel model;
};

TEST_F(NetworkInterfaceRowTest, TheButtonNamesTheChoiceAndTheListMarksIt) {
    standardList();
    struct Case {
        QString stored;
        QString button;
        std::vector<bool> marked;
    };
    const std::vector<Case> cases{
        {"", "Default", {true, false, false}},
        {"wlan0", "wlan0", {false, false, true}},
        // Gone from the host: still named, nothing marked.
        {"gone0", "gone0", {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        Setting setting;
        setting.interface = c.stored;
        auto row = makeRow(setting);
        EXPECT_EQ(row->label()->text(), "Interface");
        EXPECT_EQ(row->button()->text(), c.button);
        EXPECT_EQ(row->button()->width(), 80);
        QTest::mouseClick(row->button(), Qt::LeftButton);
        ASSERT_NE(row->popover(), nullptr);
        ASSERT_NE(row->list(), nullptr);
        EXPECT_EQ(names(*row->list()), (std::vector<QString>{"", "eth70", "wlan0"}));
        EXPECT_EQ(chosen(*row->list()), c.marked);
        EXPECT_EQ(setting.writes, 0) << "opening the list chooses nothing";
    }
}

// Each run of rows with ink in it, and the width of its ink, right of the bar.
std::vector<int> inkLineWidths(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, 0);
    std::vector<int> widths;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int first = image.width(), last = -1;
        for (int x = 8; x < image.width(); ++x) {
            if (image.pixel(x, y) == background) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
        if (last < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) widths.push_back(0);
        inLine = true;
        widths.back() = std::max(widths.back(), last - first + 1);
    }
    return widths;
}

TEST_F(NetworkInterfaceRowTest, TheAddressLinesAreFootnotesToTheName) {
    // An interface named like its own address line: the same text, drawn twice.
    NetworkInterface interface;
    interface.address = "10.77.0.1";
    interface.broadcastAddress = "10.77.0.255";
    interface.name = Texts::connectionCommonNetworkInterfaceAddressLabel(QStringLiteral("10.77.0.1")).resolved().toStdString();
    NetworkInterfaceView entry(interface);
    entry.resize(entry.sizeHint().width() + 20, entry.sizeHint().height());
    const auto widths = inkLineWidths(entry);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_LT(widths[1], widths[0] * 0.95) << "the address line is in a smaller face";
    EXPECT_GT(widths[1], widths[0] * 0.6);
}

// The text block is a column at the toolkit's own spacing: the name, then the
// address and broadcast lines, each on its own line, leading-aligned, beside
// the bar; the default entry's one title likewise.
TEST_F(NetworkInterfaceRowTest, AnEntrysLinesStandAtTheDefaultSpacing) {
    QWidget probe;
    const int spacing = QVBoxLayout(&probe).spacing();
    ASSERT_GT(spacing, 0);
    NetworkInterface interface;
    interface.name = "eth70";
    interface.address = "10.77.0.1";
    interface.broadcastAddress = "10.77.0.255";
    NetworkInterfaceView entry(interface);
    entry.resize(entry.sizeHint().width() + 40, entry.sizeHint().height());
    entry.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto lines = entry.findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 3);
    std::sort(lines.begin(), lines.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    EXPECT_EQ(lines[0]->text(), "eth70");
    EXPECT_EQ(lines[1]->text(), Texts::connectionCommonNetworkInterfaceAddressLabel("10.77.0.1").resolved());
    EXPECT_EQ(lines[2]->text(), Texts::connectionCommonNetworkInterfaceBroadcastLabel("10.77.0.255").resolved());
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(lines[i]->geometry().top() - lines[i - 1]->geometry().bottom() - 1, spacing) << i;
        EXPECT_EQ(lines[i]->x(), lines[0]->x()) << "leading-aligned";
        EXPECT_EQ(lines[i]->textFormat(), Qt::PlainText);
    }
    // Marked, the name is drawn in the accent colour; the address lines are not.
    const QColor accent = entry.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(test::pixelsOfHue(lines[0]->grab().toImage(), accent), 0);
    entry.setChosen(true);
    EXPECT_GT(test::pixelsOfHue(lines[0]->grab().toImage(), accent), 4);
    EXPECT_EQ(test::pixelsOfHue(lines[1]->grab().toImage(), accent), 0);
    // Clicks anywhere on the entry are the entry's.
    QSignalSpy clicked(&entry, &QAbstractButton::clicked);
    QTest::mouseClick(&entry, Qt::LeftButton, {}, lines[1]->geometry().center());
    EXPECT_EQ(clicked.count(), 1);

    // A name longer than the popover is cut there rather than widening it.
    NetworkInterface longOne = interface;
    longOne.name = "enx00e04c68012345678-with-a-name-longer-than-the-popover";
    EXPECT_GT(NetworkInterfaceView(longOne).sizeHint().width(), 260);
    QWidget column;
    auto* stack = new QVBoxLayout(&column);
    stack->addWidget(new NetworkInterfaceView(longOne, &column));
    EXPECT_LT(column.minimumSizeHint().width(), 260);

    NetworkInterfaceView defaultEntry(std::nullopt);
    defaultEntry.resize(defaultEntry.sizeHint());
    defaultEntry.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto title = defaultEntry.findChildren<QLabel*>();
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0]->text(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_TITLE"));
    EXPECT_EQ(title[0]->geometry().center().y(), defaultEntry.rect().center().y()) << "centred in the row";
}

TEST_F(NetworkInterfaceRowTest, InARightToLeftLayoutThePopoverOpensLeftOfTheButton) {
    standardList();
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        Setting setting;
        auto row = std::make_unique<NetworkInterfaceRow>(model, setting.binding(),
                                                         [&setting] { return interfaceLabel(setting.interface); });
        row->setLayoutDirection(direction);
        row->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));
        QTest::mouseClick(row->button(), Qt::LeftButton);
        ASSERT_NE(row->popover(), nullptr);
        // The offscreen platform shifts a popup by its 2-point window frame.
        const QRect popover = row->popover()->geometry();
        const QRect button(row->button()->mapToGlobal(QPoint(0, 0)), row->button()->size());
        if (direction == Qt::RightToLeft) {
            EXPECT_NEAR(popover.right() + 1, button.left(), 2);
        } else {
            EXPECT_NEAR(popover.left(), button.right() + 1, 2);
        }
        EXPECT_NEAR(popover.center().y(), button.center().y(), 2);
        row->popover()->close();
    }
}

TEST_F(NetworkInterfaceRowTest, AClickWritesTheChoiceAtOnceAndThePopoverStaysOpen) {
    standardList();
    Setting setting;
    auto row = makeRow(setting);
    QTest::mouseClick(row->button(), Qt::LeftButton);
    ASSERT_NE(row->list(), nullptr);
    QTest::mouseClick(row->list()->entries()[1], Qt::LeftButton);
    EXPECT_EQ(setting.interface, "eth70");
    EXPECT_EQ(row->button()->text(), "eth70");
    EXPECT_NE(row->popover(), nullptr);
    EXPECT_EQ(chosen(*row->list()), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(row->list()->entries()[0], Qt::LeftButton);
    EXPECT_EQ(setting.interface, "");
    EXPECT_EQ(row->button()->text(), "Default");
    EXPECT_EQ(setting.writes, 2);
}

TEST_F(NetworkInterfaceRowTest, TheListFollowsTheHostAndALongListScrollsInAFixedPopover) {
    Setting setting;
    auto row = makeRow(setting);
    QTest::mouseClick(row->button(), Qt::LeftButton);
    ASSERT_NE(row->list(), nullptr);
    // No usable interface: the default entry alone.
    EXPECT_EQ(names(*row->list()), (std::vector<QString>{""}));
    std::vector<InterfaceAddressReport> many;
    for (int i = 0; i < 20; ++i) many.push_back(report("eth" + std::to_string(i), "10.77.3." + std::to_string(i + 1)));
    list(many);
    ASSERT_EQ(row->list()->entries().size(), 21u);
    auto* scroll = row->popover()->findChild<QScrollArea*>("interfaceScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->size(), QSize(260, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 2000));
    EXPECT_EQ(scroll->size(), QSize(260, 200));
}

TEST_F(NetworkInterfaceRowTest, TheHostsOwnInterfacesAreOfferedThroughTheModelsReader) {
    // The test namespace's veth pair, read from the system by the model's
    // own reader; loopback is never offered.
    bool done = false;
    model.refreshInterfaces([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    Setting setting;
    auto row = makeRow(setting);
    QTest::mouseClick(row->button(), Qt::LeftButton);
    ASSERT_NE(row->list(), nullptr);
    const auto offered = names(*row->list());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "en-kt0"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "en-kt1"), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "lo"), offered.end());
    auto* kt1 = *std::find_if(row->list()->entries().begin(), row->list()->entries().end(),
                             [](auto* entry) { return entry->chosenName() == "en-kt1"; });
    EXPECT_EQ(kt1->interface()->address, std::optional<std::string>("192.0.2.2"));
    QTest::mouseClick(kt1, Qt::LeftButton);
    EXPECT_EQ(setting.interface, "en-kt1");
}

TEST_F(NetworkInterfaceRowTest, ALongNameGoesOnOverMoreLinesWithinTheButtonsWidth) {
    Setting setting;
    setting.interface = "short0";
    auto row = makeRow(setting);
    row->show();
    QCoreApplication::processEvents();
    const int oneLine = row->button()->height();
    setting.interface = "enx00e04c68012345678";
    row->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(row->button()->text(), "enx00e04c68012345678") << "the whole name, never cut short";
    EXPECT_EQ(row->button()->width(), 80);
    EXPECT_GE(row->button()->height(), oneLine + row->button()->fontMetrics().height())
        << "a name wider than the button takes more lines";
}

TEST_F(NetworkInterfaceRowTest, ANameFromTheSystemIsShownAsItIs) {
    Setting setting;
    setting.interface = "br&<b>x";
    auto row = makeRow(setting);
    // No mnemonic eats the ampersand; a push button draws no markup.
    EXPECT_TRUE(row->button()->text().startsWith("br&&"));
    // The button is the only place the name shows: no hover text repeats it.
    EXPECT_TRUE(row->button()->toolTip().isEmpty());
}

} // namespace
} // namespace kestrin
