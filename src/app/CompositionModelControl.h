#pragma once

#include "app/ModelControl.h"

#include <memory>

namespace kestrin {

class CompositionModel;

// The composition model as the shell's ModelControl; the model reports its
// run through its setRunning hook. Main thread.
class CompositionModelControl : public ModelControl {
public:
    explicit CompositionModelControl(std::shared_ptr<CompositionModel> model) : model_(std::move(model)) {}
    void start() override;
    void stop() override;

private:
    std::shared_ptr<CompositionModel> model_;
};

} // namespace kestrin
