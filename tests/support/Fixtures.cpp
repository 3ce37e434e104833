/*
 * Helpers shared by tests: loops that keep Qt's events flowing while a test waits, fixtures that
 * set up folders and environment, and a probe that notes where a callback ran. The probe can be
 * filled on one thread and read on another, for instance polled from spinUntil.
 */
#include "support/Fixtures.h"

#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "foundation/SupportRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>

#include <fstream>
#include <sstream>

namespace kestrin::test {

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition comes before the deadline, so it is checked once even with a timeout of 0, and
    // once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from taking a whole core.
        QThread::usleep(200);
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

void TempFolder::SetUp() {
    dir_.emplace();
    ASSERT_TRUE(dir_->isValid());
}

void DesktopHomeTest::SetUp() {
    // Has to come first, because folder() reads dir_, which holds nothing until then.
    TempFolder::SetUp();
    home_ = QString::fromStdString(folder().string());
    QDir(home_).mkpath(QStringLiteral("Desktop"));
    oldHome_ = qgetenv("HOME");
    qputenv("HOME", home_.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_ + QStringLiteral("/config")).toUtf8());
}

void DesktopHomeTest::TearDown() {
    // Runs before dir_ is destroyed, so HOME no longer points into the folder when that is
    // deleted.
    qputenv("HOME", oldHome_);
    qunsetenv("XDG_CONFIG_HOME");
}

std::filesystem::path TempFolder::folder() const { return std::filesystem::path(dir_->path().toStdString()); }

namespace {
void emptyFolder(const std::filesystem::path& folder) {
    // With an error code, a folder that cannot be opened yields no entries and a failed removal is
    // passed over. The folder itself stays.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
}
} // namespace

void emptySupportRoot() {
    std::filesystem::create_directories(supportRootDirectory());
    emptyFolder(supportRootDirectory());
}

void SupportRootTest::SetUp() {
    ASSERT_TRUE(isSupportRootOverridden()) << "tests must run with a private support root";
    emptySupportRoot();
}

void SupportRootTest::TearDown() { emptyFolder(root()); }

std::filesystem::path SupportRootTest::root() { return supportRootDirectory(); }

void QueueProbe::record() {
    // One lock covers all three fields, so once ran() is true the other getters tell of a finished
    // call. A later call overwrites an earlier one.
    std::lock_guard lock(mutex_);
    ran_ = true;
    main_ = isMainThread();
    const std::string* label = SerialQueue::currentLabel();
    label_ = label ? *label : std::string();
}

bool QueueProbe::ran() const {
    std::lock_guard lock(mutex_);
    return ran_;
}

bool QueueProbe::ranOnMain() const {
    std::lock_guard lock(mutex_);
    return main_;
}

std::string QueueProbe::queueLabel() const {
    std::lock_guard lock(mutex_);
    return label_;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kestrin::test
