#include "support/LogLines.h"

#include "foundation/Log.h"
#include "foundation/LogDestination.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kestrin::test {

std::vector<std::string> linesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> appLines() {
    EXPECT_TRUE(Log::flush());
    return linesOf(Log::logger().openFileHandlePath());
}

DebugLines::DebugLines() {
    LogDestination::setDebugReader([shared = shared_](std::string_view prefix, std::string_view message) {
        std::lock_guard lock(shared->mutex);
        shared->lines.push_back(std::string(prefix) + std::string(message));
    });
}

DebugLines::~DebugLines() { LogDestination::setDebugReader({}); }

std::vector<std::string> DebugLines::all() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

std::vector<std::string> DebugLines::containing(const std::string& text) const {
    std::vector<std::string> out;
    for (auto& line : all())
        if (line.find(text) != std::string::npos) out.push_back(std::move(line));
    return out;
}

std::optional<std::string> lastLineEndingWith(const std::vector<std::string>& lines, const std::string& tail) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->size() >= tail.size() && it->compare(it->size() - tail.size(), tail.size(), tail) == 0) return *it;
    }
    return std::nullopt;
}

void expectLoggedMessages(const std::vector<LogMessageCase>& cases) {
    for (const auto& c : cases) c.log();
    const auto lines = appLines();
    for (const auto& c : cases) {
        const auto line = lastLineEndingWith(lines, "> " + c.message);
        ASSERT_TRUE(line) << c.name << ": missing " << c.message;
        EXPECT_NE(line->find(" [" + c.level + "] "), std::string::npos) << c.name << ": " << *line;
    }
}

std::vector<std::string> appLinesSince(std::size_t before, const std::string& containing) {
    const auto lines = appLines();
    std::vector<std::string> out;
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].find(containing) != std::string::npos) out.push_back(lines[i]);
    return out;
}

} // namespace kestrin::test
