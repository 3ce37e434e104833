#pragma once

#include "app/ui/MainInspectorPage.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace kestrin {

class AppCoordinator;
class FilePicker;
class RecordingModel;
class Support;

// The support window: what the analysis of the logs found (launch uptimes,
// low-disk reports) and the export of the support bundle into a folder the
// operator picks. The export is refused while a recording runs, and a
// recording that starts closes the window. Main thread.
class SupportHome : public QWidget {
    Q_OBJECT
public:
    SupportHome(AppCoordinator& coordinator, FilePicker& picker, QWidget* parent = nullptr);

    Support& support() const { return *support_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* stateLabel() const { return state_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QTreeWidget* bootTimes() const { return bootTimes_; }
    QTreeWidget* diskSpaces() const { return diskSpaces_; }
    // Where the analysis reads; the application's logs folder unless set
    // before the window is first shown.
    void setLogsFolder(std::filesystem::path folder) { logsFolder_ = std::move(folder); }
    // A compact window shows the storage reports in one combined column.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    // Told of the bundle written, or of the reason none was.
    std::function<void(const std::filesystem::path& bundle, const QString& error)> exported;

protected:
    void showEvent(QShowEvent* event) override;
    // Return presses Export, the window's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void fill(QTreeWidget& table, bool bootTimes);
    void startExport();
    bool recordingActive() const;

    AppCoordinator& coordinator_;
    FilePicker& picker_;
    Support* support_ = nullptr;
    QLabel* state_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* bootCount_ = nullptr;
    QTreeWidget* bootTimes_ = nullptr;
    QLabel* diskCount_ = nullptr;
    QTreeWidget* diskSpaces_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* export_ = nullptr;
    std::filesystem::path logsFolder_;
    bool started_ = false;
    bool wasRecording_ = false;
    std::optional<HorizontalSizeClass> sizeClass_;
};

} // namespace kestrin
