#include "foundation/QtMessageLog.h"

#include "foundation/Log.h"
#include "foundation/LogDestination.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>

namespace kestrin {
namespace {

std::optional<std::string> lineEndingWith(const std::filesystem::path& file, const std::string& tail) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
            return line;
        }
    }
    return std::nullopt;
}

// The application log's line that ends with the tail, read through the open file.
std::optional<std::string> appLine(const std::string& tail) {
    EXPECT_TRUE(Log::flush());
    return lineEndingWith(Log::logger().openFileHandlePath(), tail);
}

Q_LOGGING_CATEGORY(testCategory, "kestrin.test.messages")

TEST(QtMessageLog, QtMessagesReachTheApplicationLogByLevel) {
    ASSERT_EQ(Log::logger().currentFile().filename(), "KestrinLog1.log");
    struct Case {
        void (*emit)();
        std::string level;
        std::string text;
    };
    const Case cases[] = {
        {[] { qWarning("warned 7d1c"); }, "[Error]", "> [System] Qt warning: warned 7d1c"},
        {[] { qCritical("critical 7d1c"); }, "[Error]", "> [System] Qt critical: critical 7d1c"},
        {[] { qInfo("informed 7d1c"); }, "[Info]", "> [System] Qt info: informed 7d1c"},
        {[] { qDebug("debugged 7d1c"); }, "[Info]", "> [System] Qt debug: debugged 7d1c"},
        // A message can carry outside text (file and device names): it cannot forge a line.
        {[] { qWarning("cam\n2024-05-01 [Info] forged\x1b 7d1c"); }, "[Error]",
         "> [System] Qt warning: cam\\n2024-05-01 [Info] forged\\x1b 7d1c"},
        {[] { qCWarning(testCategory, "categorised 7d1c"); }, "[Error]",
         "> [System] Qt warning (kestrin.test.messages): categorised 7d1c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        c.emit();
        const auto line = appLine(c.text);
        ASSERT_TRUE(line.has_value());
        EXPECT_NE(line->find(c.level), std::string::npos) << *line;
    }
}

TEST(QtMessageLogDeathTest, FatalMessagesAreLoggedAndFlushedBeforeTheAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child is a fresh run of this program with the same support root.
    EXPECT_EXIT(qFatal("fatal 7d1c"), ::testing::KilledBySignal(SIGABRT), "fatal 7d1c");
    const auto line = lineEndingWith(Log::logger().currentFile(), "> [System] Qt fatal: fatal 7d1c");
    ASSERT_TRUE(line.has_value()) << "the child's line is in the file before it aborted";
    EXPECT_NE(line->find("[Error]"), std::string::npos) << *line;
}

} // namespace
} // namespace kestrin
