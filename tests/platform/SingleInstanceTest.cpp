// One application per user and support folder: a second start finds the
// name taken and hands its documents, or only a request to come forward, to
// the one that runs, which takes only existing local files.
#include "platform/SingleInstance.h"

#include "support/DBusMock.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace kestrin {
namespace {

TEST(SingleInstance, EachSupportFolderHasANameOfItsOwn) {
    EXPECT_EQ(SingleInstance::serviceName("/home/op/.local/share/app.kestrinhq.Kestrin", false),
              "app.kestrinhq.Kestrin");
    const QString a = SingleInstance::serviceName("/tmp/show-a", true);
    const QString b = SingleInstance::serviceName("/tmp/show-b", true);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("app.kestrinhq.Kestrin.r")) << a.toStdString();
    EXPECT_EQ(a, SingleInstance::serviceName("/tmp/show-a", true));
}

class SingleInstanceTest : public test::TempFolder {
protected:
    test::PrivateBus bus;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsDocumentsToTheFirst) {
    ASSERT_TRUE(bus.isRunning());
    const QString name = SingleInstance::serviceName(folder(), true);
    SingleInstance first(bus.connect("first"), name);
    ASSERT_TRUE(first.claim());
    QStringList opened;
    int activated = 0;
    QObject::connect(&first, &SingleInstance::openRequested, [&opened](const QString& path) { opened << path; });
    QObject::connect(&first, &SingleInstance::activateRequested, [&activated] { ++activated; });

    SingleInstance second(bus.connect("second"), name);
    EXPECT_FALSE(second.claim()) << "the name is the first start's";
    const QString show = QString::fromStdString((folder() / "Show.kestrin").string());
    {
        QFile file(show);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The later start's own working folder means nothing to the first: only
    // whole paths of files that exist are taken.
    const QString missing = QString::fromStdString((folder() / "Gone.kestrin").string());
    EXPECT_TRUE(second.forward({show, QStringLiteral("Show.kestrin"), missing, QString::fromStdString(folder().string())}));
    ASSERT_TRUE(test::spinUntil([&] { return opened.size() >= 1; }));
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(opened, QStringList{show});
    EXPECT_EQ(activated, 0);

    // Started again with nothing to open: the running one comes forward.
    EXPECT_TRUE(second.forward({}));
    ASSERT_TRUE(test::spinUntil([&] { return activated == 1; }));

    // Another support folder is another application.
    SingleInstance other(bus.connect("other"), SingleInstance::serviceName(folder() / "other", true));
    EXPECT_TRUE(other.claim());
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheFirstHasEnded) {
    ASSERT_TRUE(bus.isRunning());
    const QString name = SingleInstance::serviceName(folder(), true);
    {
        SingleInstance first(bus.connect("first"), name);
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(bus.connect("next"), name);
    EXPECT_TRUE(next.claim());
    // Nobody runs under a name never claimed: nothing takes a forward.
    SingleInstance lone(bus.connect("lone"), SingleInstance::serviceName(folder() / "lone", true));
    EXPECT_FALSE(lone.forward({}));
}

TEST(SingleInstance, OnlyExistingFilesAmongTheArgumentsAreDocuments) {
    const QString here = QDir::currentPath();
    const QStringList paths = SingleInstance::documentPaths(
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("/no/such/file.kestrin"), here});
    EXPECT_TRUE(paths.isEmpty()) << paths.join(' ').toStdString();
}

} // namespace
} // namespace kestrin
