#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QString>

#include <optional>

namespace kestrin {

// A text handler that fills its text from the last data its connection
// handed over. The connection's condition is looked up on the main thread
// after the handler is made, so data can come first, while the handler still
// holds it back behind the unassigned placeholder; once the condition lets
// data through, that data is shown at once instead of the placeholder
// staying until the next data, which a stopped timecode or a silent console
// never sends. Widget handler queue.
template <class Base, class Data>
class HeldBackData : public Base {
protected:
    using Base::Base;

    // The template filled from the data.
    virtual QString textOf(const Data& data) const = 0;

    void showHeldBack(const Data& data) {
        if (this->connectionCondition().letsDataThrough())
            held_.reset();
        else
            held_ = data;
        this->showData(textOf(data));
    }

    void conditionDidChange() override {
        Base::conditionDidChange();
        if (!held_ || !this->connectionCondition().letsDataThrough()) return;
        this->setText(WidgetHandlerTextFormatter::shown(textOf(*held_)));
        held_.reset();
    }

private:
    std::optional<Data> held_;
};

} // namespace kestrin
