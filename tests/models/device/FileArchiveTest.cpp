/*
 * Pins how archive settings travel to and from JSON, where one recognised key names the case and
 * its value holds the payload. A wrong key structure raises FileArchiveDecodingError, while an
 * unusable payload raises StoredValueError. The current and legacy forms share this scheme but
 * recognise different keys. Later tests cover what builds on a decoded archive: descriptions,
 * equality, hashing, migration from the legacy form and the related store, location and Dropbox
 * types.
 */
#include "models/device/FileArchive.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kestrin {
namespace {

using Json = stored::Json;

struct ReadCase {
    const char* name;
    const char* json;
    std::optional<QString> directory; // read as local with this folder (or none)
    const char* error;                // or fails with this description
};

// The count covers recognised keys only. An extra "other" beside "local" still leaves one, while
// "cloud" alone leaves zero and fails just like {}. "photos" is recognised, so next to "local" it
// makes two and a count error; alone it passes the count and is then refused as unavailable.
TEST(FileArchiveTest, ReadsOneKeyObjectsAndRefusesTheRest) {
    const ReadCase cases[] = {
        {"default", R"({"local":{}})", std::nullopt, nullptr},
        {"folder", R"({"local":{"directory":"file:///srv/show%20rec/"}})", QString("/srv/show rec/"), nullptr},
        {"localhost host", R"({"local":{"directory":"file://localhost/srv/"}})", QString("/srv/"), nullptr},
        {"extra unknown key", R"({"local":{},"other":1})", std::nullopt, nullptr},
        {"empty", R"({})", std::nullopt, "Invalid number of keys found, expected one."},
        {"two cases", R"({"local":{},"photos":{}})", std::nullopt, "Invalid number of keys found, expected one."},
        {"no case", R"({"cloud":{}})", std::nullopt, "Invalid number of keys found, expected one."},
        {"not an object", R"("local")", std::nullopt, "Invalid number of keys found, expected one."},
        {"dropbox", R"({"dropbox":{}})", std::nullopt, "Unavailable enum element encountered."},
        {"photos", R"({"photos":{}})", std::nullopt, "Unavailable enum element encountered."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto json = Json::parse(c.json);
        if (c.error) {
            try {
                json.get<FileArchive>();
                // Reached only when the read wrongly succeeds; an exception of another type
                // escapes the catch and fails the test too.
                ADD_FAILURE() << "read";
            } catch (const FileArchiveDecodingError& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
            continue;
        }
        const auto archive = json.get<FileArchive>();
        EXPECT_EQ(archive.kind, FileArchive::Kind::local);
        EXPECT_EQ(archive.directory.has_value(), c.directory.has_value());
        if (c.directory) {
            // toLocalFile gives the decoded path, so show%20rec in the JSON is compared as "show
            // rec".
            EXPECT_EQ(archive.directory->toLocalFile(), *c.directory);
        }
    }
}

TEST(FileArchiveTest, LegacyFormKnowsOnlyLocal) {
    EXPECT_EQ(Json::parse(R"({"local":{}})").get<LegacyFileArchive>(), LegacyFileArchive::defaultArchive());
    // In the older form "photos" is no case name at all.
    for (const char* text : {R"({"photos":{}})", R"({"dropbox":{}})", R"({})"}) {
        SCOPED_TRACE(text);
        try {
            Json::parse(text).get<LegacyFileArchive>();
            ADD_FAILURE() << "read";
        } catch (const FileArchiveDecodingError& error) {
            // "dropbox" also counts as zero known keys here, whereas FileArchive answers it with
            // the unavailable error.
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
        }
    }
}

TEST(FileArchiveTest, FolderURLsMustBeLocalFiles) {
    for (const char* url : {"http://example.com/rec/", "file://fileserver/rec/", "smb://nas/rec", "relative/rec", ""}) {
        SCOPED_TRACE(url);
        Json json = {{"local", {{"directory", url}}}};
        EXPECT_THROW(json.get<FileArchive>(), StoredValueError);
    }
    // A value of the wrong JSON type raises the same error as an unsuitable URL.
    Json notText = {{"local", {{"directory", 5}}}};
    EXPECT_THROW(notText.get<FileArchive>(), StoredValueError);
}

// Comparing the dumped text shows that %20 survives a round trip instead of becoming a space.
// Without a folder the "directory" key is left out, not written as null.
TEST(FileArchiveTest, WritesBackTheSameKeyAndURLText) {
    const auto text = R"({"local":{"directory":"file:///srv/show%20rec/"}})";
    EXPECT_EQ(Json(Json::parse(text).get<FileArchive>()).dump(), text);
    EXPECT_EQ(Json(FileArchive::defaultArchive()).dump(), R"({"local":{}})");
    EXPECT_EQ(Json(LegacyFileArchive::defaultArchive()).dump(), R"({"local":{}})");
}

TEST(FileArchiveTest, DescriptionsEqualityAndMigration) {
    const auto folder = QUrl::fromLocalFile("/media/show disk/rec/");
    EXPECT_EQ(FileArchive::defaultArchive().description(), "Local (default)");
    EXPECT_EQ(FileArchive::local(folder).description(), "Local (/media/show disk/rec/)");

    EXPECT_NE(FileArchive::local(folder), FileArchive::defaultArchive());
    EXPECT_EQ(FileArchive::local(folder), FileArchive::local(QUrl::fromLocalFile("/media/show disk/rec/")));
    // Three entries with two equal ones must collapse to two, which needs qHash to agree with
    // operator==.
    QSet<FileArchive> set{FileArchive::local(folder), FileArchive::local(folder), FileArchive::defaultArchive()};
    EXPECT_EQ(set.size(), 2);

    // Migration has to carry the folder along; losing it would yield the default archive, which
    // compares unequal.
    EXPECT_EQ(FileArchive::fromLegacy(LegacyFileArchive{LegacyFileArchive::Kind::local, folder}),
              FileArchive::local(folder));
    EXPECT_EQ(FileArchive::local(folder).store(), FileArchiveStore::local);
    // Only local is listed, although the FileArchive reader also recognises the "dropbox" and
    // "photos" keys.
    EXPECT_EQ(allFileArchiveStores(), std::vector<FileArchiveStore>{FileArchiveStore::local});
}

TEST(FileArchiveTest, LocationStoreAndDropboxFileForms) {
    for (auto location : {FileArchive::Location::recording, FileArchive::Location::snapshot,
                          FileArchive::Location::cueSnapshot}) {
        EXPECT_EQ(Json(location).get<FileArchive::Location>(), location);
    }
    // A case without payload is still written as a key with an empty object, not as a bare string.
    EXPECT_EQ(Json(FileArchive::Location::cueSnapshot).dump(), R"({"cueSnapshot":{}})");
    EXPECT_THROW(Json::parse(R"({"recording":{},"snapshot":{}})").get<FileArchive::Location>(),
                 FileArchiveDecodingError);
    EXPECT_EQ(Json::parse(R"({"local":{}})").get<FileArchiveStore>(), FileArchiveStore::local);
    EXPECT_THROW(Json::parse(R"({"photos":{}})").get<FileArchiveStore>(), FileArchiveDecodingError);

    const DropboxFile a{"Show", "/apps/kestrin/show"};
    const DropboxFile b{"Renamed", "/apps/kestrin/show"};
    // Equality goes by path and ignores the name, so the hash must ignore it too, or equal files
    // could land in different buckets of a set.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The name is compared directly because operator== would not notice if it were lost.
    EXPECT_EQ(Json(a).get<DropboxFile>().name, "Show");
    EXPECT_THROW(Json::parse(R"({"name":"x"})").get<DropboxFile>(), StoredValueError);
}

} // namespace
} // namespace kestrin
