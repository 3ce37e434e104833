#include "foundation/StoredUuid.h"

#include <fmt/format.h>

namespace kestrin::stored {

QUuid toUuid(const Json& value, const char* key) {
    const QString text = QString::fromStdString(toString(value, key));
    const QUuid id = QUuid::fromString(text);
    // The parser answers the all-zero UUID for a text it cannot read too.
    if (id.isNull() && text.compare(QUuid().toString(QUuid::WithoutBraces), Qt::CaseInsensitive) != 0 &&
        text.compare(QUuid().toString(QUuid::WithBraces), Qt::CaseInsensitive) != 0)
        throw StoredValueError(fmt::format("\"{}\" is not a UUID.", key));
    return id;
}

} // namespace kestrin::stored
