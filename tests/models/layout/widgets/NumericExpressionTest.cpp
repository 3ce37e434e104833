#include "models/layout/widgets/NumericExpression.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrin {
namespace {

TEST(NumericExpression, PlainNumbersAndOneOperationOnTheCurrentValue) {
    const struct {
        const char* text;
        double current;
        std::optional<double> value;
    } cases[] = {
        // No text gives the current value back.
        {"", 50, 50},
        {"   ", 50, 50},
        {"120", 50, 120},
        {"1 2 0", 50, 120},
        {"\t120\n", 50, 120},
        {"12.5", 50, 12.5},
        {".5", 50, std::nullopt},
        {"5.", 50, std::nullopt},
        {"1,5", 50, std::nullopt},
        // A leading sign is an operation on the current value, never a sign.
        {"+10", 50, 60},
        {"-10", 50, 40},
        {"*2", 50, 100},
        {"/4", 50, 12.5},
        {"- 60", 50, -10},
        {"300/2", 50, 150},
        {"3.5*2", 50, 7},
        {"10-5", 50, 5},
        {"10/0", 50, std::nullopt},
        {"0/5", 50, std::nullopt},
        {"/0", 50, std::nullopt},
        {"/5", 0, std::nullopt},
        {"+5", 0, 5},
        {"12+", 50, std::nullopt},
        {"+", 50, std::nullopt},
        {"1+2+3", 50, std::nullopt},
        {"1e3", 50, std::nullopt},
        {"-5-5", 50, std::nullopt},
        {"--5", 50, std::nullopt},
        {"12a", 50, std::nullopt},
        {"abc", 50, std::nullopt},
        {"inf", 50, std::nullopt},
        {"nan", 50, std::nullopt},
        {"\xd9\xa1\xd9\xa2", 50, std::nullopt}, // Arabic-Indic digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseNumericExpression(QString::fromUtf8(c.text), c.current), c.value)
            << '"' << c.text << "\" from " << c.current;
    }
}

TEST(NumericExpression, ResultsThatCannotBeStoredGiveNoValue) {
    const std::string huge(400, '9');
    EXPECT_EQ(parseNumericExpression(QString::fromStdString(huge), 50), std::nullopt);
    EXPECT_EQ(parseNumericExpression(QString::fromStdString("*" + huge), 50), std::nullopt);
    EXPECT_EQ(parseNumericExpression(QString::fromStdString(std::string(300, '9') + "*" + std::string(300, '9')), 1),
              std::nullopt);
}

} // namespace
} // namespace kestrin
