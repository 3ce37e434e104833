/*
 * Passes start and stop to the shared model; without one both do nothing.
 */
#include "app/CompositionModelControl.h"

#include "models/layout/composition/CompositionModel.h"

namespace kestrin {

void CompositionModelControl::start() {
    if (model_) model_->start();
}

void CompositionModelControl::stop() {
    if (model_) model_->stop();
}

} // namespace kestrin
