// Every registered connection and widget kind can be edited and looked at:
// an editor is registered for it (the settings window asks the registry, so
// a kind without one shows none) and the gallery draws that editor, under a
// name made from the kind.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "views/connections/ConnectionEditors.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace kestrin {
namespace {

// A kind's case name in the gallery's spelling: "absoluteIO" is "absolute-io".
std::string galleryWords(std::string_view caseName) {
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (std::size_t i = 0; i < caseName.size(); ++i) {
        const char c = caseName[i];
        const bool wordStarts = i > 0 && upper(c) &&
                                (!upper(caseName[i - 1]) || (i + 1 < caseName.size() && !upper(caseName[i + 1])));
        if (wordStarts) out += '-';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool inGallery(const std::string& name) {
    const auto& screens = GalleryRegistry::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const GalleryScreen& screen) { return screen.name.toStdString() == name; });
}

TEST(KindEditors, EveryConnectionKindHasAnEditorAndAGalleryScreen) {
    ASSERT_FALSE(ConnectionTypeRegistry::registeredKinds().empty());
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        const std::string screen = "connection-editor-" + galleryWords(caseName(kind));
        SCOPED_TRACE(screen);
        const bool editor = ConnectionEditors::maker(kind) != nullptr;
        EXPECT_TRUE(editor) << "no editor is registered for the kind";
        EXPECT_TRUE(inGallery(screen)) << "the gallery draws no screen of that name";
    }
}

TEST(KindEditors, EveryWidgetKindHasAnEditorAndAGalleryScreen) {
    const auto& registry = WidgetKindRegistry::shared();
    ASSERT_FALSE(registry.registeredKinds().empty());
    for (const auto kind : registry.registeredKinds()) {
        if (kind == test::testKind) continue; // the tests' own widget family
        const std::string screen = galleryWords(caseName(kind)) + "-widget-editor";
        SCOPED_TRACE(screen);
        const bool editor = WidgetEditors::maker(kind) != nullptr;
        EXPECT_TRUE(editor) << "no editor is registered for the kind";
        EXPECT_TRUE(inGallery(screen)) << "the gallery draws no screen of that name";
    }
}

} // namespace
} // namespace kestrin
