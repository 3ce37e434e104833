// Imports arbitrary bytes as a document file: unpacked with the archive
// checks, the settings file opened (sealed or plain) and decoded. Only
// refusals may come out, nothing may be written outside the unpack folder,
// and a document that decodes must encode to a form that decodes to itself.
#include "models/settings/DocumentArchive.h"
#include "models/settings/PortableSettings.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
    if (!condition) std::abort();
}

struct Folders {
    fs::path root;
    Folders() {
        static int argc = 1;
        static char name[] = "fuzz_document_import";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        root = fs::temp_directory_path() / ("kestrin-fuzz-import-" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folders folders;
    const fs::path archive = folders.root / "input.kestrin";
    const fs::path temp = folders.root / "Temp";
    std::error_code ec;
    fs::remove_all(temp, ec);
    fs::create_directories(temp);
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Small limits keep each run quick; the checks are the same.
    const kestrin::documentarchive::Limits limits{1 << 20, 4 << 20, 64};
    if (kestrin::documentarchive::extract(archive, temp, limits)) {
        require(fs::is_empty(temp));
        return 0;
    }
    // Everything unpacked stays below the folder.
    for (const auto& entry : fs::recursive_directory_iterator(temp)) {
        const auto relative = fs::relative(entry.path(), temp).generic_string();
        require(relative.rfind("..", 0) != 0);
        require(!fs::is_symlink(fs::symlink_status(entry.path())));
    }
    try {
        auto document = kestrin::PortableSettings::readSettingsFile(temp / "PortableSettings.dat", std::nullopt);
        const auto encoded = document->encode();
        require(kestrin::PortableSettings::decode(encoded)->encode() == encoded);
    } catch (const std::exception&) {
        // Refused: unreadable, not sealed right, or not a document.
    }
    return 0;
}
