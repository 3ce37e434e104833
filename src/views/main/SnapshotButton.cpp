#include "views/main/SnapshotButton.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

SymbolButton::Shape shapeOf(SnapshotButton::Style style) {
    switch (style) {
    case SnapshotButton::Style::overlay: return SymbolButton::Shape::overlay;
    case SnapshotButton::Style::preview: return SymbolButton::Shape::preview;
    case SnapshotButton::Style::toolbar:
    case SnapshotButton::Style::menu: break;
    }
    return SymbolButton::Shape::toolbar;
}

} // namespace

SnapshotButton::SnapshotButton(TakeSnapshot takeSnapshot, Style style, QWidget* parent)
    : SymbolButton(shapeOf(style), parent), takeSnapshot_(std::move(takeSnapshot)), style_(style) {
    const bool titled = style_ == Style::toolbar || style_ == Style::menu;
    const char* key = style_ == Style::menu ? "COMMANDS_MENU_RECORDING_SNAPSHOT_BUTTON_TITLE"
                                            : "COMMON_RECORDING_SNAPSHOT_BUTTON_TITLE";
    if (titled) setText(localized(key));
    setAccessibleName(localized(key));
    // Synchronous: the snapshot is taken before the click returns.
    connect(this, &QPushButton::clicked, this, [this] { RecordControls::takeSnapshot(takeSnapshot_); });
}

void SnapshotButton::drawSymbol(QPainter& painter, const QRectF& box, const QColor& color) const {
    RecordControls::drawSymbol(
        painter, style_ == Style::menu ? AppSymbol::recordingMenuButtonSnapshot : AppSymbol::recordingSnapshot, box, color);
}

} // namespace kestrin
