// Reads every include of every file under a source folder and fails on one
// that points right under the layer rule:
//   foundation -> platform -> models (capture -> device -> network ->
//   network/connections -> actions -> layout -> recording -> settings) ->
//   app -> views -> main.cpp
// A file may include what is to its left or in its own area. Includes are
// resolved as the compiler does: next to the including file first, then from
// the source root. A header made at configure time (a "<name>.in" under the
// root) or by moc is allowed everywhere.
// Each family lives in families/<family>/, one subfolder per layer it joins:
// model/ takes the place of network/connections, widgets/ of layout, wiring/
// of app and views/ of views, so a family's own subfolders follow the same
// order. A family includes no other family, and no file outside families/
// includes a family: shared code reaches families only through registries.
//
// usage: kestrin_layer_check <source-root>
// Prints "<root>/<file>:<line>: <reason>" per fault, then a summary; exits 1
// on any fault, or when the root holds no includes at all.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Area {
    std::string_view prefix; // below the source root; a file name when it has no trailing '/'
    std::string_view name;
};

// Left to right; the rank of an area is its place here.
constexpr Area areas[] = {
    {"foundation/", "foundation"},
    {"platform/", "platform"},
    {"models/capture/", "capture"},
    {"models/device/", "device"},
    {"models/network/", "network"},
    {"models/network/connections/", "network/connections"},
    {"models/actions/", "actions"},
    {"models/layout/", "layout"},
    {"models/recording/", "recording"},
    {"models/settings/", "settings"},
    {"app/", "app"},
    {"views/", "views"},
    {"main.cpp", "main.cpp"},
};

constexpr std::string_view familiesRoot = "families/";

// A family's subfolders and the shared area each one takes the place of.
struct FamilyLayer {
    std::string_view folder;
    std::string_view area;
};
constexpr FamilyLayer familyLayers[] = {
    {"model", "network/connections"},
    {"widgets", "layout"},
    {"wiring", "app"},
    {"views", "views"},
};

struct Family {
    std::string name;
    std::string folder() const { return std::string(familiesRoot) + name; }
};

// The family a path below the root belongs to.
std::optional<Family> familyOf(const std::string& relative) {
    if (!relative.starts_with(familiesRoot)) return std::nullopt;
    const auto rest = std::string_view(relative).substr(familiesRoot.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return Family{std::string(rest.substr(0, slash))};
}

std::optional<std::size_t> areaNamed(std::string_view name) {
    for (std::size_t i = 0; i < std::size(areas); ++i) {
        if (areas[i].name == name) return i;
    }
    return std::nullopt;
}

// The area of a path below the root; the longest matching prefix wins, so
// network/connections is not taken for network. A family's file has the area
// of its layer subfolder.
std::optional<std::size_t> areaOf(const std::string& relative) {
    if (relative.starts_with(familiesRoot)) {
        const auto family = familyOf(relative);
        if (!family) return std::nullopt;
        const auto rest = std::string_view(relative).substr(family->folder().size() + 1);
        for (const auto& layer : familyLayers) {
            if (rest.starts_with(layer.folder) && rest.size() > layer.folder.size() &&
                rest[layer.folder.size()] == '/')
                return areaNamed(layer.area);
        }
        return std::nullopt;
    }
    std::optional<std::size_t> best;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < std::size(areas); ++i) {
        const auto prefix = areas[i].prefix;
        const bool folder = prefix.ends_with('/');
        const bool matches = folder ? relative.starts_with(prefix) : relative == prefix;
        if (matches && prefix.size() > bestLength) {
            best = i;
            bestLength = prefix.size();
        }
    }
    return best;
}

struct Include {
    std::size_t line;
    std::string target;
    bool quoted;
};

std::string_view skipSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// `#include "x"` or `#include <x>`, with any spaces around the '#'.
std::optional<Include> parseInclude(std::string_view text, std::size_t line) {
    text = skipSpaces(text);
    if (!text.starts_with('#')) return std::nullopt;
    text = skipSpaces(text.substr(1));
    if (!text.starts_with("include")) return std::nullopt;
    text = skipSpaces(text.substr(7));
    if (text.empty()) return std::nullopt;
    const char open = text.front();
    const char close = open == '"' ? '"' : open == '<' ? '>' : '\0';
    if (close == '\0') return std::nullopt;
    const auto end = text.find(close, 1);
    if (end == std::string_view::npos) return std::nullopt;
    return Include{line, std::string(text.substr(1, end - 1)), open == '"'};
}

std::vector<Include> includesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<Include> found;
    std::size_t number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        if (auto include = parseInclude(text, number)) found.push_back(std::move(*include));
    }
    return found;
}

// The path below the root, or nothing when it lies outside.
std::optional<std::string> below(const fs::path& root, const fs::path& path) {
    const auto relative = path.lexically_normal().lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative.generic_string();
}

bool isMocOutput(const std::string& target) {
    const auto name = fs::path(target).filename().string();
    return name.ends_with(".moc") || name.starts_with("moc_");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrin_layer_check <source-root>\n";
        return 2;
    }
    std::error_code error;
    const fs::path root = fs::canonical(argv[1], error);
    if (error || !fs::is_directory(root)) {
        std::cerr << "layer check: " << argv[1] << " is not a folder\n";
        return 2;
    }
    const std::string shown = root.filename().string();

    std::vector<fs::path> files;
    std::set<std::string> generated;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files.push_back(entry.path());
        if (entry.path().extension() == ".in") generated.insert(entry.path().stem().string());
    }
    std::sort(files.begin(), files.end());

    std::size_t checked = 0;
    std::size_t faults = 0;
    for (const auto& file : files) {
        const auto includes = includesOf(file);
        if (includes.empty()) continue;
        const std::string relative = *below(root, file);
        const auto from = areaOf(relative);
        const auto report = [&](std::size_t line, const std::string& reason) {
            std::cout << shown << '/' << relative << ':' << line << ": " << reason << '\n';
            ++faults;
        };
        if (!from) {
            report(includes.front().line, relative.starts_with(familiesRoot)
                                               ? "the file lies in no layer of its family; put it in model/, widgets/, wiring/ or views/"
                                               : "the file lies in no layer; give its folder a place in the layer rule");
            continue;
        }
        for (const auto& include : includes) {
            ++checked;
            std::optional<std::string> target;
            bool outside = false;
            for (const auto& candidate : {file.parent_path() / include.target, root / include.target}) {
                // A system header is only ever found from the root, and only by name.
                if (!include.quoted && candidate != root / include.target) continue;
                if (!fs::is_regular_file(candidate)) continue;
                target = below(root, candidate);
                outside = !target;
                break;
            }
            if (outside) {
                report(include.line, "\"" + include.target + "\" lies outside " + shown + "/");
                continue;
            }
            if (!target) {
                if (!include.quoted || generated.count(include.target) || isMocOutput(include.target)) continue;
                report(include.line, "\"" + include.target + "\" names no file under " + shown +
                                         "/ and no generated header");
                continue;
            }
            const auto to = areaOf(*target);
            if (!to) {
                report(include.line, "\"" + include.target + "\" lies in no layer");
            } else if (*to > *from) {
                report(include.line, "\"" + include.target + "\" (" + std::string(areas[*to].name) +
                                         ") is right of " + std::string(areas[*from].name));
            } else if (const auto family = familyOf(relative)) {
                if (const auto other = familyOf(*target); other && other->name != family->name) {
                    report(include.line, "\"" + include.target + "\" (family " + other->folder() +
                                             ") is a sibling of family " + family->folder());
                }
            } else if (const auto other = familyOf(*target)) {
                report(include.line, "\"" + include.target + "\" (family " + other->folder() +
                                         ") is included by shared code");
            }
        }
    }

    std::cout << "layer check: " << checked << " includes in " << files.size() << " files, " << faults
              << (faults == 1 ? " fault" : " faults") << '\n';
    if (checked == 0) {
        std::cout << "layer check: no includes found under " << root.string() << '\n';
        return 1;
    }
    return faults == 0 ? 0 : 1;
}
