// The lines meant for the system journal carry the application's subsystem
// and their category as journal fields, with syslog's priorities.
#include "platform/SystemLog.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(SystemLog, AJournalLineNamesTheSubsystemTheCategoryAndThePriority) {
    struct Case {
        SystemLog::Level level;
        const char* priority;
    };
    for (const Case& c : {Case{SystemLog::Level::debug, "PRIORITY=7"}, Case{SystemLog::Level::info, "PRIORITY=6"},
                          Case{SystemLog::Level::error, "PRIORITY=3"}}) {
        const auto fields = SystemLog::journalFields({c.level, "mail", "API key unavailable"});
        EXPECT_EQ(fields, (std::vector<std::string>{"MESSAGE=API key unavailable", c.priority,
                                                    "SYSLOG_IDENTIFIER=app.kestrinhq.Kestrin",
                                                    "SUBSYSTEM=app.kestrinhq.Kestrin", "CATEGORY=mail"}));
    }
}

TEST(SystemLog, ASinkTakesTheLinesInPlaceOfTheJournal) {
    std::vector<SystemLog::Entry> taken;
    SystemLog::setSink([&taken](const SystemLog::Entry& entry) { taken.push_back(entry); });
    SystemLog::error("mail", "Mailing list API returned status 400");
    SystemLog::setSink({});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].level, SystemLog::Level::error);
    EXPECT_EQ(taken[0].category, "mail");
    EXPECT_EQ(taken[0].message, "Mailing list API returned status 400");
}

} // namespace
} // namespace kestrin
