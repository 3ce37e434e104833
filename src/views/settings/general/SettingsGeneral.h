#pragma once

#include "app/ui/SettingsItems.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace kestrin {

class DeviceInfoModel;
class PortableSettings;
class SceneViewModel;

namespace settingsgeneral {
class PaddedStepper;
class TitledRow;
} // namespace settingsgeneral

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

    QLineEdit* nameField() const { return name_; }
    settingsgeneral::TitledRow* nameRow() const { return nameRow_; }
    settingsgeneral::PaddedStepper* numberField() const { return number_; }
    settingsgeneral::PaddedStepper* lengthField() const { return length_; }

    // Each character between single quotes.
    static QStringList quotedForbiddenCharacters(const QString& characters);

private:
    void refresh();

    PortableSettings& document_;
    settingsgeneral::TitledRow* nameRow_;
    QLineEdit* name_;
    settingsgeneral::PaddedStepper* number_;
    settingsgeneral::PaddedStepper* length_;
};

// The name of this computer in the show document, with the name others see.
class SettingsGeneralDevice : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGeneralDevice(PortableSettings& document, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    settingsgeneral::TitledRow* nameRow() const { return row_; }

private:
    // A document taken over brings its own device information.
    void bind();
    void refresh();

    PortableSettings& document_;
    QPointer<DeviceInfoModel> info_;
    settingsgeneral::TitledRow* row_;
    QLineEdit* name_;
};

// The editor of the selected general item, or a hint when none is selected.
class SettingsGeneralDetail : public QWidget {
    Q_OBJECT
public:
    SettingsGeneralDetail(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* currentEditor() const;
    SettingsGeneralShow* showEditor() const { return show_; }
    SettingsGeneralDevice* deviceEditor() const { return device_; }

private:
    void showItem();

    SceneViewModel& scene_;
    QLabel* title_;
    QStackedWidget* stack_;
    QLabel* none_;
    SettingsGeneralShow* show_;
    SettingsGeneralDevice* device_;
    QWidget* sACNStatus_;
    QWidget* updates_;
};

} // namespace kestrin
