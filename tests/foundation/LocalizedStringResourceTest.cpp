#include "foundation/LocalizedStringResource.h"
#include "foundation/LocalizedStrings.h"
#include "support/Fixtures.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <fstream>
#include <mutex>

using namespace kestrin;
using Args = std::vector<LocalizedStringResource::Argument>;

namespace {

struct FormatCase {
    const char* name;
    QString format;
    Args arguments;
    QString expected;
};

class FormatLocalized : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatLocalized, SubstitutesArguments) {
    const auto& c = GetParam();
    EXPECT_EQ(formatLocalized(c.format, c.arguments), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatLocalized,
    ::testing::Values(
        FormatCase{"text", "%@ connected.", {QString("Eos")}, "Eos connected."},
        FormatCase{"two texts back to back", "%@%@", {QString("a"), QString("b")}, "ab"},
        FormatCase{"integer", "%lld widgets", {std::int64_t{3}}, "3 widgets"},
        FormatCase{"short integer forms", "%d/%ld", {std::int64_t{-7}, std::int64_t{8}}, "-7/8"},
        FormatCase{"largest integer", "%lld", {std::int64_t{INT64_MAX}}, "9223372036854775807"},
        FormatCase{"positional reorders", "%2$@ before %1$@", {QString("x"), QString("y")}, "y before x"},
        FormatCase{"positional text and integer", "%1$@ has %2$lld", {QString("cam"), std::int64_t{4}}, "cam has 4"},
        FormatCase{"positional repeated", "%1$@-%1$@", {QString("z")}, "z-z"},
        FormatCase{"percent sign", "100%%", {}, "100%"},
        FormatCase{"integer then percent", "%lld%%", {std::int64_t{50}}, "50%"},
        FormatCase{"unknown conversion kept", "50% done", {}, "50% done"},
        FormatCase{"trailing percent kept", "rate %", {}, "rate %"},
        FormatCase{"missing argument is empty", "%@ and %@", {QString("x")}, "x and "},
        FormatCase{"position past the arguments", "[%9$@]", {QString("x")}, "[]"},
        FormatCase{"integer for a text placeholder", "%@", {std::int64_t{5}}, "5"},
        FormatCase{"text for an integer placeholder", "%lld", {QString("abc")}, "abc"},
        FormatCase{"argument text is not re-read as a format", "%@", {QString("%@%lld%%")}, "%@%lld%%"}),
    [](const auto& info) {
        std::string name;
        for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(LocalizedStringResource, MissingKeyShowsTheDefaultValueWithItsArguments) {
    LocalizedStringResource twoTexts{"NO_SUCH_KEY_FOR_TEST", "%@%@", {QString("Front"), QString("Back")}};
    EXPECT_EQ(twoTexts.resolved(), "FrontBack");
    EXPECT_EQ(twoTexts.resolvedEnglish(), "FrontBack");

    LocalizedStringResource textInteger{"NO_SUCH_KEY_FOR_TEST", "%@%lld", {QString("ch"), std::int64_t{12}}};
    EXPECT_EQ(textInteger.resolved(), "ch12");

    // A plain key has no placeholders: the key is shown rather than nothing.
    EXPECT_EQ(LocalizedStringResource::plain("NO_SUCH_PLAIN_KEY").resolved(), "NO_SUCH_PLAIN_KEY");
    EXPECT_EQ(localized("NO_SUCH_PLAIN_KEY"), "NO_SUCH_PLAIN_KEY");
}

// Accessors made the way each area makes its own, one per argument pattern.
#define TEST_TEXTS(X)                                   \
    X(TEXT, testText, "TEST_TEXT_KEY")                  \
    X(TEXT_TEXT, testTwoTexts, "TEST_TWO_TEXTS_KEY")    \
    X(INT, testNumber, "TEST_NUMBER_KEY")               \
    X(INT_INT, testTwoNumbers, "TEST_TWO_NUMBERS_KEY")  \
    X(TEXT_INT, testTextNumber, "TEST_TEXT_NUMBER_KEY")
KESTRIN_TEXT_ACCESSORS(TEST_TEXTS)

TEST(LocalizedStringResource, AccessorsBuildKeyDefaultAndArguments) {
    const auto text = testText("Console");
    EXPECT_EQ(text.key, "TEST_TEXT_KEY");
    EXPECT_EQ(text.defaultValue, "%@");
    EXPECT_EQ(text.arguments, Args{QString("Console")});
    EXPECT_EQ(text.table, "Localizable");

    const auto twoTexts = testTwoTexts("Eos", "timed out");
    EXPECT_EQ(twoTexts.key, "TEST_TWO_TEXTS_KEY");
    EXPECT_EQ(twoTexts.defaultValue, "%@%@");
    EXPECT_EQ(twoTexts.arguments, (Args{QString("Eos"), QString("timed out")}));

    EXPECT_EQ(testNumber(3).defaultValue, "%lld");
    EXPECT_EQ(testNumber(3).arguments, Args{std::int64_t{3}});
    EXPECT_EQ(testTwoNumbers(1, 2).defaultValue, "%lld%lld");
    EXPECT_EQ(testTwoNumbers(1, 2).arguments, (Args{std::int64_t{1}, std::int64_t{2}}));
    const auto textInteger = testTextNumber("Main", 4);
    EXPECT_EQ(textInteger.defaultValue, "%@%lld");
    EXPECT_EQ(textInteger.arguments, (Args{QString("Main"), std::int64_t{4}}));

    // Each call takes the locale current at that moment.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(testNumber(1).locale, QLocale(QLocale::German, QLocale::Germany));
    QLocale::setDefault(before);
}

TEST(LocalizedStringResource, FoundationKeysWithoutArgumentsHaveTexts) {
    test::expectPlainTexts(
        {
            "EVENT_SEVERITY_INFO_LABEL", "EVENT_SEVERITY_WARNING_LABEL", "EVENT_SEVERITY_ERROR_LABEL",
            "EVENT_CATEGORY_SYSTEM_LABEL", "EVENT_CATEGORY_CONNECTION_LABEL", "EVENT_CATEGORY_COMPOSITION_LABEL",
            "EVENT_CATEGORY_RECORDING_LABEL", "EVENT_CATEGORY_CAPTURE_LABEL", "EVENT_CATEGORY_ACTIONS_LABEL",
            "EVENT_MESSAGE_SYSTEM_LAUNCH",
        },
        "foundation.json");
}

// Collects warnings while alive.
class WarningCapture {
public:
    WarningCapture() {
        instance() = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg) {
                std::lock_guard lock(instance()->mutex_);
                instance()->messages_ << message;
            }
        });
    }
    ~WarningCapture() {
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }
    QStringList messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    bool any(std::initializer_list<const char*> words) const {
        for (const auto& message : messages()) {
            bool all = true;
            for (const char* word : words) all = all && message.contains(QLatin1String(word));
            if (all) return true;
        }
        return false;
    }

private:
    static WarningCapture*& instance() {
        static WarningCapture* current = nullptr;
        return current;
    }
    mutable std::mutex mutex_;
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

class LocalizableTableFiles : public test::TempFolder {
protected:
    void write(const char* name, const char* content) {
        std::ofstream(folder() / name) << content;
    }
};

TEST_F(LocalizableTableFiles, MergesFilesKeepsFirstOfDuplicatesAndReportsProblems) {
    write("a.json", R"({"SHARED": "from a", "ONLY_A": "a"})");
    write("b.json", R"({"SHARED": "from b", "ONLY_B": "b"})");
    write("c.json", R"({"BROKEN": )");
    write("d.json", R"({"NUMBER": 5, "FINE_D": "d"})");
    write("e.json", R"({"TWICE": "one", "TWICE": "two"})");
    write("f.json", R"(["not", "an", "object"])");
    write("g.json", R"({"COUNTED": {"one": "%lld file", "other": "%lld files"},
                        "SECOND_COUNTS": {"argument": 2, "one": "%1$lld of %2$lld file", "other": "%1$lld of %2$lld files"},
                        "NO_OTHER": {"one": "x"}, "STRAY_FORM": {"few": "x", "other": "y"},
                        "BAD_ARGUMENT": {"argument": 0, "other": "y"}})");
    write("notes.txt", R"({"IGNORED": "x"})");

    WarningCapture warnings;
    const auto table = loadLocalizableTable(QString::fromStdString(folder().string()));

    EXPECT_EQ(table.at("SHARED").other, "from a");
    EXPECT_EQ(table.at("ONLY_A").other, "a");
    EXPECT_EQ(table.at("ONLY_B").other, "b");
    EXPECT_EQ(table.at("FINE_D").other, "d");
    EXPECT_FALSE(table.at("FINE_D").one);
    // Plural forms: the count picks the form, by default the first integer.
    struct Counted {
        const char* key;
        Args arguments;
        QString expected;
    };
    for (const auto& c : std::vector<Counted>{
             {"COUNTED", {std::int64_t{1}}, "1 file"},
             {"COUNTED", {std::int64_t{0}}, "0 files"},
             {"COUNTED", {std::int64_t{2}}, "2 files"},
             {"COUNTED", {std::int64_t{-1}}, "-1 files"},
             {"COUNTED", {QString("1")}, "1 files"}, // only an integer counts
             {"COUNTED", {}, " files"},
             {"SECOND_COUNTS", {std::int64_t{3}, std::int64_t{1}}, "3 of 1 file"},
             {"SECOND_COUNTS", {std::int64_t{1}, std::int64_t{3}}, "1 of 3 files"},
             {"SECOND_COUNTS", {std::int64_t{1}}, "1 of  files"},
         }) {
        ASSERT_TRUE(table.count(c.key)) << c.key;
        EXPECT_EQ(formatLocalized(table.at(c.key).format(c.arguments), c.arguments), c.expected) << c.key;
    }
    for (const char* refused : {"NO_OTHER", "STRAY_FORM", "BAD_ARGUMENT"}) {
        EXPECT_EQ(table.count(refused), 0u) << refused;
        EXPECT_TRUE(warnings.any({refused, "g.json"})) << refused;
    }
    EXPECT_EQ(table.count("NUMBER"), 0u);
    EXPECT_EQ(table.count("BROKEN"), 0u);
    EXPECT_EQ(table.count("IGNORED"), 0u);
    EXPECT_TRUE(table.count("TWICE"));

    EXPECT_TRUE(warnings.any({"SHARED", "b.json", "a.json"})) << warnings.messages().join('\n').toStdString();
    EXPECT_TRUE(warnings.any({"c.json"}));
    EXPECT_TRUE(warnings.any({"NUMBER", "d.json"}));
    EXPECT_TRUE(warnings.any({"TWICE", "e.json"}));
    EXPECT_TRUE(warnings.any({"f.json"}));
    EXPECT_FALSE(warnings.any({"ONLY_A"}));
}

TEST(LocalizedStringResource, EmbeddedTablesHaveNoDuplicateKeys) {
    WarningCapture warnings;
    const auto table = loadLocalizableTable(":/localizable");
    EXPECT_FALSE(table.empty());
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join('\n').toStdString();
}

// One spelling across the screens: the American one the other tables use.
TEST(LocalizedStringResource, EmbeddedTablesSpellColorOneWay) {
    QStringList british;
    for (const auto& [key, text] : loadLocalizableTable(":/localizable")) {
        if (text.other.contains(QLatin1String("colour"), Qt::CaseInsensitive))
            british << QString::fromStdString(key) + QStringLiteral(": ") + text.other;
    }
    EXPECT_TRUE(british.isEmpty()) << british.join('\n').toStdString();
}

} // namespace
