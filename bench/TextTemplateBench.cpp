// Filling a text widget's template with six tokens, as an elapsed handler does
// on every clock tick: the compiled template against a QRegularExpression
// replace of the same tokens and a plain copy of the template.
#include "models/layout/templates/WidgetTextTemplate.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <cstring>

using namespace kestrin;

namespace {

const QString sixTokens = QStringLiteral("Cue %02 | %03 | %04 | %05 | %06 | %07");

void BM_FillCompiledTemplate(benchmark::State& state) {
    const auto& family = ElapsedTemplateFamily::plain();
    const WidgetTextTemplate compiled(sixTokens, family.tokens());
    const QString label = QStringLiteral("Act 1");
    double elapsed = 3725.5;
    for (auto _ : state) {
        QString filled = family.fill(compiled, elapsed, label);
        benchmark::DoNotOptimize(filled);
        elapsed += 0.01;
    }
}
BENCHMARK(BM_FillCompiledTemplate);

// The same six values, found again in the text on every fill.
void BM_FillByRegularExpression(benchmark::State& state) {
    static const QRegularExpression token(QStringLiteral("%([0-9]{2})"));
    const QString label = QStringLiteral("Act 1");
    double elapsed = 3725.5;
    for (auto _ : state) {
        QString filled;
        qsizetype from = 0;
        auto matches = token.globalMatch(sixTokens);
        while (matches.hasNext()) {
            const auto m = matches.next();
            filled.append(QStringView(sixTokens).mid(from, m.capturedStart() - from));
            const int n = m.capturedView(1).toInt();
            if (n == 7) {
                filled.append(label);
            } else {
                filled.append(elapsedText(elapsed, ElapsedFormat(n - 2)));
            }
            from = m.capturedEnd();
        }
        filled.append(QStringView(sixTokens).mid(from));
        benchmark::DoNotOptimize(filled);
        elapsed += 0.01;
    }
}
BENCHMARK(BM_FillByRegularExpression);

void BM_CopyTemplate(benchmark::State& state) {
    for (auto _ : state) {
        QString copy(sixTokens.constData(), sixTokens.size());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyTemplate);

} // namespace

BENCHMARK_MAIN();
