#pragma once

// The fixture of the connection editors' tests: the running application's
// models, one connection of kind C that the document adds and that has
// settled, and its editor made through the registry as the settings screen
// makes it. edits counts the connection's changes after it settled, so a
// test sees whether showing the editor wrote anything.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/SupportRoot.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "models/settings/PortableSettings.h"
#include "support/Fixtures.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

namespace kestrin::test {

// The running application's models over an empty support folder: the
// coordinator, its settings document and a window's scene view model.
class RunningDocumentTest : public DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
    }
    void TearDown() override {
        coordinator.reset();
        test::emptySupportRoot();
        DesktopHomeTest::TearDown();
    }

    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
};

template <class C, class Editor>
class ConnectionEditorTest : public RunningDocumentTest {
protected:
    void SetUp() override {
        RunningDocumentTest::SetUp();
        connection = std::dynamic_pointer_cast<C>(document->addConnection(C().kind()));
        ASSERT_TRUE(connection);
        prepare(*connection);
        settle();
        edits = std::make_unique<QSignalSpy>(connection.get(), &ConnectionBase::settingsChanged);
    }
    void TearDown() override {
        editor.reset();
        RunningDocumentTest::TearDown();
    }
    // What a test's connection needs before the editor and the spy see it.
    virtual void prepare(C&) {}
    void open() {
        const auto* maker = ConnectionEditors::maker(connection->kind());
        ASSERT_NE(maker, nullptr);
        SettingsContext context{*coordinator, *scene, *document};
        editor.reset(dynamic_cast<Editor*>((*maker)(context, *connection, nullptr)));
        ASSERT_TRUE(editor);
        editor->resize(640, 900);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
    }
    // The computer's MIDI sources as the MIDI service would list them.
    void setEndpoints(std::vector<RtMidiBackend::Endpoint> list) {
        const auto endpoints = coordinator->networkModel()->template service<MIDIOutputEndpoints>();
        ASSERT_TRUE(endpoints);
        endpoints->setEndpoints(std::move(list));
        QCoreApplication::processEvents();
    }
    static void settle() {
        using namespace std::chrono_literals;
        spinFor(ConnectionBase::interactionInterval + PortableSettings::persistInterval + 300ms);
    }
    // The operator's choice of the entry with that text.
    static void pick(QComboBox* picker, const QString& text) {
        const int index = picker->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        QCoreApplication::processEvents();
    }
    static void retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::shared_ptr<C> connection;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<QSignalSpy> edits;
};

} // namespace kestrin::test
