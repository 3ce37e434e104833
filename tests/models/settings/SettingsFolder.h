/*
 * Gives tests the paths of a show document's files below one support folder, with helpers that
 * write, seal, open and list them. The path methods join fixed names to root and touch no disk,
 * while the writing helpers create the folders they need and then go through
 * storedfile::writeAtomically. Document writes run on the persist queue, so a test calls flush
 * before it looks at the files.
 */
#pragma once

#include "models/settings/PortableSettings.h"

#include "foundation/SerialQueue.h"
#include "foundation/StoredFile.h"

#include <gtest/gtest.h>
#include "models/settings/Versioning.h"

#include <sealmere/Waveform.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestrin::test {

// The files of the show document below a support folder.
struct SettingsFolder {
    // Has to be set by the test: with an empty root the paths become relative to the working
    // directory.
    std::filesystem::path root;

    std::filesystem::path portable() const { return root / "Portable"; }
    std::filesystem::path settings() const { return portable() / "PortableSettings.dat"; }
    std::filesystem::path version() const { return portable() / "PortableSettingsVersion.json"; }
    std::filesystem::path legacy() const { return root / "Migration" / "PortableSettings.dat.legacy"; }
    std::filesystem::path images() const { return portable() / "Images"; }

    // The names in the folder that start with the prefix.
    std::vector<std::string> namesStartingWith(const std::filesystem::path& folder, const std::string& prefix) const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception. The order of the entries is unspecified, so callers should not rely on it.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        return names;
    }

    // Waits for the writes queued so far.
    static void flush() {
        PortableSettings::persistQueue()->sync([] {});
    }

    void writeVersion(const std::string& format, const std::string& version) const {
        std::filesystem::create_directories(portable());
        // The arguments are pasted in unescaped, so a test can store a malformed format or
        // version, but a quote in them breaks the JSON.
        const std::string text = R"({"format":")" + format + R"(","version":")" + version + R"("})";
        // A returned value is the failure reason. The assertion leaves this helper alone, and the
        // calling test runs on.
        ASSERT_FALSE(storedfile::writeAtomically(this->version(), text));
    }
    void writeCurrentVersion() const {
        std::filesystem::create_directories(portable());
        ASSERT_FALSE(Versioning::current()->write(version()));
    }
    static std::string sealed(const std::string& plain) {
        // The length is passed explicitly, so zero bytes inside the text are kept.
        const auto bytes = sealmere::Waveform::seal(
            sealmere::ByteView(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string opened(const std::string& sealedBytes) {
        const auto bytes = sealmere::Waveform::open(
            sealmere::ByteView(reinterpret_cast<const std::uint8_t*>(sealedBytes.data()), sealedBytes.size()));
        return std::string(bytes.begin(), bytes.end());
    }
    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_FALSE(storedfile::writeAtomically(file, bytes));
    }
};

} // namespace kestrin::test
