#pragma once

#include "models/device/FilePicker.h"

namespace kestrin {

// Panels as Qt file dialogs, window-modal on the active window, or
// application-modal when there is none.
class FileDialogPicker : public FilePicker {
public:
    explicit FileDialogPicker(bool nativeDialogs = true) : nativeDialogs_(nativeDialogs) {}
    void present(const PanelRequest& request, std::function<void(PanelResponse)> completion) override;

private:
    bool nativeDialogs_;
};

} // namespace kestrin
