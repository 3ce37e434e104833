/*
 * Pins how a show document's version record is parsed, compared, stored and judged, and how the
 * document's keys map to their texts. A Version is three numbers; a Versioning pairs one with a
 * format id, currentFor builds the running application's record from a version text, and
 * isCompatible holds a document's record against it. Failures come in separate types:
 * invalidVersion when a version has no number to offer, StoredValueError for a malformed record or
 * a missing file, and StoredFileUnreadable for contents that cannot be read as JSON.
 */
#include "models/settings/PortableSettingsCodingKeys.h"
#include "models/settings/Versioning.h"

#include "BuildInfo.h"
#include "foundation/StoredFile.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unordered_set>

namespace kestrin {
namespace {

using Version = Versioning::Version;
using VersioningError = Versioning::VersioningError;

// Stands for a foreign format: it has to differ from formatId(), or the cases for other formats
// would test our own.
const QUuid otherFormat = QUuid::fromString(QStringLiteral("0f6b1c2a-3d4e-4f50-8a61-7b8c9d0e1f23"));

// Returns none if the operation throws nothing. Exceptions of another type are not caught here and
// fail the calling test.
std::optional<VersioningError::Case> errorCaseOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const VersioningError& error) {
        return error.errorCase();
    }
    return std::nullopt;
}

TEST(VersionTest, ParsingKeepsTheNumbersAndDropsTheRest) {
    // The text is cut at dots, pieces that are not whole numbers are skipped, and the numbers left
    // fill major, minor and patch in turn, with 0 for the rest. So "1.x.3" gives 1.3.0, not 1.0.3.
    // A sign is dropped from the result, but a number must fit 64 bits both before and after that:
    // -9223372036854775808 has no positive counterpart and is skipped.
    const struct {
        const char* text;
        std::optional<Version> parsed; // none: invalidVersion
    } cases[] = {
        {"2.4.1", Version{2, 4, 1}},
        {"2.4", Version{2, 4, 0}},
        {"7", Version{7, 0, 0}},
        {"", std::nullopt},
        {"...", std::nullopt},
        {"x.y", std::nullopt},
        {"+.-", std::nullopt},
        {"1.x.3", Version{1, 3, 0}},
        {"x2.1", Version{1, 0, 0}},
        {"1.2.3.4.5", Version{1, 2, 3}},
        {"1.2.3.4", Version{1, 2, 3}},
        {"a.b.c.4", Version{4, 0, 0}},
        // Three splits at most: the last piece keeps its dots and is no number.
        {"a.b.c.4.5", std::nullopt},
        {"x.1.2.3.4", Version{1, 2, 0}},
        {"1..2", Version{1, 2, 0}},
        {"-3.2.1", Version{3, 2, 1}},
        {"+3.2.1", Version{3, 2, 1}},
        {"+-1.2", Version{2, 0, 0}},
        {" 1.2", Version{2, 0, 0}},
        {"1.2.3b", Version{1, 2, 0}},
        {"0x10.5", Version{5, 0, 0}},
        {"9223372036854775807.1", Version{INT64_MAX, 1, 0}},
        {"9223372036854775808.1", Version{1, 0, 0}},
        {"-9223372036854775807.1", Version{INT64_MAX, 1, 0}},
        {"-9223372036854775808.5", Version{5, 0, 0}},
    };
    for (const auto& c : cases) {
        if (c.parsed) {
            EXPECT_EQ(Version::parsing(c.text), *c.parsed) << c.text;
        } else {
            // Having no number at all is an error and does not give 0.0.0.
            EXPECT_EQ(errorCaseOf([&] { Version::parsing(c.text); }), VersioningError::Case::invalidVersion) << c.text;
        }
    }
    EXPECT_EQ((Version{2, 4, 1}).description(), "2.4.1");
    EXPECT_EQ((Version{INT64_MAX, 0, 12}).description(), "9223372036854775807.0.12");
}

TEST(VersionTest, OrderIsMajorThenMinorThenPatch) {
    // Strictly ascending and free of duplicates, because the loops derive each expected result
    // from the positions alone. A new entry has to go in at its sorted place.
    const Version ordered[] = {{0, 0, 0}, {0, 0, 9}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 2, 0}, {2, 0, 0}};
    for (std::size_t i = 0; i < std::size(ordered); ++i) {
        for (std::size_t j = 0; j < std::size(ordered); ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << ordered[i].description() << " " << ordered[j].description();
            EXPECT_EQ(ordered[i] == ordered[j], i == j);
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
        }
    }
    const std::hash<Version> hash;
    EXPECT_EQ(hash(Version{1, 2, 3}), hash(Version::parsing("1.2.3")));
    // The same numbers in another order must hash differently here, which a plain sum or XOR of
    // the three would not manage.
    EXPECT_NE(hash(Version{1, 2, 3}), hash(Version{3, 2, 1}));
}

TEST(VersioningTest, RecordsCompareByFormatAndOrderOnlyAcrossFormats) {
    const Versioning older(Versioning::formatId(), {1, 0, 0});
    const Versioning newer(Versioning::formatId(), {2, 0, 0});
    // Within one format the version plays no part: 1.0.0 and 2.0.0 are equal and neither is less.
    // Code that needs to know whether the version changed has to compare version() itself.
    EXPECT_TRUE(older == newer);
    EXPECT_FALSE(older < newer);
    EXPECT_FALSE(newer < older);
    EXPECT_TRUE(older <= newer && older >= newer);

    const Versioning otherNewer(otherFormat, {2, 0, 0});
    EXPECT_FALSE(older == otherNewer);
    // Across formats the version decides the order, yet the records stay unequal.
    EXPECT_TRUE(older < otherNewer);
    EXPECT_TRUE(otherNewer > older);
    EXPECT_TRUE(older <= otherNewer);
    EXPECT_FALSE(older >= otherNewer);
    // Other formats with the same version: neither is less, yet they differ.
    const Versioning otherSame(otherFormat, {2, 0, 0});
    // Equality can't be derived from the order. A sorted container using this less-than would take
    // these two for the same record, although == says they differ.
    EXPECT_FALSE(newer < otherSame || otherSame < newer);
    EXPECT_FALSE(newer == otherSame);
}

TEST(VersioningTest, CompatibleWhenTheFormatIsOursOrTheVersionIsNotNewer) {
    // Our own format is readable whatever its version, so 99.0.0 opens on 1.2.3. A foreign format
    // needs a version no higher than the running one: 1.2.3 opens on 1.3.0 but not on 1.2.2.
    const struct {
        QUuid format;
        Version document;
        std::optional<std::string_view> application;
        std::optional<bool> compatible; // none: invalidVersion
    } cases[] = {
        {Versioning::formatId(), {99, 0, 0}, "1.2.3", true},
        {otherFormat, {1, 2, 3}, "1.2.3", true},
        {otherFormat, {1, 2, 3}, "1.3.0", true},
        {otherFormat, {1, 2, 3}, "1.2.2", false},
        {otherFormat, {2, 0, 0}, "1.9.9", false},
        {Versioning::formatId(), {1, 0, 0}, std::nullopt, std::nullopt},
        {otherFormat, {1, 0, 0}, "beta", std::nullopt},
    };
    for (const auto& c : cases) {
        const Versioning record(c.format, c.document);
        const auto running = Versioning::currentFor(c.application);
        const std::string what = record.version().description() + " on " + std::string(c.application.value_or("none"));
        if (c.compatible) {
            EXPECT_EQ(record.isCompatible(running), *c.compatible) << what;
        } else {
            // A missing text and "beta" both leave no running record. isCompatible then throws
            // instead of answering, even for our own format, so callers have to expect an
            // exception.
            EXPECT_FALSE(running.has_value());
            EXPECT_EQ(errorCaseOf([&] { record.isCompatible(running); }), VersioningError::Case::invalidVersion)
                << what;
        }
    }
    // The running build: its own format always reads, a much newer foreign one never.
    EXPECT_TRUE(Versioning(Versioning::formatId(), {999999, 0, 0}).isCompatible());
    EXPECT_FALSE(Versioning(otherFormat, {999999, 0, 0}).isCompatible());
}

TEST(VersioningTest, StoredFormIsTheUpperCaseFormatAndTheVersionText) {
    const Versioning record(Versioning::formatId(), {2, 4, 1});
    EXPECT_EQ(record.encode().dump(), R"({"format":"89771D84-7E18-459E-BCE7-496C0895022C","version":"2.4.1"})");

    // Reading is more lenient than writing: a lower-case format, a version of two numbers (3.1
    // becomes 3.1.0) and an unknown member are accepted.
    const auto decoded = Versioning::decode(stored::Json::parse(
        R"({"format":"89771d84-7e18-459e-bce7-496c0895022c","version":"3.1","extra":true})"));
    EXPECT_EQ(decoded.format(), Versioning::formatId());
    EXPECT_EQ(decoded.version(), (Version{3, 1, 0}));
    EXPECT_EQ(Versioning::decode(record.encode()).version(), record.version());

    // The format must be the bare text of 36 characters. QUuid's own parser also takes the braces,
    // so the decoder needs a stricter test than a successful conversion. Null and numbers are
    // refused as versions too.
    const char* refused[] = {
        R"({"version":"1.0.0"})",
        R"({"format":"89771D84-7E18-459E-BCE7-496C0895022C"})",
        R"({"format":"{89771D84-7E18-459E-BCE7-496C0895022C}","version":"1.0.0"})",
        R"({"format":"89771D84-7E18-459E-BCE7","version":"1.0.0"})",
        R"({"format":"89771D84-7E18-459E-BCE7-496C0895022X","version":"1.0.0"})",
        R"({"format":7,"version":"1.0.0"})",
        R"({"format":"89771D84-7E18-459E-BCE7-496C0895022C","version":2})",
        R"({"format":"89771D84-7E18-459E-BCE7-496C0895022C","version":null})",
        R"(["89771D84-7E18-459E-BCE7-496C0895022C","1.0.0"])",
    };
    for (const char* text : refused) {
        // The empty handler is the passing outcome. A VersioningError counts as a failure because
        // callers can tell a broken record from a well-formed one whose version has no numbers,
        // and an exception of a third type ends the test.
        try {
            Versioning::decode(stored::Json::parse(text));
            ADD_FAILURE() << "decoded " << text;
        } catch (const VersioningError& error) {
            ADD_FAILURE() << "a malformed key is not a version without numbers: " << text;
        } catch (const StoredValueError&) {
        }
    }
    // The counterpart: both members are present and are strings, so the complaint is about the
    // version's content.
    EXPECT_EQ(errorCaseOf([] {
                  Versioning::decode(
                      stored::Json::parse(R"({"format":"89771D84-7E18-459E-BCE7-496C0895022C","version":"beta"})"));
              }),
              VersioningError::Case::invalidVersion);
}

class VersioningFileTest : public test::TempFolder {
protected:
    std::string contents(const std::filesystem::path& file) {
        // Binary mode keeps the bytes as stored, so the comparison with the dumped record would
        // also notice an added line end.
        std::ifstream in(file, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(VersioningFileTest, WrittenRecordReadsBackAndBadFilesAreRefused) {
    const auto file = folder() / Versioning::fileName;
    EXPECT_EQ(file.filename(), "PortableSettingsVersion.json");
    const Versioning record(otherFormat, {5, 6, 7});
    // No value means success; otherwise write returns the reason instead of throwing. Read does
    // the opposite and reports failure by exception.
    ASSERT_EQ(record.write(file), std::nullopt);
    EXPECT_EQ(contents(file), record.encode().dump());
    const Versioning back = Versioning::read(file);
    EXPECT_EQ(back.format(), otherFormat);
    EXPECT_EQ(back.version(), (Version{5, 6, 7}));

    // A missing file and a damaged one raise different errors: StoredValueError here,
    // StoredFileUnreadable for the cut-off JSON below.
    EXPECT_THROW(Versioning::read(folder() / "missing.json"), StoredValueError);
    ASSERT_EQ(storedfile::writeAtomically(file, "{\"format\":"), std::nullopt);
    EXPECT_THROW(Versioning::read(file), StoredFileUnreadable);
    // Leading blanks are valid JSON, so it is the size of just over 100 KiB that gets this file
    // refused, not its syntax.
    ASSERT_EQ(storedfile::writeAtomically(file, std::string(100 * 1024, ' ') + "{}"), std::nullopt);
    EXPECT_THROW(Versioning::read(file), StoredFileUnreadable);

    // A folder that is not there: the reason comes back and nothing is written.
    const auto nowhere = folder() / "Portable" / Versioning::fileName;
    // Write does not create the folder, so the caller has to do that first.
    EXPECT_TRUE(record.write(nowhere).has_value());
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST(VersioningFactsTest, BuildNumberIsASignedDecimalOrNone) {
    // Unlike a version, the whole text has to be one number: "1234a" and "1.2" give none instead
    // of a usable part. One leading sign is allowed and a minus is kept, so "-12" stays -12. One
    // more than INT64_MAX gives none and does not wrap.
    const struct {
        std::optional<std::string_view> text;
        std::optional<std::int64_t> number;
    } cases[] = {
        {"1234", 1234},
        {"+12", 12},
        {"-12", -12},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"1234a", std::nullopt},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 12", std::nullopt},
        {"1.2", std::nullopt},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Versioning::buildNumber(c.text), c.number) << c.text.value_or("none");
    }
}

TEST(VersioningFactsTest, CurrentRecordIsOurFormatWithTheBuildsVersion) {
    EXPECT_EQ(Versioning::formatId().toString(QUuid::WithoutBraces), "89771d84-7e18-459e-bce7-496c0895022c");
    // Stops the test if the build's version has no number, because current() is dereferenced in
    // the next lines.
    ASSERT_TRUE(Versioning::current().has_value());
    EXPECT_EQ(Versioning::current()->format(), Versioning::formatId());
    // Requires the build's version to be written with all three numbers: a build version of 2.4
    // would be described as 2.4.0 and fail here.
    EXPECT_EQ(Versioning::current()->version().description(), buildinfo::shortVersion);
    EXPECT_EQ(Versioning::appVersionText(), std::string(buildinfo::shortVersion));
    EXPECT_EQ(Versioning::appBuildNumber(), Versioning::buildNumber(buildinfo::buildNumber));
    EXPECT_EQ(Versioning::currentFor(std::nullopt), std::nullopt);
    EXPECT_EQ(Versioning::currentFor("7.1")->version(), (Version{7, 1, 0}));
}

TEST(PortableSettingsCodingKeysTest, EveryKeyHasItsOwnTextAndLookupIsExact) {
    namespace keys = portablesettingskeys;
    std::unordered_set<std::string_view> texts;
    int written = 0;
    for (std::size_t i = 0; i < keys::all.size(); ++i) {
        const auto& entry = keys::all[i];
        // The table is laid out by enumerator value, so entry i must belong to key i. A new key
        // has to go into the enum and the table at the same position.
        EXPECT_EQ(static_cast<std::size_t>(entry.key), i);
        // The insertion fails on a text that is already in the set, which would make the lookup
        // ambiguous.
        EXPECT_TRUE(texts.insert(entry.text).second) << entry.text;
        EXPECT_EQ(keys::fromText(entry.text), entry.key) << entry.text;
        written += entry.written;
    }
    // Counts the entries flagged as written. Adding a written key or changing a flag means
    // changing this number as well.
    EXPECT_EQ(written, 30);
    using K = PortableSettingsCodingKey;
    // Enumerator names and stored texts differ in places: etcResponseConnections is stored as
    // "smpteConnections", and "overlays" means legacyOverlay while "overlays2" means overlays.
    // Enumerator names are not accepted in place of the text, and "sACNConnection" and
    // "sACNConnections" are two keys one letter apart. Renaming an enumerator is harmless to
    // stored documents, changing a text is not.
    const struct {
        std::string_view text;
        std::optional<K> key;
        bool written;
    } cases[] = {
        {"smpteConnections", K::etcResponseConnections, true},
        {"sACNConnection", K::sACNOutputConnection, true},
        {"actionsConnection", K::actionsConnections, true},
        {"overlays", K::legacyOverlay, false},
        {"overlays2", K::overlays, false},
        {"sACNConnections", K::sACNConnections, true},
        {"etcResponseConnections", std::nullopt, false},
        {"sACNOutputConnection", std::nullopt, false},
        {"ID", std::nullopt, false},
        {"qlabConnections", std::nullopt, false},
        {"0", std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keys::fromText(c.text), c.key) << c.text;
        if (c.key) {
            EXPECT_EQ(keys::text(*c.key), c.text);
            EXPECT_EQ(keys::isWritten(*c.key), c.written) << c.text;
        }
    }
}

} // namespace
} // namespace kestrin
