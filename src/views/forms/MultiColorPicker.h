#pragma once

#include "foundation/StoredColor.h"
#include "views/forms/FormControl.h"
#include "views/forms/MultiValue.h"

#include <QPointer>

#include <optional>

#include <QColorDialog>
class QLabel;
class QToolButton;

namespace kestrin {

// A colour well for one colour of every source: it shows the first source's
// colour (white with none) and writes each colour the operator picks in the
// colour panel into every source. Opening the panel, or showing a colour,
// writes nothing. The panel offers opacity only when asked to. Drawn at 0.4
// opacity while disabled. Main thread.
class MultiColorPicker : public FormControl {
    Q_OBJECT
public:
    MultiColorPicker(const QString& title, MultiBinding<StoredColor> color, bool supportsOpacity,
                     QWidget* parent = nullptr);
    ~MultiColorPicker() override;

    void refresh() override;
    void setTitleVisible(bool visible) override;
    // The colour the well shows.
    StoredColor shownColor() const;
    QToolButton* well() const { return well_; }
    QLabel* titleLabel() const { return title_; }
    // The open panel, or none.
    QColorDialog* panel() const { return panel_; }
    void openPanel();

private:
    void picked(const QColor& color);

    MultiBinding<StoredColor> color_;
    bool supportsOpacity_;
    // The colour the panel last reported: while the sources hold it, the
    // panel is not rewritten, so that a half-typed hex value stays as typed.
    std::optional<StoredColor> fromPanel_;
    QLabel* title_;
    QToolButton* well_;
    QPointer<QColorDialog> panel_;
};

} // namespace kestrin
