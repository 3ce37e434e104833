#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <vector>

namespace kestrin {

// One entry of an onboarding feature list. Title and detail are shown as
// written, not looked up; the title tells the entries of one list apart.
struct OnboardingFeature {
    QString image; // symbol name, drawn at 32 x 32
    QString title;
    QString detail;

    friend bool operator==(const OnboardingFeature&, const OnboardingFeature&) = default;
};

// The features the onboarding lists on the first launch and after an update,
// read from the shipped resource each time the device settings are made.
struct OnboardingModel {
    std::vector<OnboardingFeature> firstLaunch;
    std::vector<OnboardingFeature> newVersion;

    // The shipped resource; both lists empty when it is missing or unreadable.
    static OnboardingModel load();
    // The same rule for any file (tests, other resources).
    static OnboardingModel load(const QString& path);
    // Throws StoredValueError when a required member is missing or of the wrong kind.
    static OnboardingModel decode(const QByteArray& bytes);

    static constexpr const char* resourcePath = ":/onboarding/Onboarding_Linux.json";

    friend bool operator==(const OnboardingModel&, const OnboardingModel&) = default;
};

void to_json(stored::Json& json, const OnboardingFeature& feature);
void from_json(const stored::Json& json, OnboardingFeature& feature);
void to_json(stored::Json& json, const OnboardingModel& model);
void from_json(const stored::Json& json, OnboardingModel& model);

} // namespace kestrin
