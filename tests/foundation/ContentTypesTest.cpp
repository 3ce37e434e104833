/*
 * Checks that the settings document and log archive types are known to the system's MIME database
 * and are matched by file suffix. The fixture first makes sure both types are registered,
 * installing them into a temporary data folder if needed, and the tests then query them through
 * ContentTypes. The steps of that installation depend on each other and must stay in order.
 */
#include "foundation/ContentTypes.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include "support/ChildProcess.h"
#include <QTemporaryDir>

#include <filesystem>

namespace kestrin {
namespace {

// Installs the shipped type declarations into a private data folder, the way
// a package installs them, and points the desktop's lookup at it. One folder
// for the whole process: the database keeps the folders it found for a while.
class ContentTypesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (installed()) {
            return;
        }
        // Static, so that the folder is deleted at process exit and not when this function
        // returns, while the database still reads from it.
        static QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const std::filesystem::path root = data.path().toStdString();
        std::filesystem::create_directories(root / "mime" / "packages");
        ASSERT_TRUE(QFile::copy(":/mime/kestrin.xml", QString::fromStdString((root / "mime/packages/kestrin.xml").string())));
        // The lookup reads the files this program generates from the packages folder, so it has to
        // run after the copy.
        ASSERT_EQ(test::runProgram({"update-mime-database", (root / "mime").string()}).exitCode, 0);
        // The private folder comes first, and the system folders stay listed so that the standard
        // types are still found.
        qputenv("XDG_DATA_DIRS", data.path().toUtf8() + ":/usr/local/share:/usr/share");
        // The database rescans its folders only now and then, hence the polling.
        ASSERT_TRUE(test::spinUntil(installed, std::chrono::seconds(10)));
    }
    // A fatal failure here keeps the test body from running without the types.
    void SetUp() override { ASSERT_TRUE(installed()); }

private:
    static bool installed() {
        return ContentTypes::settingsDocument().mimeType().isValid() && ContentTypes::logArchive().mimeType().isValid();
    }
};

TEST_F(ContentTypesTest, FilesAreRecognisedByTheirOwnTypeOnly) {
    struct Case {
        const char* fileName;
        bool settings;
        bool logs;
    };
    const Case cases[] = {
        {"PortableSettings.kestrin", true, false},
        {"Show.KESTRIN", true, false},
        {"KestrinLogs-2024-05-01 10-00-00.KestrinLog", false, true},
        {"PortableSettings.kestrin.zip", false, false},
        {"notes.txt", false, false},
        {"kestrin", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(ContentTypes::settingsDocument().matchesFileName(c.fileName), c.settings);
        EXPECT_EQ(ContentTypes::logArchive().matchesFileName(c.fileName), c.logs);
    }
}

TEST_F(ContentTypesTest, TypesAreDataWithTheirSuffixes) {
    for (const ContentType* type : {&ContentTypes::settingsDocument(), &ContentTypes::logArchive()}) {
        SCOPED_TRACE(type->identifier);
        const QMimeType mime = type->mimeType();
        ASSERT_TRUE(mime.isValid());
        EXPECT_TRUE(mime.inherits("application/octet-stream"));
        EXPECT_EQ(mime.suffixes(), QStringList{QString::fromLatin1(type->suffix)});
        EXPECT_TRUE(type->nameFilter().endsWith(QStringLiteral("(*.%1)").arg(type->suffix)))
            << type->nameFilter().toStdString();
    }
    EXPECT_STREQ(ContentTypes::settingsDocument().identifier, "app.kestrinhq.kestrin");
    EXPECT_STREQ(ContentTypes::logArchive().identifier, "app.kestrinhq.kestrin.log");
}

} // namespace
} // namespace kestrin
