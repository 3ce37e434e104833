#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kestrin {

class AdaptiveLabeledContent;
class AppCoordinator;
class CaptionedRow;
class DeviceSettings;
class UpdaterSettings;

// The automatic-updates page of the settings window: how updates are
// handled, with a button that checks now and, for download and install, a
// line on what that does on Linux; the channel with its footer; how
// often to check, disabled while updates are off. Every pick goes through the
// update settings' setters (logged, saved and applied at once); a value shown
// is never written back. Follows edits made elsewhere and a replaced settings
// object. Main thread.
class UpdaterEditor : public QWidget {
    Q_OBJECT
public:
    UpdaterEditor(DeviceSettings& settings, AppCoordinator* coordinator, QWidget* parent = nullptr);

    QComboBox* methodPicker() const { return method_; }
    QPushButton* checkButton() const { return check_; }
    QComboBox* channelPicker() const { return channel_; }
    QLabel* channelFooter() const;
    QComboBox* intervalPicker() const { return interval_; }

private:
    UpdaterSettings* updater() const;
    void bind();
    void refresh();

    QPointer<DeviceSettings> settings_;
    QPointer<AppCoordinator> coordinator_;
    QPointer<UpdaterSettings> bound_;
    QComboBox* method_ = nullptr;
    CaptionedRow* methodRow_ = nullptr;
    QPushButton* check_ = nullptr;
    QComboBox* channel_ = nullptr;
    CaptionedRow* channelRow_ = nullptr;
    QComboBox* interval_ = nullptr;
    AdaptiveLabeledContent* intervalRow_ = nullptr;
};

} // namespace kestrin
