/*
 * Exercises loading of the onboarding lists from JSON, where a fault yields a model with both
 * lists empty instead of an error. The fixture tests write their input into a temporary folder and
 * load it by path. The last test calls load without a path and checks the content of the shipped
 * resource.
 */
#include "models/device/OnboardingModel.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace kestrin {
namespace {

// A valid entry spliced into larger documents, so that a case fails only for the fault it names.
constexpr const char* feature = R"({"image":"camera","title":"T","detail":"D"})";

struct LoadCase {
    const char* name;
    std::string json;
    std::size_t firstLaunch;
    std::size_t newVersion;
};

class OnboardingTest : public test::TempFolder {
protected:
    // Reuses one file name, so truncation matters: a shorter case must not keep the tail of a
    // longer one. The QFile closes when the function returns, which flushes the bytes before load
    // opens the path.
    QString write(const std::string& bytes) {
        const QString path = QString::fromStdString((folder() / "Onboarding.json").string());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
};

TEST_F(OnboardingTest, AnyFaultInTheResourceEmptiesBothLists) {
    const std::string f = feature;
    // No partial result survives: with "newVersion" missing, the valid firstLaunch entry is
    // dropped as well and the sizes are 0 and 0. Unknown keys are no fault, so the entry with
    // "extra" still counts towards the 2.
    const LoadCase cases[] = {
        {"both lists", R"({"firstLaunch":[)" + f + "," + R"({"image":"a","title":"U","detail":"E","extra":1})" +
                           R"(],"newVersion":[)" + f + "]}",
         2, 1},
        {"empty lists", R"({"firstLaunch":[],"newVersion":[]})", 0, 0},
        {"newVersion missing", R"({"firstLaunch":[)" + f + "]}", 0, 0},
        {"feature without detail", R"({"firstLaunch":[{"image":"a","title":"b"}],"newVersion":[]})", 0, 0},
        {"title not a string", R"({"firstLaunch":[{"image":"a","title":3,"detail":"c"}],"newVersion":[]})", 0, 0},
        {"list not an array", R"({"firstLaunch":{},"newVersion":[]})", 0, 0},
        {"top level an array", R"([])", 0, 0},
        {"not JSON", "{\"firstLaunch\":[", 0, 0},
        {"empty file", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = OnboardingModel::load(write(c.json));
        EXPECT_EQ(model.firstLaunch.size(), c.firstLaunch);
        EXPECT_EQ(model.newVersion.size(), c.newVersion);
    }
    const auto missing = OnboardingModel::load(QString::fromStdString((folder() / "absent.json").string()));
    EXPECT_TRUE(missing.firstLaunch.empty());
    EXPECT_TRUE(missing.newVersion.empty());
}

TEST_F(OnboardingTest, EncodesMembersInTableOrderAndReadsBack) {
    const OnboardingModel model{{{"camera", "Record", "Detail <b>as typed</b>"}}, {{"sparkles", "New", "Line"}}};
    const stored::Json json = model;
    // Text comparison fixes the key order as well as the values, and shows that markup in a detail
    // passes through unchanged.
    EXPECT_EQ(json.dump(),
              R"({"firstLaunch":[{"image":"camera","title":"Record","detail":"Detail <b>as typed</b>"}],)"
              R"("newVersion":[{"image":"sparkles","title":"New","detail":"Line"}]})");
    EXPECT_EQ(OnboardingModel::decode(QByteArray::fromStdString(json.dump())), model);
}

TEST(OnboardingResourceTest, ShippedResourceHasFeaturesWithDistinctTitles) {
    const auto model = OnboardingModel::load();
    // Empty lists are also what a failed load returns, so stop here; the loops below would pass
    // without checking anything.
    ASSERT_FALSE(model.firstLaunch.empty());
    ASSERT_FALSE(model.newVersion.empty());
    for (const auto* list : {&model.firstLaunch, &model.newVersion}) {
        // A fresh set for each list lets the same title appear in both, but not twice in one.
        QSet<QString> titles;
        for (const auto& entry : *list) {
            EXPECT_FALSE(entry.image.isEmpty());
            EXPECT_FALSE(entry.detail.isEmpty());
            EXPECT_FALSE(titles.contains(entry.title)) << entry.title.toStdString();
            titles.insert(entry.title);
        }
    }
}

} // namespace
} // namespace kestrin
