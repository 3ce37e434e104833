// Templates, custom labels and peer texts are any UTF-8. Filling every token
// with its own text, or with nothing (a token without a value stays as
// written), must give the template back unchanged. Variable patterns must cut into alternating
// literal and reference parts whose indices stay in 0-based two-digit range.
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/templates/WidgetVariable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    WidgetTemplateTokens all;
    for (int n = 0; n < 100; ++n) all.insert(n);
    const WidgetTextTemplate compiled(text, all);
    const QString same = compiled.fill([](int n) -> std::optional<QString> {
        return QStringLiteral("%") + QChar(u'0' + n / 10) + QChar(u'0' + n % 10);
    });
    if (same != text) std::abort();
    const QString kept = compiled.fill([](int) -> std::optional<QString> { return std::nullopt; });
    if (kept != text) std::abort();

    const auto parts = parsePattern(text);
    if (parts.empty() || parts.size() % 2 == 0) std::abort();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool reference = std::holds_alternative<WidgetVariableReference>(parts[i]);
        if (reference != (i % 2 == 1)) std::abort();
        if (reference) {
            const auto& r = std::get<WidgetVariableReference>(parts[i]);
            if (r.variable < -1 || r.variable > 98 || r.argument < -1 || r.argument > 98) std::abort();
        }
    }
    return 0;
}
