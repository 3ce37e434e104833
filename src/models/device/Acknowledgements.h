#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace kestrin {

// One outside component of the application and its notice.
struct Acknowledgement {
    QString title;
    std::optional<QString> text;
    std::optional<QString> licenseName;
    std::optional<QUrl> repository;

    friend bool operator==(const Acknowledgement&, const Acknowledgement&) = default;
};

// The outside components of this build: the Debian copyright file of every
// package whose library the application loads, gathered when it is built.
namespace Acknowledgements {

inline constexpr const char* resourcePath = ":/acknowledgements/acknowledgements.json";

// The list, sorted by title; read once per process. Main thread.
const std::vector<Acknowledgement>& list();
// The entries of a gathered list; none when it does not decode.
std::optional<std::vector<Acknowledgement>> decode(const QByteArray& json);
// The list of the gathered entries (none: empty), sorted by title as plain
// texts in canonical form, upper case before lower case.
std::vector<Acknowledgement> build(std::optional<std::vector<Acknowledgement>> gathered);

} // namespace Acknowledgements

} // namespace kestrin
