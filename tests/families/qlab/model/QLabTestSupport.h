/*
 * Holds a running network model in a gtest fixture, so a test can put connections in a document,
 * start the model and check what reaches its widgets and event store. The document hands
 * connection changes straight to the model, and the widgets record each push for later checks.
 * SetUp wires the parts together but starts nothing: a test calls startModel itself, which
 * provides the service before the model starts. TearDown stops the model before the event store is
 * uninstalled.
 */
#pragma once

// The QLab family's test bench: a network model running with a document of
// QLab connections, the QLab service (fast waits, Bonjour only when asked
// for) and fake QLab widgets fed through the connection's widget data feed.

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabConnectionHandler.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWidgetFeeds.h"
#include "foundation/EventStore.h"
#include "models/network/ConnectionDocument.h"
#include "models/network/NetworkModel.h"
#include "models/network/services/SACNOutputConnection.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/RecordedUpdates.h"
#include "support/peers/FakeQLabServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrin::test {

// A minimal document: connection changes go to the model, while saving and widget reconfiguration
// do nothing. The remaining answers are fixed, and the actions list stays empty.
class QLabDocument : public ConnectionDocument {
public:
    NetworkModel* model = nullptr;
    // connections() returns this vector by reference, so entries pushed later are visible to
    // whoever holds that reference, but a push may invalidate references to its elements.
    std::vector<EquatableConnection> list;
    const std::vector<EquatableConnection>& connections() const override { return list; }
    const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const override { return actions_; }
    SACNOutputConnection& sACNOutputConnection() override { return output_; }
    std::optional<std::int64_t> effectiveOSCActionsId() const override { return std::nullopt; }
    QString deviceName() const override { return {}; }
    bool loadingShow() const override { return false; }
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) override {
        // Until SetUp sets the pointer, changes are dropped silently.
        if (model) model->applyConnectionSettings(connection);
    }
    void reconfigureWidgets(const QUuid&) override {}
    void applyToNetworkModel(const std::shared_ptr<ConnectionBase>& connection,
                             void (NetworkModel::*operation)(const std::shared_ptr<ConnectionBase>&)) override {
        if (model) (model->*operation)(connection);
    }
    void scheduleSave(bool, bool) override {}

private:
    std::vector<std::shared_ptr<ActionsConnection>> actions_;
    SACNOutputConnection output_;
};

class ActiveWidget : public QLabActiveCuesFeed {
public:
    void update(const std::vector<QLabActiveCue>& cues) override { pushes.add(cues); }
    RecordedUpdates<std::vector<QLabActiveCue>> pushes;
};

// Keeps the two feed calls apart: update() records into pushes, setLatest() into elapsed. The text
// argument of both is ignored.
class LatestWidget : public QLabLatestElapsedFeed {
public:
    LatestWidget(QLabCueType type, QUuid list) : selection_{type, list} {}
    QLabLatestSelection qLabData() const override { return selection_; }
    void update(const QLabLatestCues& cues, const QString&) override {
        const auto found = cues.find(selection_.cueType);
        // A cue type missing from the map is still recorded, as nullopt, so a test can tell an
        // update without a cue from no update at all.
        pushes.add(found == cues.end() ? std::nullopt : found->second);
    }
    void setLatest(const std::optional<QLabActiveCue>& cue, const QString&,
                   const std::optional<QLabLatestTransition>& transition) override {
        elapsed.add({cue, transition});
    }
    RecordedUpdates<std::optional<QLabActiveCue>> pushes;
    RecordedUpdates<std::pair<std::optional<QLabActiveCue>, std::optional<QLabLatestTransition>>> elapsed;

private:
    QLabLatestSelection selection_;
};

class PlayheadWidget : public QLabPlayheadFeed {
public:
    explicit PlayheadWidget(QUuid list) : selection_{false, list} {}
    QLabPlayheadSelection qLabData() const override { return selection_; }
    void update(const std::optional<QLabActiveCue>& playhead, const std::optional<QLabActiveCue>& previous,
                const QString&) override {
        pushes.add({playhead, previous});
    }
    RecordedUpdates<std::pair<std::optional<QLabActiveCue>, std::optional<QLabActiveCue>>> pushes;

private:
    QLabPlayheadSelection selection_;
};

// A workspace of two lists ("Main" with three audio cues and a group holding
// one more, "Band" with one video cue).
inline FakeQLabWorkspace typicalWorkspace() {
    FakeQLabWorkspace w;
    w.name = "Evening Show";
    FakeQLabCueList main;
    main.name = "Main";
    // Gives "Sound 1" to "Sound 3", numbered "1" to "3". The type is left at the fake's default,
    // and the group, inner and video cues get no number here.
    for (int i = 1; i <= 3; ++i) {
        FakeQLabCue cue;
        cue.name = "Sound " + std::to_string(i);
        cue.number = std::to_string(i);
        main.cues.push_back(cue);
    }
    FakeQLabCue group;
    group.type = "Group";
    group.name = "Group";
    FakeQLabCue inner;
    inner.name = "Inner";
    // push_back copies, so a child must be in its group before the group goes into the list, and
    // both lists must be complete before they are assigned to the workspace.
    group.children.push_back(inner);
    main.cues.push_back(group);
    FakeQLabCueList band;
    band.name = "band";
    FakeQLabCue video;
    video.type = "Video";
    video.name = "Clip";
    band.cues.push_back(video);
    w.lists = {main, band};
    return w;
}

class QLabBench : public ::testing::Test {
protected:
    static QLabTiming fastTiming() {
        // Starts from the defaults and overrides four values. Their ratios matter too: three
        // heartbeatCheck periods fit in one thumpInterval, and eight serviceBeat periods in
        // staleWorkspaces.
        QLabTiming t;
        t.thumpInterval = std::chrono::milliseconds(300);
        t.heartbeatCheck = std::chrono::milliseconds(100);
        t.serviceBeat = std::chrono::milliseconds(250);
        t.staleWorkspaces = std::chrono::milliseconds(2000);
        return t;
    }

    void SetUp() override {
        // Installed first, so that events recorded during the rest of the setup already land in
        // this test's store.
        EventStore::install(&events);
        document.model = &model;
        model.setTiming({std::chrono::milliseconds(0), std::chrono::milliseconds(300)});
        model.setDocument(&document);
        model.provide<ConnectionWidgetFeeds>(feeds);
    }
    void TearDown() override {
        model.stop(true);
        service.reset();
        // Gives work still queued after the stop 50 ms to finish while the event store is
        // installed. The store is a member of the fixture, so the global pointer must be cleared
        // before the fixture is destroyed.
        spinFor(std::chrono::milliseconds(50));
        EventStore::install(nullptr);
    }

    // Without Bonjour unless a browser is asked for.
    void startModel(ServiceBrowserFactory browser = noBrowser()) {
        service = QLabService::make(std::move(browser), fastTiming());
        model.provide<QLabService>(service);
        model.start();
    }
    static ServiceBrowserFactory noBrowser() {
        // The factory itself can be called, but yields a null browser.
        return [](const std::string&, ServiceBrowser::Events) { return std::unique_ptr<ServiceBrowser>(); };
    }

    std::shared_ptr<QLabConnection> addManual(const FakeQLabWorkspace& workspace, std::uint16_t port) {
        auto connection = makeQLabConnection();
        connection->info().setName(QStringLiteral("Sound desk"));
        connection->setServerDiscovery(false);
        connection->setHostname(QStringLiteral("127.0.0.1"));
        connection->setPort(port);
        // The workspace id is paired with a manual origin built from the same host and port as the
        // connection, so change these together.
        connection->setWorkspaceId({QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), port), workspace.id});
        connection->setEnabled(true);
        connection->setPortableSettings(&document);
        document.list.push_back({connection});
        return connection;
    }

    // Returns null when no handler carries the connection's id, or when the one that does is of
    // another type.
    std::shared_ptr<QLabConnectionHandler> handlerOf(const QLabConnection& connection) const {
        for (const auto& h : model.handlers(ConnectionKind::qLab))
            if (h->connectionId() == connection.id()) return std::dynamic_pointer_cast<QLabConnectionHandler>(h);
        return nullptr;
    }

    std::vector<std::string> eventKeys() const {
        std::vector<std::string> keys;
        // Inserting at the front reverses the store's order: events a, b, c come back as c, b, a.
        for (const auto& event : events.events()) keys.insert(keys.begin(), event.message.key);
        return keys;
    }
    std::size_t eventCount(const std::string& key) const {
        const auto keys = eventKeys();
        return static_cast<std::size_t>(std::count(keys.begin(), keys.end(), key));
    }
    static bool connected(const QLabConnection& connection) {
        return connection.info().status() == ConnectionStatus::connected();
    }
    // Runs an empty job on each queue in turn and waits for it. Each queue is visited once, so
    // work posted back to an earlier queue after its turn is not waited for.
    void drain() const {
        QLabWorkspace::queue()->sync([] {});
        QLabConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
    }

    // Members are destroyed in reverse order, so the model goes before the document and event
    // store it was wired to.
    EventStore events;
    QLabDocument document;
    NetworkModel model;
    std::shared_ptr<FakeWidgetFeeds> feeds = std::make_shared<FakeWidgetFeeds>();
    std::shared_ptr<QLabService> service;
};

} // namespace kestrin::test
