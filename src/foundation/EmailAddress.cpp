#include "foundation/EmailAddress.h"

#include <QRegularExpression>

namespace kestrin {

bool isValidEmailAddress(const QString& text) {
    // Local part of the usual unquoted characters, dots only between them; a
    // domain of at least two labels, the last of letters.
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]++(?:\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]++)*+)"
        R"(@(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)++[A-Za-z]{2,63}\z)"));
    const QString trimmed = text.trimmed();
    // 254 is the longest address a mail server accepts.
    if (trimmed.isEmpty() || trimmed.size() > 254) {
        return false;
    }
    return pattern.match(trimmed).hasMatch();
}

} // namespace kestrin
