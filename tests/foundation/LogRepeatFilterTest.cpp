#include "foundation/LogRepeatFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Clock = LogRepeatFilter::Clock;

// What one failure gives, as one short text: "full", "quiet" or "summary N from S".
std::string noteText(LogRepeatFilter& filter, std::string_view kind, std::string_view source, Clock::time_point at) {
    const auto verdict = filter.note(kind, source, at);
    if (verdict.logInFull) return "full";
    if (verdict.repeats > 0) return "summary " + std::to_string(verdict.repeats) + " from " + std::string(verdict.source);
    return "quiet";
}

TEST(LogRepeatFilterTest, FirstFailureInFullThenOneSummaryPerIntervalPerKindAndSource) {
    const auto t0 = Clock::time_point{} + 1000s;
    struct Step {
        std::chrono::milliseconds at;
        const char* kind;
        const char* source;
        const char* expected;
    };
    const Step steps[] = {
        {0ms, "bad size", "10.0.0.1", "full"},
        {1ms, "bad size", "10.0.0.1", "quiet"},
        {2ms, "bad size", "10.0.0.1", "quiet"},
        {3ms, "malformed message", "10.0.0.1", "full"}, // another kind is its own entry
        {4ms, "bad size", "10.0.0.2", "full"},          // and so is another sender
        {5ms, "malformed message", "10.0.0.1", "quiet"},
        {9999ms, "bad size", "10.0.0.1", "quiet"},
        {10000ms, "bad size", "10.0.0.1", "summary 4 from 10.0.0.1"},
        {10001ms, "bad size", "10.0.0.1", "quiet"},
        {20000ms, "bad size", "10.0.0.1", "summary 2 from 10.0.0.1"},
        // A quiet interval with nothing held back: the next one is news again.
        {30001ms, "bad size", "10.0.0.1", "full"},
    };
    LogRepeatFilter filter;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.at.count()) + " ms " + step.kind + " " + step.source);
        EXPECT_EQ(noteText(filter, step.kind, step.source, t0 + step.at), step.expected);
    }
    std::vector<std::string> drained;
    filter.drain([&](std::string_view kind, std::string_view source, std::uint64_t count) {
        drained.push_back(std::string(kind) + " " + std::string(source) + " " + std::to_string(count));
    });
    EXPECT_EQ(drained, (std::vector<std::string>{"malformed message 10.0.0.1 1"}));
    drained.clear();
    filter.drain([&](std::string_view, std::string_view, std::uint64_t) { drained.push_back("again"); });
    EXPECT_TRUE(drained.empty());
}

// A sender that forges a new source address for every packet must neither
// grow the table without bound nor get a full line for every address.
TEST(LogRepeatFilterTest, SourcesBeyondTheLimitShareOneCountedEntry) {
    LogRepeatFilter filter(1s);
    const auto t0 = Clock::time_point{} + 1000s;
    int full = 0;
    for (std::size_t i = 0; i < LogRepeatFilter::maximumSources + 500; ++i) {
        full += filter.note("bad size", "10.1." + std::to_string(i), t0).logInFull ? 1 : 0;
    }
    EXPECT_EQ(full, static_cast<int>(LogRepeatFilter::maximumSources));
    const auto verdict = filter.note("bad size", "10.2.0.1", t0 + 1s);
    EXPECT_FALSE(verdict.logInFull);
    EXPECT_EQ(verdict.repeats, 501u);
    EXPECT_EQ(verdict.source, LogRepeatFilter::otherSources);
}

} // namespace
} // namespace kestrin
