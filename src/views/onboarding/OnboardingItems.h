#pragma once

#include "platform/MediaAccess.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kestrin {

class DeviceSettings;
class OnboardingButton;
class OnboardingIcon;
class PermissionsModel;
class SceneViewModel;

// The camera or the microphone row of the permissions page: the box can be
// clicked only while access has been neither granted nor refused; a click
// looks at the device again and the row follows the answer, saying which
// device it is about and why it cannot be used. Main thread.
class OnboardingCaptureItem : public QWidget {
    Q_OBJECT
public:
    OnboardingCaptureItem(MediaAccess::Media media, PermissionsModel& permissions, QWidget* parent = nullptr);

    OnboardingButton* button() const { return button_; }
    OnboardingIcon* icon() const { return icon_; }
    QLabel* explanation() const { return explanation_; }
    // Which device and why not, under the explanation.
    QLabel* device() const { return device_; }
    bool hasPermission() const { return hasPermission_; }
    bool requestInProgress() const { return requestInProgress_; }

private:
    void followResult();
    void refresh();
    void request();

    MediaAccess::Media media_;
    QPointer<PermissionsModel> permissions_;
    OnboardingIcon* icon_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* device_ = nullptr;
    OnboardingButton* button_ = nullptr;
    bool hasPermission_ = false;
    bool requestInProgress_ = false;
};

// The row that says the show-control protocols use the local network; it has
// nothing to ask.
class OnboardingNetworkView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingNetworkView(QWidget* parent = nullptr);
    OnboardingIcon* icon() const { return icon_; }

private:
    OnboardingIcon* icon_ = nullptr;
};

// The licence agreement row: its box accepts the agreement, which ends the
// pending first-launch and new-version steps of this computer; its link
// opens the agreement's text as the window's sheet.
class OnboardingEulaView : public QWidget {
    Q_OBJECT
public:
    OnboardingEulaView(SceneViewModel& scene, DeviceSettings& settings, QWidget* parent = nullptr);

    OnboardingButton* button() const { return button_; }
    OnboardingIcon* icon() const { return icon_; }
    QLabel* link() const { return link_; }
    bool hasPermission() const { return hasPermission_; }

    static bool accepted(const DeviceSettings& settings);

private:
    void refresh();
    void accept();

    SceneViewModel& scene_;
    QPointer<DeviceSettings> settings_;
    OnboardingIcon* icon_ = nullptr;
    QLabel* link_ = nullptr;
    OnboardingButton* button_ = nullptr;
    bool hasPermission_ = false;
    bool requestInProgress_ = false;
};

// The optional mailing-list row: an e-mail field whose check shows whether
// the text is an address. It sends nothing itself; the text belongs to the
// permissions page.
class OnboardingMailingListView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingMailingListView(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    OnboardingButton* indicator() const { return indicator_; }
    OnboardingIcon* icon() const { return icon_; }
    QString email() const;
    bool valid() const;

private:
    void refresh();

    OnboardingIcon* icon_ = nullptr;
    QLineEdit* field_ = nullptr;
    OnboardingButton* indicator_ = nullptr;
};

// The licence agreement's text, shown as it is written, with a close button.
class OnboardingEulaSheet : public QDialog {
    Q_OBJECT
public:
    explicit OnboardingEulaSheet(QWidget* parent = nullptr);

    QString shownText() const { return shownText_; }
    QWidget* closeButton() const { return close_; }

    // Where the agreement is read from; tests point it elsewhere.
    static QString& agreementPath();

private:
    QString shownText_;
    QWidget* close_ = nullptr;
};

} // namespace kestrin
