// Each thread a queue runs on shows the queue's name in the kernel's list of
// the process's threads, so that a profile tells which queue costs what.
#include "foundation/SerialQueue.h"
#include "foundation/ThreadNames.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace kestrin {
namespace {

std::string nameOfThread(long tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string nameOfThisThread() { return nameOfThread(static_cast<long>(::syscall(SYS_gettid))); }

// Every thread's name, as top and a profiler read them.
std::multiset<std::string> namesOfAllThreads() {
    std::multiset<std::string> names;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            names.insert(nameOfThread(std::stol(entry->d_name)));
        }
        ::closedir(tasks);
    }
    return names;
}

TEST(ThreadName, IsTheLabelsLastPartCutToWhatTheKernelKeeps) {
    const struct {
        const char* label;
        const char* shown;
    } cases[] = {
        {"app.kestrinhq.Kestrin.videoCapture", "videoCapture"},
        {"app.kestrinhq.Kestrin.EosConnectionHandlerKeepAlive", "EosConnectionHa"},
        {"plain", "plain"},
        {"ends.with.a.dot.", "ends.with.a.dot"},
        // Never half a character: "Bühne" cut before its "ü" rather than through it.
        {"app.ABCDEFGHIJKLMNü", "ABCDEFGHIJKLMN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ThreadName(c.label).view(), c.shown);
    }
}

TEST(ThreadName, QueuesOfTheirOwnAndSharedOnesShowTheirLabel) {
    const auto own = SerialQueue::make("app.kestrinhq.Kestrin.testOwnThread", SerialQueue::Kind::ownThread);
    std::string ownName;
    own->sync([&] { ownName = nameOfThisThread(); });
    EXPECT_EQ(ownName, "testOwnThread");
    EXPECT_EQ(namesOfAllThreads().count("testOwnThread"), 1u);

    // A thread of the shared pool shows the queue whose work it runs.
    const auto first = SerialQueue::make("app.kestrinhq.Kestrin.testSharedOne");
    const auto second = SerialQueue::make("app.kestrinhq.Kestrin.testSharedTwo");
    for (int round = 0; round < 3; ++round) {
        std::string a, b;
        first->sync([&] { a = nameOfThisThread(); });
        second->sync([&] { b = nameOfThisThread(); });
        EXPECT_EQ(a, "testSharedOne");
        EXPECT_EQ(b, "testSharedTwo");
    }
    // A queue on another's thread keeps that thread's name.
    const auto guest = SerialQueue::sharingThreads("app.kestrinhq.Kestrin.testGuest", *own);
    std::string guestName;
    guest->sync([&] { guestName = nameOfThisThread(); });
    EXPECT_EQ(guestName, "testOwnThread");
}

TEST(ThreadName, AThreadOfItsOwnIsNamed) {
    std::string name;
    std::thread([&] {
        nameCurrentThread("app.kestrinhq.Kestrin.testWorker");
        name = nameOfThisThread();
    }).join();
    EXPECT_EQ(name, "testWorker");
}

} // namespace
} // namespace kestrin
