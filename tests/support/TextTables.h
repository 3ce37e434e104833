#pragma once

#include "foundation/LocalizedStrings.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrin::test {

// One accessor of an area's texts header, called with the sample arguments,
// and the argument texts its English text must show.
struct TextAccessorRow {
    const char* key;
    LocalizedStringResource resource;
    QStringList shown;
};

inline const QString sampleText1 = QStringLiteral("\u00abFIRST\u00bb");
inline const QString sampleText2 = QStringLiteral("\u00abSECOND\u00bb");
inline constexpr std::int64_t sampleNumber1 = 70001;
inline constexpr std::int64_t sampleNumber2 = 70002;

// Every accessor of an area's table, as rows:
//   expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_NETWORK_TEXTS), "network.json");
#define KESTRIN_TEST_TEXT_ARGS_TEXT ::kestrin::test::sampleText1
#define KESTRIN_TEST_TEXT_ARGS_TEXT_TEXT ::kestrin::test::sampleText1, ::kestrin::test::sampleText2
#define KESTRIN_TEST_TEXT_ARGS_INT ::kestrin::test::sampleNumber1
#define KESTRIN_TEST_TEXT_ARGS_INT_INT ::kestrin::test::sampleNumber1, ::kestrin::test::sampleNumber2
#define KESTRIN_TEST_TEXT_ARGS_TEXT_INT ::kestrin::test::sampleText1, ::kestrin::test::sampleNumber1
#define KESTRIN_TEST_TEXT_SHOWN_TEXT QStringList{::kestrin::test::sampleText1}
#define KESTRIN_TEST_TEXT_SHOWN_TEXT_TEXT QStringList{::kestrin::test::sampleText1, ::kestrin::test::sampleText2}
#define KESTRIN_TEST_TEXT_SHOWN_INT QStringList{QString::number(::kestrin::test::sampleNumber1)}
#define KESTRIN_TEST_TEXT_SHOWN_INT_INT                                                                    \
    QStringList{QString::number(::kestrin::test::sampleNumber1), QString::number(::kestrin::test::sampleNumber2)}
#define KESTRIN_TEST_TEXT_SHOWN_TEXT_INT                                                                   \
    QStringList{::kestrin::test::sampleText1, QString::number(::kestrin::test::sampleNumber1)}
#define KESTRIN_TEST_TEXT_ROW(kind, name, key)                                                             \
    ::kestrin::test::TextAccessorRow{key, ::kestrin::Texts::name(KESTRIN_TEST_TEXT_ARGS_##kind),           \
                                     KESTRIN_TEST_TEXT_SHOWN_##kind},
#define KESTRIN_TEST_TEXT_ROWS(table) std::vector<::kestrin::test::TextAccessorRow>{table(KESTRIN_TEST_TEXT_ROW)}

// Each row's accessor names its key, and the key has an English text in the
// area's own table (":/localizable/" + areaTable) that shows every argument
// and leaves no placeholder behind.
void expectAccessorTexts(const std::vector<TextAccessorRow>& rows, const char* areaTable);
// Keys without arguments have a text in the area's own table, and it has no
// placeholder.
void expectPlainTexts(const std::vector<const char*>& keys, const char* areaTable);

} // namespace kestrin::test
