#include "models/device/Acknowledgements.h"

#include "foundation/StoredJson.h"

#include <QFile>

#include <algorithm>

namespace kestrin {
namespace Acknowledgements {

std::optional<std::vector<Acknowledgement>> decode(const QByteArray& json) {
    try {
        const auto document = stored::Json::parse(json.constData(), json.constData() + json.size());
        std::vector<Acknowledgement> entries;
        for (const auto& item : stored::toArray(document, "acknowledgements")) {
            Acknowledgement entry;
            entry.title = QString::fromStdString(stored::toString(stored::require(item, "title"), "title"));
            if (const auto* text = stored::find(item, "text", true)) {
                entry.text = QString::fromStdString(stored::toString(*text, "text"));
            }
            if (const auto* license = stored::find(item, "license", true)) {
                const QString name = QString::fromStdString(stored::toString(*license, "license"));
                if (!name.isEmpty()) entry.licenseName = name;
            }
            if (const auto* repository = stored::find(item, "repository", true)) {
                entry.repository = QUrl(QString::fromStdString(stored::toString(*repository, "repository")));
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Acknowledgement> build(std::optional<std::vector<Acknowledgement>> gathered) {
    std::vector<Acknowledgement> entries = gathered.value_or(std::vector<Acknowledgement>{});
    std::stable_sort(entries.begin(), entries.end(), [](const Acknowledgement& a, const Acknowledgement& b) {
        // Code point order of the canonical forms: no locale rules.
        return a.title.normalized(QString::NormalizationForm_C).toStdU32String() <
               b.title.normalized(QString::NormalizationForm_C).toStdU32String();
    });
    return entries;
}

const std::vector<Acknowledgement>& list() {
    static const std::vector<Acknowledgement> entries = [] {
        QFile file(QString::fromLatin1(resourcePath));
        std::optional<std::vector<Acknowledgement>> gathered;
        if (file.open(QIODevice::ReadOnly)) gathered = decode(file.readAll());
        return build(std::move(gathered));
    }();
    return entries;
}

} // namespace Acknowledgements
} // namespace kestrin
