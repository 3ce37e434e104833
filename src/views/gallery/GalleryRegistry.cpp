#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

// Filled while the library loads, read after: no lock needed.
std::vector<GalleryScreen>& registered() {
    static std::vector<GalleryScreen> screens;
    return screens;
}

} // namespace

const std::vector<GalleryScreen>& GalleryRegistry::screens() { return registered(); }

void GalleryRegistry::add(GalleryScreen screen) { registered().push_back(std::move(screen)); }

} // namespace kestrin
