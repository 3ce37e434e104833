#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kestrin::test {

// Runs the main event loop until the condition holds or the timeout passes.
bool spinUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Runs the main event loop for a while.
void spinFor(std::chrono::milliseconds duration);

// The whole file as bytes; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);

// A fresh, empty folder for one test; removed afterwards.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override;
    std::filesystem::path folder() const;

private:
    std::optional<QTemporaryDir> dir_;
};

// A temporary folder that is also HOME (with a Desktop, where recordings
// land) and holds XDG_CONFIG_HOME, so nothing reaches the real ones.
class DesktopHomeTest : public TempFolder {
protected:
    void SetUp() override;
    void TearDown() override;

    QString home_;

private:
    QByteArray oldHome_;
};

// Makes the process-wide support root, or empties it.
void emptySupportRoot();

// Empties the process-wide support root before and after each test.
class SupportRootTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static std::filesystem::path root();
};

// Remembers where a callback ran: on the main thread, and on which queue.
class QueueProbe {
public:
    void record();
    bool ran() const;
    bool ranOnMain() const;
    std::string queueLabel() const; // empty when it ran on no queue

private:
    mutable std::mutex mutex_;
    bool ran_ = false;
    bool main_ = false;
    std::string label_;
};

} // namespace kestrin::test
