// Opening a large QLab workspace: from asking the fake QLab server of the
// tests for its workspaces to the whole cue tree being in the model with
// every list's values, over a real loopback TCP link. Reports the main
// thread's CPU time (the session, the workspace list and the cue lists
// published to the user interface) beside the wall time; the replies are
// decoded and merged on the workspace queue. Goal: under 1 s of main-thread
// time for 5,000 cues.
//
// Run inside a private network namespace (it listens on a TCP port):
//   unshare -n sh -c 'ip link set lo up; build/bench/bench_QLabWorkspaceOpenBench [cues] [runs]'
#include "BenchSupport.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "foundation/MainQueue.h"
#include "support/peers/FakeQLabServer.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <vector>

using namespace kestrin;

namespace {

double mainThreadCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Ten lists; every tenth cue is a group holding four more.
test::FakeQLabWorkspace workspaceOf(int cues) {
    test::FakeQLabWorkspace w;
    w.lists.resize(10);
    int made = 0;
    for (int l = 0; l < 10; ++l) w.lists[static_cast<std::size_t>(l)].name = "List " + std::to_string(l);
    while (made < cues) {
        auto& list = w.lists[static_cast<std::size_t>(made % 10)];
        test::FakeQLabCue cue;
        cue.name = "Cue " + std::to_string(made);
        ++made;
        if (made % 10 == 0) {
            cue.type = "Group";
            for (int c = 0; c < 4 && made < cues; ++c, ++made) cue.children.push_back(test::FakeQLabCue{});
        }
        list.cues.push_back(cue);
    }
    return w;
}

// Runs the event loop (sleeping while idle) until the condition holds.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        // Sleeps until something is posted (or a tick), so idle waiting costs no CPU.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

std::size_t cuesInModel(QLabWorkspace& workspace) {
    std::size_t count = 0;
    QLabWorkspace::queue()->sync([&] {
        for (const auto& [id, list] : workspace.privateCueLists()) count += list->childCueIds().size();
    });
    return count;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("KESTRIN_SUPPORT_DIRECTORY", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    attachMainQueue();
    const int cues = bench::argument(argc, argv, 1, 5000);
    const int runs = bench::argument(argc, argv, 2, 5);

    test::FakeQLabServer peer;
    const auto fake = workspaceOf(cues);
    peer.setWorkspaces({fake});
    std::vector<double> mainMs, wallMs;
    for (int run = 0; run < runs; ++run) {
        const double cpu0 = mainThreadCPUSeconds();
        QElapsedTimer wall;
        wall.start();
        auto server = QLabServer::subscribed(QUuid::createUuid(), QStringLiteral("127.0.0.1"), peer.port(), {});
        server->requestWorkspaces();
        if (!waitFor([&] { return !server->workspaces().empty(); }, 10000)) {
            fmt::print(stderr, "no workspace list\n");
            return 1;
        }
        auto workspace = server->workspaces().front();
        workspace->connect(QString());
        // The lists reach the main thread once the whole tree is merged; the
        // model is looked at only then, so that waiting costs the main thread nothing.
        const bool loaded = waitFor([&] { return workspace->isConnected() && workspace->cueLists().size() == 10; }, 30000) &&
                            cuesInModel(*workspace) == static_cast<std::size_t>(cues);
        const double cpu = mainThreadCPUSeconds() - cpu0;
        const auto elapsed = wall.nsecsElapsed() / 1e6;
        if (!loaded) {
            fmt::print(stderr, "the workspace did not load ({} cues in the model)\n", cuesInModel(*workspace));
            return 1;
        }
        mainMs.push_back(cpu * 1000);
        wallMs.push_back(elapsed);
        workspace->disconnect(false);
        server.reset();
        waitFor([&] { return peer.openConnections() == 0; }, 5000);
    }
    std::sort(mainMs.begin(), mainMs.end());
    std::sort(wallMs.begin(), wallMs.end());
    fmt::print("QLab workspace of {} cues in 10 lists, {} runs over loopback TCP\n", cues, runs);
    fmt::print("main-thread CPU: median {:.1f} ms, worst {:.1f} ms (goal: under 1000 ms)\n", mainMs[mainMs.size() / 2],
               mainMs.back());
    fmt::print("wall time to a loaded model: median {:.1f} ms, worst {:.1f} ms\n", wallMs[wallMs.size() / 2],
               wallMs.back());
    return mainMs.back() < 1000.0 ? 0 : 2;
}
