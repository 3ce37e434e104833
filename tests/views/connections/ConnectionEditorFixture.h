// A kind's connection editor as the settings window makes it, through the
// registry, for a connection the running application's document adds.
#pragma once

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/SupportRoot.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "support/Fixtures.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

namespace kestrin::test {

// Chosen as a click on the item does.
inline void pick(QComboBox* picker, const QString& text) {
    const int index = picker->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    Q_EMIT picker->activated(index);
    picker->setCurrentIndex(index);
    QCoreApplication::processEvents();
}

// Typed over the whole text and committed with Return.
inline void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

template <class C, class Editor, ConnectionKind Kind>
class ConnectionEditorFixture : public DesktopHomeTest {
protected:
    static void emptySupportRoot() {
        const auto root = supportRootDirectory();
        std::filesystem::create_directories(root);
        for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry.path());
    }
    void SetUp() override {
        DesktopHomeTest::SetUp();
        emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        connection = std::dynamic_pointer_cast<C>(document->addConnection(Kind));
        ASSERT_TRUE(connection);
        prepare(*connection);
        settle();
        edits = std::make_unique<QSignalSpy>(connection.get(), &ConnectionBase::settingsChanged);
    }
    void TearDown() override {
        editor.reset();
        coordinator.reset();
        emptySupportRoot();
        DesktopHomeTest::TearDown();
    }
    // What a test's connection needs before the editor and the spy see it.
    virtual void prepare(C&) {}
    void open() {
        const auto* maker = ConnectionEditors::maker(Kind);
        ASSERT_NE(maker, nullptr);
        SettingsContext context{*coordinator, *scene, *document};
        editor.reset(dynamic_cast<Editor*>((*maker)(context, *connection, nullptr)));
        ASSERT_TRUE(editor);
        editor->resize(640, 900);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
    }
    // Past the edit's quiet time and the document's save.
    static void settle() {
        using namespace std::chrono_literals;
        spinFor(ConnectionBase::interactionInterval + PortableSettings::persistInterval + 300ms);
    }

    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
    std::shared_ptr<C> connection;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<QSignalSpy> edits;
};

} // namespace kestrin::test
