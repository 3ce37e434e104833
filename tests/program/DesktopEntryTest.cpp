// What `cmake --install` puts on a desktop: the program, its desktop entry
// with the file types it opens, and an icon that draws.
#include "support/ChildProcess.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMap>
#include <QVariant>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

TEST(DesktopEntryTest, InstalledEntryNamesTheProgramItsTypesAndAnIcon) {
    QTemporaryDir prefix;
    const auto installed =
        test::runProgram({"cmake", "--install", KESTRIN_BUILD_DIR, "--prefix", prefix.path().toStdString()},
                         std::chrono::seconds(120));
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const fs::path root = prefix.path().toStdString();
    EXPECT_TRUE(fs::exists(root / "bin" / "kestrin"));

    const fs::path entry = root / "share" / "applications" / "kestrin.desktop";
    ASSERT_TRUE(fs::exists(entry));
    // Read as the desktop entry format has it: "key=value" lines, ";" inside values.
    QFile file(QString::fromStdString(entry.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> desktopValues;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_EQ(lines.value(0), "[Desktop Entry]");
    for (const auto& line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) desktopValues[line.left(equals)] = line.mid(equals + 1);
    }
    struct Entry {
        QMap<QString, QString> values;
        QVariant value(const QString& key) const { return values.value(key); }
    } desktop{desktopValues};
    EXPECT_EQ(desktop.value("Type").toString(), "Application");
    EXPECT_EQ(desktop.value("Exec").toString(), "kestrin %F") << "the installed program, with the files to open";
    EXPECT_EQ(desktop.value("Icon").toString(), "kestrin");

    // Every type the entry opens is one the installed content types declare.
    QFile mime(QString::fromStdString((root / "share" / "mime" / "packages" / "kestrin.xml").string()));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray declared = mime.readAll();
    const QStringList types = desktop.value("MimeType").toString().split(';', Qt::SkipEmptyParts);
    EXPECT_EQ(types, (QStringList{"application/x-kestrin", "application/x-kestrin-log"}));
    for (const auto& type : types) {
        EXPECT_TRUE(declared.contains(("mime-type type=\"" + type + "\"").toUtf8())) << type.toStdString();
    }

    const fs::path icon = root / "share" / "icons" / "hicolor" / "scalable" / "apps" / "kestrin.svg";
    ASSERT_TRUE(fs::exists(icon));
    const QImage drawn(QString::fromStdString(icon.string()));
    ASSERT_FALSE(drawn.isNull()) << "the icon must be a drawable SVG";
    EXPECT_EQ(drawn.size(), QSize(128, 128));
}

// The desktop's own checker, as a distribution's packaging runs it: any
// error (an unknown version, a key that extends the format without "X-")
// fails; hints about the menu categories do not.
TEST(DesktopEntryTest, TheEntryPassesTheDesktopsOwnValidator) {
    const std::string entry = std::string(KESTRIN_SOURCE_DIR) + "/resources/desktop/kestrin.desktop";
    const auto checked = test::runProgram({"sh", "-c", "desktop-file-validate \"$0\" 2>&1", entry});
    ASSERT_NE(checked.exitCode, 127) << "desktop-file-validate is missing (desktop-file-utils)";
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(checked.output.find("error:"), std::string::npos) << checked.output;
}

} // namespace
} // namespace kestrin
