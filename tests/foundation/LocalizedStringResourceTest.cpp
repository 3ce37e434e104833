#include "foundation/LocalizedStringResource.h"
#include "support/Fixtures.h"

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

TEST(LocalizedStringResource, AccessorsBuildKeyDefaultAndArguments) {
    const auto text = LocalizedStringResource::eventMessageConnectionConnected("Console");
    EXPECT_EQ(text.key, "EVENT_MESSAGE_CONNECTION_CONNECTED");
    EXPECT_EQ(text.defaultValue, "%@");
    EXPECT_EQ(text.arguments, Args{QString("Console")});
    EXPECT_EQ(text.table, "Localizable");

    const auto twoTexts = LocalizedStringResource::eventMessageConnectionDisconnectedError("Eos", "timed out");
    EXPECT_EQ(twoTexts.defaultValue, "%@%@");
    EXPECT_EQ(twoTexts.arguments, (Args{QString("Eos"), QString("timed out")}));
    EXPECT_EQ(twoTexts.resolved(), "Eos disconnected: timed out");

    EXPECT_EQ(LocalizedStringResource::audioChannelNumberHelp(3).defaultValue, "%lld");
    EXPECT_EQ(LocalizedStringResource::commonMscDeviceIdGroupLabel(1, 2).defaultValue, "%lld%lld");
    const auto textInteger = LocalizedStringResource::compositionOscIdInfo("Main", 4);
    EXPECT_EQ(textInteger.defaultValue, "%@%lld");
    EXPECT_EQ(textInteger.arguments, (Args{QString("Main"), std::int64_t{4}}));

    // Each call takes the locale current at that moment.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LocalizedStringResource::audioChannelNumberHelp(1).locale, QLocale(QLocale::German, QLocale::Germany));
    QLocale::setDefault(before);
}

// Every accessor's key has an English text, and that text shows every argument.
TEST(LocalizedStringResource, EveryAccessorKeyHasATextUsingAllItsArguments) {
    const QString t1 = QStringLiteral("\u00abFIRST\u00bb");
    const QString t2 = QStringLiteral("\u00abSECOND\u00bb");
    const std::int64_t n1 = 70001;
    const std::int64_t n2 = 70002;
    struct Row {
        const char* key;
        LocalizedStringResource resource;
        QStringList shown;
    };
    std::vector<Row> rows;
#define ROW_ARGS_TEXT t1
#define ROW_ARGS_TEXT_TEXT t1, t2
#define ROW_ARGS_INT n1
#define ROW_ARGS_INT_INT n1, n2
#define ROW_ARGS_TEXT_INT t1, n1
#define ROW_SHOWN_TEXT QStringList{t1}
#define ROW_SHOWN_TEXT_TEXT QStringList{t1, t2}
#define ROW_SHOWN_INT QStringList{QString::number(n1)}
#define ROW_SHOWN_INT_INT QStringList{QString::number(n1), QString::number(n2)}
#define ROW_SHOWN_TEXT_INT QStringList{t1, QString::number(n1)}
#define ADD_ROW(kind, name, key) rows.push_back({key, LocalizedStringResource::name(ROW_ARGS_##kind), ROW_SHOWN_##kind});
    KESTRIN_LOCALIZED_TEXT_ACCESSORS(ADD_ROW)
#undef ADD_ROW

    const auto table = loadLocalizableTable(":/localizable");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.resource.key, row.key);
        ASSERT_TRUE(table.count(row.key)) << "no English text";
        const QString text = row.resource.resolved();
        for (const auto& value : row.shown) {
            EXPECT_TRUE(text.contains(value)) << text.toStdString();
        }
        EXPECT_FALSE(text.contains("%@") || text.contains("%lld") || text.contains("$@")) << text.toStdString();
    }
}

TEST(LocalizedStringResource, EventKeysWithoutArgumentsHaveTexts) {
    const char* keys[] = {
        "EVENT_SEVERITY_INFO_LABEL", "EVENT_SEVERITY_WARNING_LABEL", "EVENT_SEVERITY_ERROR_LABEL",
        "EVENT_CATEGORY_SYSTEM_LABEL", "EVENT_CATEGORY_CONNECTION_LABEL", "EVENT_CATEGORY_COMPOSITION_LABEL",
        "EVENT_CATEGORY_RECORDING_LABEL", "EVENT_CATEGORY_CAPTURE_LABEL", "EVENT_CATEGORY_ACTIONS_LABEL",
        "EVENT_MESSAGE_SYSTEM_LAUNCH",
        "EVENT_MESSAGE_COMPOSITION_REASON_DELETED", "EVENT_MESSAGE_COMPOSITION_REASON_FILE_NEW",
        "EVENT_MESSAGE_COMPOSITION_REASON_FILE_OPEN", "EVENT_MESSAGE_COMPOSITION_REASON_OSC_ACTION",
        "EVENT_MESSAGE_COMPOSITION_REASON_RESOLUTION_CHANGE", "EVENT_MESSAGE_COMPOSITION_REASON_USER_SELECTION",
        "EVENT_MESSAGE_RECORDING_STOPPED_DROPPED_FRAME", "EVENT_MESSAGE_RECORDING_NO_FRAMES",
        "EVENT_MESSAGE_RECORDING_NO_LOCATION", "EVENT_MESSAGE_RECORDING_AUDIO_NOT_RECORDED",
        "EVENT_MESSAGE_RECORDING_SESSION_INTERRUPTED", "EVENT_MESSAGE_RECORDING_SNAPSHOT_NO_LOCATION",
        "EVENT_MESSAGE_RECORDING_SNAPSHOT_SAVE_FAILED", "EVENT_MESSAGE_RECORDING_CUE_PHOTO_NO_LOCATION",
        "EVENT_MESSAGE_RECORDING_CUE_PHOTO_SAVE_FAILED",
        "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED", "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED_RECORDING",
        "EVENT_MESSAGE_CAPTURE_VIDEO_NO_RESOLUTIONS", "EVENT_MESSAGE_CAPTURE_VIDEO_CONNECTION_SWITCHED",
        "EVENT_MESSAGE_CAPTURE_VIDEO_CONNECTION_SWITCH_FAILED", "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED",
        "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED_RECORDING", "EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCHED",
        "EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCH_FAILED", "EVENT_MESSAGE_CAPTURE_AUDIO_TC_CONNECTION_SWITCHED",
        "EVENT_MESSAGE_CAPTURE_AUDIO_TC_CONNECTION_SWITCH_FAILED", "EVENT_MESSAGE_CAPTURE_AUDIO_TC_REMOVED",
    };
    for (const char* key : keys) {
        const QString text = localized(key);
        EXPECT_NE(text, QString::fromLatin1(key)) << key << " has no text";
        EXPECT_FALSE(text.contains(u'%')) << key;
    }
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
    write("notes.txt", R"({"IGNORED": "x"})");

    WarningCapture warnings;
    const auto table = loadLocalizableTable(QString::fromStdString(folder().string()));

    EXPECT_EQ(table.at("SHARED"), "from a");
    EXPECT_EQ(table.at("ONLY_A"), "a");
    EXPECT_EQ(table.at("ONLY_B"), "b");
    EXPECT_EQ(table.at("FINE_D"), "d");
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

} // namespace
