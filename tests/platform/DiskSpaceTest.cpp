/*
 * Checks the disk space figures for a real temporary folder, for a file inside it and for a path
 * that does not exist.
 */
#include "platform/DiskSpace.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace kestrin {
namespace {

TEST(DiskSpaceTest, AFileCountsAsItsFolderAndAMissingPathHasNoFigures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("take.mov"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto folder = DiskSpace::of(dir.path().toStdString());
    ASSERT_TRUE(folder.total.has_value());
    ASSERT_TRUE(folder.free.has_value());
    EXPECT_GT(*folder.total, 0);
    EXPECT_LE(*folder.free, *folder.total);
    // Only the totals are compared, because the free space can change between the two calls when
    // another process writes.
    EXPECT_EQ(DiskSpace::of(file.fileName().toStdString()).total, folder.total);

    const auto missing = DiskSpace::of("/nonexistent/kestrin");
    EXPECT_FALSE(missing.total.has_value());
    EXPECT_FALSE(missing.free.has_value());
}

} // namespace
} // namespace kestrin
