#include "models/layout/templates/WidgetVariable.h"

#include <QLocale>
#include <QRegularExpression>

namespace kestrin {

namespace {
const QRegularExpression& referenceExpression() {
    static const QRegularExpression expression(QStringLiteral("%[0-9]{1,2}([:@][0-9]{1,2})*+"));
    return expression;
}

int readNumber(QString piece) {
    piece.remove(u'%');
    bool ok = false;
    const int value = QLocale::c().toInt(piece, &ok);
    return ok ? value : 1;
}
} // namespace

WidgetVariableReference parseReference(const QString& reference) {
    static const QRegularExpression separators(QStringLiteral("[:@]"));
    const QStringList pieces = reference.split(separators);
    WidgetVariableReference r;
    r.variable = readNumber(pieces.value(0));
    r.argument = pieces.size() > 1 ? readNumber(pieces.at(1)) : 1;
    r.isArgument = !reference.contains(u'@');
    return r;
}

std::vector<WidgetVariablePart> parsePattern(const QString& pattern) {
    std::vector<WidgetVariablePart> parts;
    qsizetype from = 0;
    auto matches = referenceExpression().globalMatch(pattern);
    while (matches.hasNext()) {
        const auto match = matches.next();
        parts.emplace_back(pattern.mid(from, match.capturedStart() - from));
        WidgetVariableReference r = parseReference(match.captured());
        r.variable -= 1;
        r.argument -= 1;
        parts.emplace_back(r);
        from = match.capturedEnd();
    }
    parts.emplace_back(pattern.mid(from));
    return parts;
}

} // namespace kestrin
