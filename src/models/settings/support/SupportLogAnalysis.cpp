#include "models/settings/support/SupportLogAnalysis.h"

#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>

namespace kestrin {

namespace fs = std::filesystem;

Support::Support(QObject* parent) : QObject(parent) {}

void Support::setAnalysisInProgress(bool value) {
    if (value == analysisInProgress_) return;
    analysisInProgress_ = value;
    Q_EMIT analysisInProgressChanged();
}

void Support::setProgress(double value) {
    if (value == progress_) return;
    progress_ = value;
    Q_EMIT progressChanged();
}

namespace {

// The timestamp, the level, anything, the keyword, the rest of the line. The
// low-disk report is logged as an error, so that level counts too.
const QRegularExpression& pattern(bool uptime) {
    static const QRegularExpression uptimePattern(
        QStringLiteral(R"((\d+-\d+-\d+ \d+:\d+:\d+\.\d+) \[Info\] .+System Uptime: (.+))"));
    static const QRegularExpression diskPattern(
        QStringLiteral(R"((\d+-\d+-\d+ \d+:\d+:\d+\.\d+) \[(?:Info|Error)\] .+low disk space (.+))"));
    return uptime ? uptimePattern : diskPattern;
}

std::optional<QDateTime> parseDate(const QString& text) {
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!date.isValid()) return std::nullopt;
    date.setTimeZone(QTimeZone::systemTimeZone());
    return date;
}

} // namespace

Support::Findings Support::analyze(const fs::path& logsFolder, const std::function<void(double)>& progress) {
    Findings findings;
    const QDir folder(QString::fromStdString(logsFolder.string()));
    if (!folder.exists() || !folder.isReadable()) return findings;
    findings.listed = true;
    std::vector<QString> texts;
    for (const QString& name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.contains(QLatin1String("KestrinLog")) || !name.endsWith(QLatin1String(".log"))) continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QStringDecoder decode(QStringDecoder::Utf8);
        QString text = decode(file.readAll());
        if (decode.hasError()) continue;
        texts.push_back(std::move(text));
    }
    const std::size_t n = texts.size();
    // About a hundred progress steps, whatever the size of the logs.
    double reported = -1;
    const auto report = [&](double share) {
        if (progress && share - reported >= 0.01) {
            reported = share;
            progress(share);
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        report(double(i) / double(n));
        const QStringList lines = texts[i].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const double m = double(lines.size());
        for (qsizetype j = 0; j < lines.size(); ++j) {
            report(double(i) / double(n) + double(j) / m / double(n));
            const QString& line = lines[j];
            const auto uptime = pattern(true).match(line);
            if (uptime.hasMatch()) {
                const auto date = parseDate(uptime.captured(1));
                if (!date) continue;
                findings.systemBootTimes.push_back(
                    {QUuid::createUuid(), *date, QStringLiteral("Uptime ") + uptime.captured(2)});
            }
            const auto disk = pattern(false).match(line);
            if (!disk.hasMatch()) continue;
            if (const auto date = parseDate(disk.captured(1))) {
                findings.diskSpaces.push_back(
                    {QUuid::createUuid(), *date, QStringLiteral("Free Disk Space ") + disk.captured(2)});
            }
        }
    }
    const auto newestFirst = [](const APIUsage& a, const APIUsage& b) { return a.date > b.date; };
    std::stable_sort(findings.systemBootTimes.begin(), findings.systemBootTimes.end(), newestFirst);
    std::stable_sort(findings.diskSpaces.begin(), findings.diskSpaces.end(), newestFirst);
    return findings;
}

void Support::analyzeLogs() { analyzeLogs(supportRootDirectory() / "Support" / "Logs"); }

void Support::analyzeLogs(const fs::path& logsFolder) {
    setAnalysisInProgress(true);
    setProgress(0);
    // The reading runs to its end even when the window goes; only the
    // results wait for this object, through the guard of postToMain.
    const QPointer<Support> guard(this);
    // A pool thread, which the application waits for when it ends.
    QThreadPool::globalInstance()->start([guard, self = this, logsFolder] {
        auto findings = analyze(logsFolder, [guard, self](double share) {
            postToMain(guard, [self, share] { self->setProgress(share); });
        });
        postToMain(guard, [this_ = self, findings = std::move(findings)]() mutable {
            Support* self = this_;
            if (findings.listed) {
                self->systemBootTimes_ = std::move(findings.systemBootTimes);
                Q_EMIT self->systemBootTimesChanged();
                self->diskSpaces_ = std::move(findings.diskSpaces);
                Q_EMIT self->diskSpacesChanged();
            }
            self->setAnalysisInProgress(false);
            self->setProgress(findings.listed ? 1.0 : 0.0);
        });
    });
}

} // namespace kestrin
