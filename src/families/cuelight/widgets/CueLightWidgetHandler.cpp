#include "families/cuelight/widgets/CueLightWidgetHandler.h"


namespace kestrin {

namespace {
// The waiting and placeholder texts: white with a black glow.
WidgetPlatformColors textColors() {
    return WidgetPlatformColors::make(StoredColor{1, 1, 1, 1}, WidgetBackground::glow, StoredColor{0, 0, 0, 1});
}
} // namespace

CueLightWidgetHandler::CueLightWidgetHandler(const CueLightHandlerSettings& settings, const Resolution& resolution,
                                             std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)) {
    apply(settings, resolution);
}

void CueLightWidgetHandler::apply(const CueLightHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, std::nullopt, settings.format, textColors(), settings.connection);
    grid_ = settings.grid;
}

void CueLightWidgetHandler::configure(const CueLightHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
    refreshConnectionCondition();
}

void CueLightWidgetHandler::applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) {
    storeCondition(condition);
    if (!condition.letsDataThrough()) {
        setText(placeholderText(condition));
        image_.reset();
    }
    renderGrid();
}

void CueLightWidgetHandler::update(const CueLightChanges& lightStates, bool redraw) {
    if (!connectionCondition().letsDataThrough()) {
        image_.reset();
        const QString placeholder = placeholderText(connectionCondition());
        if (placeholder == text()) return;
        setText(placeholder);
        renderGrid();
        return;
    }
    grid_.draw(lightStates, image_, cachedImage_, redraw);
    renderGrid();
}

void CueLightWidgetHandler::renderGrid() {
    if (!image_) {
        render();
        return;
    }
    renderImage(*image_);
}

} // namespace kestrin
