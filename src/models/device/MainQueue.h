#pragma once

#include <functional>

namespace kestrin {

// Runs work later on the GUI thread, also when called from it.
void postToMain(std::function<void()> work);
// Readies the main queue; call on the GUI thread right after the application
// object exists, so that no other thread has to ask the GUI thread to do it.
void attachMainQueue();
// Runs work on the GUI thread and waits; inline when already there. Never call
// it from work that the main thread may be waiting for.
void runOnMainAndWait(const std::function<void()>& work);
bool isMainThread() noexcept;

} // namespace kestrin
