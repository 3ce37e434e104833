#include "models/layout/widgets/Widget.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/WidgetDocument.h"

namespace kestrin {

void Widget::linkParts() {
    common().setWidget(this);
    placement().setWidget(this);
    if (auto* part = alignable()) part->setWidget(this);
    if (auto* part = connection()) part->setWidget(this);
    if (auto* part = customStyle()) part->setWidget(this);
    if (auto* part = textFormat()) part->setWidget(this);
    if (auto* part = textColor()) part->setWidget(this);
    refreshListSubtitle();
}

void Widget::setComposition(Composition* composition) {
    const bool same = composition == composition_ ||
                      (composition && composition_ && composition->runningId() == composition_->runningId());
    composition_ = composition;
    if (!same) Q_EMIT common().compositionChanged();
}

void Widget::notifyChangeDebounced() {
    if (!composition_ || !composition_->portableSettings()) return;
    // The debouncer belongs to this widget and dies with it, so the pending
    // report never outlives the widget.
    debounce([this] { notifyChange(); });
}

void Widget::notifyChange() {
    if (!composition_) return;
    auto* document = composition_->portableSettings();
    if (!document) return;
    document->applyWidgetsChange({id()}, true);
}

void Widget::enabledDidChange() {
    if (!composition_) return;
    auto* document = composition_->portableSettings();
    if (!document) return;
    if (enabled()) {
        document->addWidgetHandler(*this);
    } else {
        document->removeWidgetHandler(*this);
    }
    document->scheduleSave(false, false);
}

std::optional<QUuid> Widget::connectionId() {
    if (auto* part = connection()) return part->connectionId();
    return std::nullopt;
}

void Widget::unassignConnection() {
    if (auto* part = connection()) part->setConnectionId(WidgetConnectionCommon::unassignedConnectionId());
}

WidgetData Widget::data() { return {id(), placement().location(), placement().renderSize()}; }

std::optional<WidgetAlignableData> Widget::alignableData() {
    if (auto* part = alignable()) return part->data();
    return std::nullopt;
}

std::optional<WidgetTextFormatData> Widget::textFormatData() {
    auto* part = textFormat();
    if (!part) return std::nullopt;
    WidgetTextFormatData data;
    data.fontSize = part->fontSize();
    data.font = part->font();
    data.bold = part->bold();
    data.italic = part->italic();
    data.underline = part->underline();
    data.formatterText = makeFormatterText();
    data.customLabel = customLabel();
    return data;
}

std::optional<WidgetPlatformColors> Widget::platformColors() {
    if (auto* part = textColor()) return part->platformColors();
    return std::nullopt;
}

} // namespace kestrin
