#pragma once

#include "models/actions/ActionsControl.h"
#include "views/common/SymbolButton.h"

#include <QPointer>

#include <optional>

namespace kestrin {

class CommandButton;
class RecordingModel;

// The button that starts and stops a recording, in the presentation of its
// style. It shows the explicit state when given one, else follows the
// recording model's record button state. The menu styles are QActions
// (RecordMenuAction). Main thread.
class RecordButton : public SymbolButton {
    Q_OBJECT
public:
    enum class Style { overlayToggle, toolbarToggle, menuToggle, menuStart, menuStop, previewToggle, windowToggle };

    RecordButton(RecordingModel* recordingModel, Style style, std::optional<RecordButtonState> state = std::nullopt,
                 QWidget* parent = nullptr);

    Style style() const { return style_; }
    RecordButtonState effectiveState() const;
    // The state the parent hands down; none follows the model.
    void setState(std::optional<RecordButtonState> state);
    // The scene's inspector flag: while it is shown the space bar records nothing.
    bool inspectorPresented() const { return inspectorPresented_; }
    void setInspectorPresented(bool presented);
    // The title the toolbar style shows; empty for the other styles.
    QString titleText() const;
    // The invisible space-bar button of the window style.
    CommandButton* commandButton() const { return commandButton_; }

    static constexpr int toolbarTitleMinimumWidth = 60;

protected:
    void drawSymbol(QPainter& painter, const QRectF& box, const QColor& color) const override;
    QString title() const override { return titleText(); }
    int titleMinimumWidth() const override { return toolbarTitleMinimumWidth; }

private:
    void press();
    void refresh();

    QPointer<RecordingModel> recordingModel_;
    Style style_;
    std::optional<RecordButtonState> state_;
    bool inspectorPresented_ = false;
    CommandButton* commandButton_ = nullptr;
};

} // namespace kestrin
