/*
 * Checks the reading of resident memory, first for the running process and then for small files
 * that imitate the kernel's rollup, both well formed and malformed.
 */
#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace kestrin {
namespace {

TEST(ProcessMemoryTest, ResidentMemoryComesFromSmapsRollup) {
    const auto own = ProcessMemory::residentBytes();
    ASSERT_TRUE(own.has_value());
    EXPECT_GT(*own, 1'000'000);

    struct Case {
        const char* name;
        const char* text;
        std::optional<std::int64_t> bytes;
    };
    // The last case is 2 to the power 53 kB. Times 1024 that is 2 to the power 63, one more than
    // int64 can hold, so no value is expected, not a wrapped one.
    const Case cases[] = {
        {"rollup", "55d0-7ffd ---p 00000000 00:00 0  [rollup]\nRss:              153600 kB\nPss:  1 kB\n",
         153600LL * 1024},
        {"no Rss line", "Pss:  1 kB\n", std::nullopt},
        {"another unit", "Rss: 150 MB\n", std::nullopt},
        {"negative", "Rss: -5 kB\n", std::nullopt},
        {"beyond int64 in bytes", "Rss: 9007199254740992 kB\n", std::nullopt},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath("smaps_rollup"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the text, which the next line reads through the file's name.
        file.close();
        EXPECT_EQ(ProcessMemory::residentBytes(file.fileName()), c.bytes);
    }
    EXPECT_FALSE(ProcessMemory::residentBytes(dir.filePath("absent")).has_value());
}

} // namespace
} // namespace kestrin
