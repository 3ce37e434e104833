#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QUuid>

#include <exception>
#include <limits>
#include <memory>

namespace kestrin {

// The mark of this process's own item drags, made once: another program on
// the desktop can offer an item's type, but not this mark.
inline constexpr const char* itemDragMarkType = "application/x-kestrin-drag-mark";
inline const QByteArray& itemDragMark() {
    static const QByteArray mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return mark;
}

// The drag-and-drop form of an item of a widget's list: its stored object
// under type, with this process's mark.
inline std::unique_ptr<QMimeData> itemMimeData(const char* type, const nlohmann::ordered_json& object) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(type), QByteArray::fromStdString(object.dump(2)));
    data->setData(QString::fromLatin1(itemDragMarkType), itemDragMark());
    return data;
}

// Whether data is an item drag of this process under type.
inline bool isOwnItemDrag(const QMimeData* data, const char* type) {
    return data && data->hasFormat(QString::fromLatin1(type)) &&
           data->data(QString::fromLatin1(itemDragMarkType)) == itemDragMark();
}

// The item carried under type, read by decode; none for other data, for more
// than maximumBytes, for text that is no JSON and for what decode refuses.
template <class Decode>
auto itemFromMimeData(const QMimeData& data, const char* type, Decode decode,
                      qsizetype maximumBytes = std::numeric_limits<qsizetype>::max())
    -> decltype(decode(nlohmann::ordered_json())) {
    const QString format = QString::fromLatin1(type);
    if (!data.hasFormat(format)) return nullptr;
    const auto bytes = data.data(format);
    if (bytes.size() > maximumBytes) return nullptr;
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded()) return nullptr;
    try {
        return decode(json);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace kestrin
