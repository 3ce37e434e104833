#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <filesystem>
#include <vector>

namespace kestrin {

// What the support window shows of the application's own log files: the
// uptime logged at each launch and the low-disk-space reports, newest first.
// The files are read on a thread of their own; the properties change on the
// main thread only.
class Support : public QObject {
    Q_OBJECT
public:
    struct APIUsage {
        QUuid id;
        QDateTime date;
        QString entry;
    };

    explicit Support(QObject* parent = nullptr);

    bool analysisInProgress() const { return analysisInProgress_; }
    double progress() const { return progress_; }
    const std::vector<APIUsage>& systemBootTimes() const { return systemBootTimes_; }
    const std::vector<APIUsage>& diskSpaces() const { return diskSpaces_; }

    // Reads the logs in "Support/Logs" under the support root; returns at once.
    void analyzeLogs();
    // The same for any folder (tests).
    void analyzeLogs(const std::filesystem::path& logsFolder);

    // The findings of one folder, read on the calling thread; progress hears
    // the share done now and then. Nothing when the folder cannot be listed.
    struct Findings {
        bool listed = false;
        std::vector<APIUsage> systemBootTimes;
        std::vector<APIUsage> diskSpaces;
    };
    static Findings analyze(const std::filesystem::path& logsFolder,
                            const std::function<void(double)>& progress = {});

Q_SIGNALS:
    void analysisInProgressChanged();
    void progressChanged();
    void systemBootTimesChanged();
    void diskSpacesChanged();

private:
    void setAnalysisInProgress(bool value);
    void setProgress(double value);

    bool analysisInProgress_ = false;
    double progress_ = 0;
    std::vector<APIUsage> systemBootTimes_;
    std::vector<APIUsage> diskSpaces_;
};

} // namespace kestrin
