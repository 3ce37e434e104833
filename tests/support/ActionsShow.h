#pragma once

#include "models/actions/OSCActionsConnection.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/Versioning.h"

#include <filesystem>

namespace kestrin::test {

// A show in the support folder that holds one OSC actions source with its
// defaults (UDP port 3049), for runs of the program that drive it by OSC: a
// new show holds none.
inline bool writeShowWithOSCActionsSource(const std::filesystem::path& supportRoot) {
    std::error_code error;
    std::filesystem::create_directories(supportRoot / "Portable", error);
    // The show is read only beside the version file of its format.
    const auto& current = Versioning::current();
    if (!current || current->write(supportRoot / "Portable" / Versioning::fileName)) return false;
    auto document = PortableSettings::makeDefault();
    document->setActionsConnections({makeOSCActionsConnection()});
    return PortableSettings::writeSealedSettingsFile(supportRoot, document->encode().dump());
}

} // namespace kestrin::test
