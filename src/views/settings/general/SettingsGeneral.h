#pragma once

#include "app/ui/SettingsItems.h"
#include "models/recording/Recording.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace kestrin {

class CaptionedRow;
class DeviceInfoModel;
class MultiTextField;
class NetworkModel;
class PortableSettings;
class SACNOutputConnectionEditor;
class SceneViewModel;
class StepperRow;

// The general page's list: show, sACN status, device, automatic updates,
// its single selection bound both ways to the scene view model.
class SettingsGeneral : public QListWidget {
    Q_OBJECT
public:
    explicit SettingsGeneral(SceneViewModel& scene, QWidget* parent = nullptr);

private:
    void showSelection();
    SceneViewModel& scene_;
    bool updating_ = false;
};

// The show name, number and number of digits of the show document's
// recording settings. Each field writes only the member the operator edited,
// and shows edits made elsewhere (a remote show name, an opened show).
class SettingsGeneralShow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGeneralShow(PortableSettings& document, QWidget* parent = nullptr);

    QLineEdit* nameField() const;
    CaptionedRow* nameRow() const { return nameRow_; }
    StepperRow* numberRow() const { return number_; }
    StepperRow* lengthRow() const { return length_; }

    // Each character between single quotes.
    static QStringList quotedForbiddenCharacters(const QString& characters);

private:
    void refresh();
    // Writes one member of the recording settings when it changes.
    void write(const std::function<bool(Recording&)>& change);

    PortableSettings& document_;
    CaptionedRow* nameRow_;
    MultiTextField* name_;
    StepperRow* number_;
    StepperRow* length_;
    // The padding the number field was last given.
    int numberDigits_ = 0;
};

// The name of this computer in the show document, with the name others see.
class SettingsGeneralDevice : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGeneralDevice(PortableSettings& document, QWidget* parent = nullptr);

    QLineEdit* nameField() const;
    CaptionedRow* nameRow() const { return row_; }

private:
    // A document taken over brings its own device information.
    void bind();
    void refresh();

    PortableSettings& document_;
    QPointer<DeviceInfoModel> info_;
    CaptionedRow* row_;
    MultiTextField* name_;
};

// The sACN status output of the show document, in a section of its own.
class SettingsGeneralSACNStatus : public QWidget {
    Q_OBJECT
public:
    SettingsGeneralSACNStatus(PortableSettings& document, NetworkModel* networkModel, QWidget* parent = nullptr);

    SACNOutputConnectionEditor* editor() const { return editor_; }

private:
    SACNOutputConnectionEditor* editor_;
};

// The editor of the selected general item, or a hint when none is selected.
// Without a network model the sACN output has no interface row.
class SettingsGeneralDetail : public QWidget {
    Q_OBJECT
public:
    SettingsGeneralDetail(SceneViewModel& scene, PortableSettings& document, NetworkModel* networkModel = nullptr,
                          QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* currentEditor() const;
    SettingsGeneralShow* showEditor() const { return show_; }
    SettingsGeneralDevice* deviceEditor() const { return device_; }
    SettingsGeneralSACNStatus* sACNStatusEditor() const { return sACNStatus_; }
    // The automatic-updates item's editor; it takes the place of the empty
    // form the item shows without one.
    QWidget* automaticUpdatesEditor() const { return updates_; }
    void setAutomaticUpdatesEditor(QWidget* editor);

private:
    void showItem();

    SceneViewModel& scene_;
    QLabel* title_;
    QStackedWidget* stack_;
    QLabel* none_;
    SettingsGeneralShow* show_;
    SettingsGeneralDevice* device_;
    SettingsGeneralSACNStatus* sACNStatus_;
    QWidget* updates_;
};

} // namespace kestrin
