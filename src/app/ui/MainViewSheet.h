#pragma once

namespace kestrin {

// The sheet the main window presents over itself.
enum class MainViewSheet {
    eula,
};

} // namespace kestrin
