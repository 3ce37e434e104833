#pragma once

#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

#include <memory>
#include <vector>

namespace kestrin {

class MixedSwitch;

// The previous row of the elapsed-time editors: one switch for the previous
// option of every selected widget, with a caption that explains the current
// setting (none while the widgets differ). A click writes one value into
// every widget; showing writes nothing. Main thread.
class WidgetElapsedPreviousView : public CaptionedRow {
    Q_OBJECT
public:
    explicit WidgetElapsedPreviousView(MultiBinding<bool> previous, QWidget* parent = nullptr);

    // Over widgets of one elapsed kind (previous(), setPrevious(bool) and the
    // previousChanged signal), which the row keeps alive and follows.
    template <class W>
    explicit WidgetElapsedPreviousView(const std::vector<std::shared_ptr<W>>& widgets, QWidget* parent = nullptr)
        : WidgetElapsedPreviousView(MultiBinding<bool>::over(
                                        widgets, [](W& w) { return w.previous(); },
                                        [](W& w, bool on) { w.setPrevious(on); }),
                                    parent) {
        for (const auto& widget : widgets) {
            keep_.push_back(widget);
            refreshOn(widget.get(), &W::previousChanged);
        }
    }

    void refresh() override;
    MixedSwitch* toggle() const { return switch_; }

private:
    MultiBinding<bool> previous_;
    MixedSwitch* switch_;
    std::vector<std::shared_ptr<void>> keep_;
};

} // namespace kestrin
