/*
 * Reads and writes the two onboarding feature lists as JSON. Loading goes from the file's bytes
 * through decode, which parses them and lets the from_json overloads build the model and its
 * features. Decoding reports faults by throwing, while load turns them into an empty model.
 */
#include "models/device/OnboardingModel.h"

#include <QFile>

namespace kestrin {

namespace {
QString text(const stored::Json& object, const char* key) {
    return QString::fromStdString(stored::toString(stored::require(object, key), key));
}

// Keeps the array's order. One bad element throws out of the loop, so the whole list is lost and
// not just that entry.
std::vector<OnboardingFeature> features(const stored::Json& object, const char* key) {
    const auto& array = stored::toArray(stored::require(object, key), key);
    std::vector<OnboardingFeature> list;
    list.reserve(array.size());
    for (const auto& element : array) {
        list.push_back(element.get<OnboardingFeature>());
    }
    return list;
}
} // namespace

void to_json(stored::Json& json, const OnboardingFeature& feature) {
    json = stored::Json::object();
    json["image"] = feature.image.toStdString();
    json["title"] = feature.title.toStdString();
    json["detail"] = feature.detail.toStdString();
}

void from_json(const stored::Json& json, OnboardingFeature& feature) {
    const auto& object = stored::toObject(json, "feature");
    feature.image = text(object, "image");
    feature.title = text(object, "title");
    feature.detail = text(object, "detail");
}

void to_json(stored::Json& json, const OnboardingModel& model) {
    json = stored::Json::object();
    // The vector is converted element by element through the to_json overload for
    // OnboardingFeature, so the keys written there must stay the ones from_json reads.
    json["firstLaunch"] = model.firstLaunch;
    json["newVersion"] = model.newVersion;
}

void from_json(const stored::Json& json, OnboardingModel& model) {
    const auto& object = stored::toObject(json, "onboarding");
    // Decode into a fresh value, so a failure leaves nothing half-read.
    OnboardingModel decoded;
    decoded.firstLaunch = features(object, "firstLaunch");
    decoded.newVersion = features(object, "newVersion");
    model = std::move(decoded);
}

OnboardingModel OnboardingModel::decode(const QByteArray& bytes) {
    stored::Json json;
    try {
        json = stored::Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const stored::Json::exception& error) {
        // Rethrown as StoredValueError, so that callers of decode need not know the JSON library's
        // own exceptions for malformed text.
        throw StoredValueError(error.what());
    }
    return json.get<OnboardingModel>();
}

OnboardingModel OnboardingModel::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives the same result as a faulty one: two empty lists.
        return {};
    }
    try {
        return decode(file.readAll());
    } catch (const std::exception&) {
        // Any fault gives two empty lists; the onboarding runs without features.
        return {};
    }
}

OnboardingModel OnboardingModel::load() { return load(QString::fromLatin1(resourcePath)); }

} // namespace kestrin
