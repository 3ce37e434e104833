#pragma once

#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace kestrin {

// The gallery's compositions: a state replaces the shared document's list
// with its own and puts the old one back when its screen closes, so the
// screens drawn after it start alike.
class CompositionGalleryFixture {
public:
    explicit CompositionGalleryFixture(PortableSettings& document)
        : document_(document), compositions_(document.compositions()), active_(document.activeCompositionId()) {
        document_.setCompositions({});
    }
    ~CompositionGalleryFixture() {
        document_.setCompositions(compositions_);
        document_.activateComposition(active_, std::nullopt);
    }
    CompositionGalleryFixture(const CompositionGalleryFixture&) = delete;
    CompositionGalleryFixture& operator=(const CompositionGalleryFixture&) = delete;

    // A new composition with the starter widgets under that name.
    std::shared_ptr<Composition> add(const QString& name, int width, int height) {
        auto composition = document_.composition(document_.addComposition(Resolution(width, height)));
        if (composition && !name.isEmpty()) composition->setName(name);
        return composition;
    }
    void activate(const std::shared_ptr<Composition>& composition) {
        document_.activateComposition(composition ? composition->id() : PortableSettings::placeholderCompositionId(),
                                      std::nullopt);
    }

private:
    PortableSettings& document_;
    std::vector<std::shared_ptr<Composition>> compositions_;
    QUuid active_;
};

// A long name in Hebrew and Arabic with Latin and markup-looking text.
inline QString galleryLongRightToLeftName() {
    return QStringLiteral("\u05D4\u05E6\u05D2\u05EA \u05D4\u05D0\u05D1\u05D9\u05D1 \u0627\u0644\u0645\u0633\u0631\u062D "
                          "\u0627\u0644\u0631\u0626\u064A\u0633\u064A Main Stage Wide Shot with a name long enough "
                          "to run past its row <b>not bold</b>");
}

} // namespace kestrin
