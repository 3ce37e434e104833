#pragma once

#include "models/capture/CaptureFormat.h"
#include "models/layout/composition/Resolution.h"
#include "views/forms/FormRow.h"
#include "views/recording/ChangesInProgressInfo.h"

#include <QPointer>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kestrin {

class DeviceSettings;
class PortableSettings;
class RecordingFrameAnalyzer;
class RecordingVideoCaptureDeviceEditor;
class RecordingViewModel;
class StepperRow;

// One entry of a format picker: a text, a value, or a section heading.
template <class Value>
struct FormatPickerEntry {
    QString text;
    std::optional<Value> value; // none: a section heading
    friend bool operator==(const FormatPickerEntry&, const FormatPickerEntry&) = default;
};

// The resolution picker's entries: the current value when the source does not
// offer it (0 x 0 as unknown), the standard 720p, 1080p and 2160p the source
// offers, then a section of every other size in the source's order.
std::vector<FormatPickerEntry<Resolution>> resolutionPickerEntries(const std::vector<VideoDimensions>& offered,
                                                                   const Resolution& selected);
// The frame-rate picker's entries over the ranges at the selected size
// (ascending): the current range when not offered, the fixed common rates,
// then a section of the rest.
std::vector<FormatPickerEntry<FrameRateRange>> frameRatePickerEntries(const std::vector<FrameRateRange>& offered,
                                                                      const FrameRateRange& selected);

// The resolution row: a picker over what the active source offers, or the
// stored resolution as text when nothing can be picked. Outside edit mode a
// picked size is applied at once, at the device's own rate.
class SettingsRecordingResolution : public FormRow {
    Q_OBJECT
public:
    SettingsRecordingResolution(RecordingViewModel& view, PortableSettings& document, QWidget* parent = nullptr);
    void setEditing(bool editing);
    void refresh() override;
    QComboBox* picker() const { return picker_; }
    QLabel* valueLabel() const { return value_; }
    const std::vector<FormatPickerEntry<Resolution>>& entries() const { return entries_; }

private:
    void selectionChanged();
    RecordingViewModel& view_;
    PortableSettings& document_;
    bool editing_ = false;
    QStackedWidget* stack_;
    QComboBox* picker_;
    QLabel* value_;
    std::vector<FormatPickerEntry<Resolution>> entries_;
};

// The frame-rate row: the rate as text while viewing; in edit mode the range
// picker and, for a variable range, numerator, denominator and their rate.
class SettingsRecordingFrameRate : public FormRow {
    Q_OBJECT
public:
    SettingsRecordingFrameRate(RecordingViewModel& view, PortableSettings& document, RecordingFrameAnalyzer* analyzer,
                               QWidget* parent = nullptr);
    void setEditing(bool editing);
    void refresh() override;
    QLabel* valueLabel() const { return value_; }
    QComboBox* rangePicker() const { return range_; }
    StepperRow* numeratorRow() const { return numerator_; }
    StepperRow* denominatorRow() const { return denominator_; }
    QLabel* rateText() const { return rate_; }
    QLabel* intervalText() const { return interval_; }
    const std::vector<FormatPickerEntry<FrameRateRange>>& entries() const { return entries_; }

private:
    RecordingViewModel& view_;
    PortableSettings& document_;
    QPointer<RecordingFrameAnalyzer> analyzer_;
    bool editing_ = false;
    QLabel* value_;
    QWidget* editor_;
    QComboBox* range_;
    // The labels and values of the rows shown for a variable range.
    std::vector<QWidget*> variableCells_;
    StepperRow* numerator_;
    StepperRow* denominator_;
    QLabel* rate_;
    QLabel* interval_;
    std::vector<FormatPickerEntry<FrameRateRange>> entries_;
};

// The video section of the capture page: the source, its resolution and
// frame rate (edited on the view model's working selection and applied
// together), and the flips. While the source reconfigures nothing can be
// changed; a change the source refuses is reported as a capture event.
class SettingsRecordingVideoCapture : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingVideoCapture(RecordingViewModel& view, DeviceSettings& device, PortableSettings& document,
                                  RecordingFrameAnalyzer* analyzer, QWidget* parent = nullptr);

    bool isEditing() const { return editing_; }
    RecordingVideoCaptureDeviceEditor* deviceEditor() const { return device_; }
    SettingsRecordingResolution* resolutionRow() const { return resolution_; }
    SettingsRecordingFrameRate* frameRateRow() const { return frameRate_; }
    QCheckBox* flipHorizontal() const { return flipH_; }
    QCheckBox* flipVertical() const { return flipV_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* resetButton() const { return reset_; }
    QLabel* progressInfo() const { return progress_; }

    void edit();
    void cancel();
    void reset();

private:
    void refresh();
    void setEditing(bool editing);

    RecordingViewModel& view_;
    DeviceSettings& deviceSettings_;
    PortableSettings& document_;
    bool editing_ = false;
    RecordingVideoCaptureDeviceEditor* device_;
    SettingsRecordingResolution* resolution_;
    SettingsRecordingFrameRate* frameRate_;
    FormRow* flipRow_;
    QCheckBox* flipH_;
    QCheckBox* flipV_;
    ChangesInProgressInfo* progress_;
    QPushButton* cancel_;
    QPushButton* reset_;
    QPushButton* edit_;
};

} // namespace kestrin
