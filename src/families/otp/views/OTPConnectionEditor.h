#pragma once

#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/ConnectionEditorForm.h"

namespace kestrin {

struct SettingsContext;

class AutoPointPreviewSection;
class ConnectionEnabledSection;
class NetworkInterfaceRow;
class NetworkModel;
class OTPConnection;
class TextFieldRow;

// The settings of one OTP input: enabled, status and name; the interface
// the consumer runs on and the systems it follows, typed as text; and the
// live list of its points. Main thread.
class OTPConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    // Without a context the point preview offers no widget.
    OTPConnectionEditor(OTPConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);
    // In the settings screen: each point of the preview can become a widget of the show.
    OTPConnectionEditor(OTPConnection& connection, NetworkModel& networkModel, SettingsContext& context, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    TextFieldRow* systemNumbersRow() const { return systems_; }
    AutoPointPreviewSection* previewSection() const { return preview_; }

private:
    OTPConnectionEditor(OTPConnection& connection, NetworkModel& networkModel, AutoPointPreviewSection::MakeWidget makeWidget,
                 QWidget* parent);
    ConnectionEnabledSection* enabled_;
    NetworkInterfaceRow* interface_;
    TextFieldRow* systems_;
    AutoPointPreviewSection* preview_;
};

} // namespace kestrin
