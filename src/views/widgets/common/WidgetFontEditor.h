#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace kestrin {

class FormRow;
class MixedCheckBox;
class MixedPicker;
class WidgetFontSizeEditor;

// The font rows of the format section: the font, the size with its presets,
// and bold, italic and underline, each for every selected widget at once.
// A value the widgets do not share shows as mixed; an edit goes to every
// widget through its text format source. It follows outside edits of the
// widgets and writes nothing until the operator edits. Main thread.
class WidgetFontEditor : public QWidget {
    Q_OBJECT
public:
    explicit WidgetFontEditor(std::vector<std::shared_ptr<WidgetTextFormatSource>> sources,
                              QWidget* parent = nullptr);

    void refresh();
    void scheduleRefresh();

    FormRow* fontRow() const { return fontRow_; }
    MixedPicker* fontPicker() const { return fontPicker_; }
    WidgetFontSizeEditor* sizeEditor() const { return sizeEditor_; }
    FormRow* decorationRow() const { return decorationRow_; }
    MixedCheckBox* boldToggle() const { return bold_; }
    MixedCheckBox* italicToggle() const { return italic_; }
    MixedCheckBox* underlineToggle() const { return underline_; }

private:
    std::vector<std::shared_ptr<WidgetTextFormatSource>> sources_;
    FormRow* fontRow_;
    MixedPicker* fontPicker_;
    WidgetFontSizeEditor* sizeEditor_;
    FormRow* decorationRow_;
    MixedCheckBox* bold_;
    MixedCheckBox* italic_;
    MixedCheckBox* underline_;
    bool refreshPending_ = false;
};

} // namespace kestrin
