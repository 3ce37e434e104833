#pragma once

#include <QWidget>

#include <memory>

namespace kestrin {

// The only window of a process started as a host for unit tests: the plain
// text "Running Unit Tests", and nothing of the application behind it.
std::unique_ptr<QWidget> makeTestHostWindow();

} // namespace kestrin
