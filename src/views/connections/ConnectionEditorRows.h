#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/network/ActionsKind.h"
#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/ConnectionInfo.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kestrin {

class ActionsJumpButton;

class ConnectionInfo;
class MultiTextField;
class MultiValueTextField;
class NetworkInterfaceRow;
class NetworkModel;
class SceneViewModel;
class SwitchButton;

// The rows every connection editor is assembled from. Each binds to one
// property of the edited connection, writes only on an operator edit, and
// redraws on the connection's change signal, so edits made elsewhere (a
// found console, the handler) show at once. Main thread.

// What a status dot shows: its colour and its help text.
struct IndicatorState {
    enum class Tone { secondary, green, yellow, red };
    Tone tone = Tone::secondary;
    LocalizedStringResource help;
    friend bool operator==(const IndicatorState&, const IndicatorState&) = default;
};
QColor color(IndicatorState::Tone tone);

// The multicast join dot: grey while disabled (whatever the handler last
// said), else green while joined and red while not, naming the group.
IndicatorState multicastJoinIndicator(bool enabled, bool multicastReady, const QString& hostname);
// The dot of a connection's second, control link.
IndicatorState controlStatusIndicator(const std::optional<ConnectionStatus>& controlStatus);

// A filled circle in a tone, with its help as tooltip.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);
    void setState(const IndicatorState& state);
    const IndicatorState& state() const { return state_; }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IndicatorState state_;
};

// The state of a connection's control link, following the status record.
class ControlStatusIndicator : public StatusDot {
    Q_OBJECT
public:
    explicit ControlStatusIndicator(ConnectionInfo& info, QWidget* parent = nullptr);
    void refresh();

private:
    QPointer<ConnectionInfo> info_;
};

// A check box with its own label, its mark in the accent colour, bound to
// one flag. Only a click writes.
class ConnectionToggleRow : public CheckBoxFieldRow {
    Q_OBJECT
public:
    ConnectionToggleRow(const QString& label, Binding<bool> value, ConnectionBase& connection,
                        QWidget* parent = nullptr);
};

// The status of the connection with its detail line. Follows the status record.
class ConnectionStatusRow : public FormRow {
    Q_OBJECT
public:
    explicit ConnectionStatusRow(ConnectionInfo& info, QWidget* parent = nullptr);
    void refresh() override;
    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }

private:
    QPointer<ConnectionInfo> info_;
    QLabel* title_;
    QLabel* detail_;
};
// The detail line of a status: its detail text, or "No errors".
QString statusDetailText(const ConnectionStatus& status);

// The connection's name; every keystroke renames it.
class ConnectionNameRow : public FormRow {
    Q_OBJECT
public:
    explicit ConnectionNameRow(ConnectionInfo& info, QWidget* parent = nullptr);
    void refresh() override;
    MultiTextField* field() const { return field_; }

private:
    MultiTextField* field_;
};

// The status and name rows of the first section of every editor.
struct ConnectionEditorInfo {
    ConnectionStatusRow* status = nullptr;
    ConnectionNameRow* name = nullptr;
    static ConnectionEditorInfo addTo(FormSection& section, ConnectionInfo& info);
};

// The first section of every editor: enabled, then status and name.
class ConnectionEnabledSection : public FormSection {
    Q_OBJECT
public:
    explicit ConnectionEnabledSection(ConnectionBase& connection, QWidget* parent = nullptr);
    ConnectionToggleRow* enabledRow() const { return enabled_; }
    const ConnectionEditorInfo& info() const { return info_; }

private:
    ConnectionToggleRow* enabled_;
    ConnectionEditorInfo info_;
};

// The interface a connection binds to, through the kit's row. displayName
// is the button's text (a family's interfaceLabel); none: the chosen name,
// or the common default-interface text.
NetworkInterfaceRow* makeConnectionInterfaceRow(NetworkModel& networkModel, ConnectionBase& connection,
                                                std::function<QString()> displayName = {});

// The remote host, stored as typed: a host the handler cannot reach or
// resolve shows in the connection's status, not beside the field.
class ConnectionHostRow : public TextFieldRow {
    Q_OBJECT
public:
    ConnectionHostRow(ConnectionBase& connection, const QString& prompt, QWidget* parent = nullptr);
};

// A label and a fixed value beside it (what a connection does that the
// form cannot change). The value is plain text.
class ConnectionValueRow : public AdaptiveLabeledContent {
    Q_OBJECT
public:
    ConnectionValueRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QLabel* valueLabel() const { return value_; }

private:
    QLabel* value_;
};

// The multicast group address with the join dot beside it. multicastReady
// is the handler's report; its change signal reaches the row through
// refreshOn.
class ConnectionMulticastRow : public AdaptiveLabeledContent {
    Q_OBJECT
public:
    ConnectionMulticastRow(ConnectionBase& connection, std::function<bool()> multicastReady,
                           QWidget* parent = nullptr);
    void refresh() override;
    MultiTextField* field() const { return field_; }
    StatusDot* indicator() const { return indicator_; }

private:
    QPointer<ConnectionBase> connection_;
    std::function<bool()> multicastReady_;
    MultiTextField* field_;
    StatusDot* indicator_;
};

// One cue state a connection can follow.
struct CueObservationToggle {
    QString label;
    Binding<bool> value;
};

// The cue states a connection follows, one switch each, with a note.
class ConnectionCueObservationSection : public FormSection {
    Q_OBJECT
public:
    ConnectionCueObservationSection(std::vector<CueObservationToggle> toggles, ConnectionBase& connection,
                                    QWidget* parent = nullptr);
    void refresh();
    const std::vector<QCheckBox*>& toggles() const { return boxes_; }

private:
    std::vector<CueObservationToggle> toggles_;
    std::vector<QCheckBox*> boxes_;
};

// The row of buttons to the actions a connection kind leads to, each
// opening that kind's page of the actions settings; none when it leads
// nowhere.
ActionsJumpButton* makeActionsJumpRow(ConnectionKind kind, SceneViewModel& scene);

} // namespace kestrin
