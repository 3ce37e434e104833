#pragma once

#include "foundation/StoredColor.h"
#include "views/forms/MultiValue.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin::test {

// An edited object: each setter counts the write (equal values too, so a
// write the operator did not make is seen) and announces the change.
class FormItem : public QObject {
    Q_OBJECT
public:
    QString text;
    std::int64_t number = 0;
    StoredColor color;
    Qt::Alignment alignment = Qt::AlignLeading;
    int writes = 0;

    void setText(const QString& value) { text = value; wrote(); }
    void setNumber(std::int64_t value) { number = value; wrote(); }
    void setColor(const StoredColor& value) { color = value; wrote(); }

Q_SIGNALS:
    void changed();

private:
    void wrote() {
        ++writes;
        Q_EMIT changed();
    }
};

using FormItems = std::vector<std::shared_ptr<FormItem>>;

inline FormItems itemsWithTexts(std::initializer_list<const char*> texts) {
    FormItems items;
    for (const char* text : texts) {
        items.push_back(std::make_shared<FormItem>());
        items.back()->text = QString::fromUtf8(text);
    }
    return items;
}

inline FormItems itemsWithNumbers(std::initializer_list<std::int64_t> numbers) {
    FormItems items;
    for (auto number : numbers) {
        items.push_back(std::make_shared<FormItem>());
        items.back()->number = number;
    }
    return items;
}

inline MultiBinding<QString> textsOf(const FormItems& items) {
    return MultiBinding<QString>::over(items, [](const FormItem& item) { return item.text; },
                                       [](FormItem& item, const QString& value) { item.setText(value); });
}

inline MultiBinding<std::int64_t> numbersOf(const FormItems& items) {
    return MultiBinding<std::int64_t>::over(items, [](const FormItem& item) { return item.number; },
                                            [](FormItem& item, std::int64_t value) { item.setNumber(value); });
}

inline MultiBinding<StoredColor> coloursOf(const FormItems& items) {
    return MultiBinding<StoredColor>::over(items, [](const FormItem& item) { return item.color; },
                                           [](FormItem& item, const StoredColor& value) { item.setColor(value); });
}

inline std::vector<QString> texts(const FormItems& items) {
    std::vector<QString> result;
    for (const auto& item : items) result.push_back(item->text);
    return result;
}

inline std::vector<std::int64_t> numbers(const FormItems& items) {
    std::vector<std::int64_t> result;
    for (const auto& item : items) result.push_back(item->number);
    return result;
}

// A turn of the mouse wheel over the widget, delivered as the window system
// delivers one: the application hands it on to the parents while it is not taken.
inline void turnWheel(QWidget* over, int delta) {
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(over, &wheel);
}

inline int writes(const FormItems& items) {
    int total = 0;
    for (const auto& item : items) total += item->writes;
    return total;
}

} // namespace kestrin::test
