#pragma once

#include <QChar>
#include <QString>

#include <chrono>
#include <vector>

namespace kestrin {

// Formats instants by a date format pattern in the manner of UTS #35 with the
// conventions of the "en_US_POSIX" locale: ASCII digits, the Gregorian
// calendar, the local time zone read when the formatter is made. It reads the
// fields the date/time widget's patterns use (yyyy yy MM dd HH h mm ss and
// the fraction S..), a run of one letter being one field; every other
// character, and text between single quotes, stands as it is. The pattern is
// read once, here, so formatting costs no parsing.
class DateTimeFormatter {
public:
    explicit DateTimeFormatter(const QString& pattern = {});

    // The fraction of the second is cut off, never rounded.
    QString format(std::chrono::system_clock::time_point date) const;

private:
    struct Field {
        // A pattern letter, or none for literal text.
        QChar letter;
        int count = 0;
        QString literal;
    };
    std::vector<Field> fields_;
};

} // namespace kestrin
