#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

// What the stills module writes into a JPEG, as UTF-8 text made by the
// program: the module itself knows only the metadata library.
struct StillMetadata {
    std::string name;
    std::string software;
    std::string userComment;
    std::string dateTimeOriginal;
    std::string subsecondOriginal;
    std::string timeZoneOriginal;
    struct CueBlock {
        std::string namespaceURI;
        std::string prefix;
        // Simple properties, in order, then the cue scope as a sequence.
        std::vector<std::pair<std::string, std::string>> simple;
        std::vector<std::string> scope;
    };
    std::optional<CueBlock> cue;
};

// The module beside the core library, opened with the first still, and the
// function it exports: writes the metadata into jpeg and sets out to the
// result. False, with the reason, when it cannot. cueWritten is false when a
// cue block was asked for but could not be built (the still is written
// without it).
inline constexpr const char* stillMetadataModuleName = "libkestrin_stills.so";
inline constexpr const char* stillMetadataFunctionName = "kestrinWriteStillMetadata";
using WriteStillMetadata = bool (*)(const std::string& jpeg, const StillMetadata& metadata, std::string& out,
                                    bool& cueWritten, std::string& error);

} // namespace kestrin
