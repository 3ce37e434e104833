#include "support/TextTables.h"

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace kestrin::test {
namespace {

// The keys of one embedded table file.
std::set<std::string> keysOf(const char* areaTable) {
    QFile file(QStringLiteral(":/localizable/") + QString::fromLatin1(areaTable));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << areaTable << " is not embedded";
    const QByteArray bytes = file.readAll();
    const auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << areaTable << " is not a JSON object";
    std::set<std::string> keys;
    if (parsed.is_object()) {
        for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.insert(it.key());
    }
    return keys;
}

} // namespace

void expectAccessorTexts(const std::vector<TextAccessorRow>& rows, const char* areaTable) {
    EXPECT_FALSE(rows.empty());
    const auto keys = keysOf(areaTable);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.resource.key, row.key);
        ASSERT_TRUE(keys.count(row.key)) << "no English text in " << areaTable;
        const QString text = row.resource.resolved();
        for (const auto& value : row.shown) {
            EXPECT_TRUE(text.contains(value)) << text.toStdString();
        }
        EXPECT_FALSE(text.contains("%@") || text.contains("%lld") || text.contains("$@")) << text.toStdString();
    }
}

void expectPlainTexts(const std::vector<const char*>& keys, const char* areaTable) {
    const auto tableKeys = keysOf(areaTable);
    for (const char* key : keys) {
        EXPECT_TRUE(tableKeys.count(key)) << key << " has no text in " << areaTable;
        const QString text = localized(key);
        EXPECT_NE(text, QString::fromLatin1(key)) << key << " has no text";
        EXPECT_FALSE(text.contains(u'%')) << key;
    }
}

} // namespace kestrin::test
