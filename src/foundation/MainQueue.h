#pragma once

#include <functional>

namespace kestrin {

// Runs work later on the GUI thread, also when called from it.
void postToMain(std::function<void()> work);
// Readies the main queue; call on the GUI thread right after the application
// object exists, so that no other thread has to ask the GUI thread to do it.
void attachMainQueue();
bool isMainThread() noexcept;

} // namespace kestrin
