// The Eos editor over the running application: its edits reach the
// connection, go to the running handler and the saved document once per
// burst, and its cue-photo triggers and file name change the photos the
// connection asks for.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorPages.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/actions/ActionsButtons.h"
#include "families/eos/views/EosConnectionEditor.h"
#include "families/eos/views/EosCuePhotoFileNameEditor.h"
#include "families/eos/views/EosCuePhotoTriggers.h"
#include "views/forms/MultiTextField.h"
#include "families/eos/model/EosTexts.h"
#include "views/forms/Stepper.h"
#include "views/settings/SettingsPages.h"

#include "foundation/SupportRoot.h"
#include "support/AccentPixels.h"
#include "support/EosConsolePeer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::EosConsolePeer;
using test::spinFor;
using test::spinUntil;
using C = CuePhotoFileNameComponent;

constexpr auto linkTimeout = 15s;

class EosConnectionEditorTest : public test::DesktopHomeTest {
protected:
    // Each test starts from a support folder of its own: a show saved by an
    // earlier one would bring its connections (and their limits) along.

    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        auto made = document->addConnection(ConnectionKind::eos);
        eos = std::dynamic_pointer_cast<EosConnection>(made);
        ASSERT_TRUE(eos);
        // Off until a test turns it on: no link attempts on the default address
        // are under way when the editor opens.
        eos->setEnabled(false);
        settle();
        document->setSaveHandler([this] { ++saves; });
        edits = std::make_unique<QSignalSpy>(eos.get(), &ConnectionBase::settingsChanged);
    }
    void TearDown() override {
        editor.reset();
        document->setSaveHandler({});
        coordinator.reset();
        test::emptySupportRoot();
        DesktopHomeTest::TearDown();
    }

    // Made the way the connections screen makes it: through the registry.
    void open() {
        const auto* maker = ConnectionEditors::maker(ConnectionKind::eos);
        ASSERT_NE(maker, nullptr);
        SettingsContext context{*coordinator, *scene, *document};
        auto* made = (*maker)(context, *eos, nullptr);
        editor.reset(dynamic_cast<EosConnectionEditor*>(made));
        ASSERT_TRUE(editor);
        editor->resize(640, 900);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
    }
    // Past the connection's quiet interval and the document's save interval.
    static void settle() { spinFor(ConnectionBase::interactionInterval + PortableSettings::persistInterval + 300ms); }
    static void retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    std::vector<std::int64_t> triggerLists() const {
        std::vector<std::int64_t> lists;
        for (const auto& t : eos->cuePhotoCueListTriggers()) lists.push_back(t->cueList());
        return lists;
    }
    QString nextPhotoName(std::int64_t list, CuePhotoCueListTrigger::Action action) const {
        const auto request = eos->cuePhotoRequest(CuePhotoNameSource{QStringLiteral("Gala"), std::nullopt, {}}, list,
                                                  QStringLiteral("12"), action, QDateTime(QDate(2026, 5, 14), QTime(20, 1, 2)));
        return request ? request->fileName : QString();
    }

    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
    std::shared_ptr<EosConnection> eos;
    std::unique_ptr<EosConnectionEditor> editor;
    std::unique_ptr<QSignalSpy> edits;
    int saves = 0;
};

TEST_F(EosConnectionEditorTest, ANewConnectionShowsItsDefaultsAndWritesNothing) {
    open();
    EXPECT_EQ(editor->methodPicker()->currentText(), label(EosConnection::Method::tcpRfrEmulation));
    EXPECT_EQ(editor->hostRow()->field()->lineEdit()->text(), "10.101.90.1");
    EXPECT_EQ(editor->oscVersionRow()->picker()->currentText(), "1.1 (SLIP)");
    EXPECT_EQ(editor->cueListsField()->lineEdit()->text(), "1");
    EXPECT_FALSE(editor->cuePhotoRow()->toggle()->isChecked());
    ASSERT_EQ(editor->triggers()->items().size(), 1u);
    EXPECT_EQ(editor->triggers()->items()[0]->cueListLabel()->text(), "1");
    // Off: the inline file name and the triggers are shown but greyed.
    EXPECT_FALSE(editor->triggers()->isEnabled());
    EXPECT_FALSE(editor->fileNameEditor()->componentsRow()->isEnabled());
    EXPECT_TRUE(editor->triggers()->isVisibleTo(editor.get()));
    // Eos leads to the OSC actions.
    ASSERT_NE(editor->actionsJumpRow(), nullptr);
    editor->actionsJumpRow()->buttons().at(0)->click();
    EXPECT_EQ(scene->settingsActionsItems(), std::set<SettingsActionsItem>{SettingsActionsItem::osc()});

    settle();
    EXPECT_EQ(edits->count(), 0);
    EXPECT_EQ(saves, 0);
}

TEST_F(EosConnectionEditorTest, EditsReachTheRunningHandlerAndTheDocumentOnce) {
    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    EosConsolePeer peer(address, 3036, EosConsolePeer::Framing::packetLength, EosConsolePeer::Framing::slip);
    ASSERT_TRUE(peer.listen());
    open();

    // A burst of edits: the host typed key by key, the cue lists, enabled.
    EXPECT_FALSE(editor->enabledSection()->enabledRow()->toggle()->isChecked());
    retype(editor->hostRow()->field()->lineEdit(), QString::fromStdString(address));
    retype(editor->cueListsField()->lineEdit(), QStringLiteral("3, 1, 3"));
    QTest::mouseClick(editor->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(eos->enabled());
    EXPECT_EQ(eos->hostname(), QString::fromStdString(address));
    EXPECT_EQ(eos->cueLists(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(triggerLists(), (std::vector<std::int64_t>{1, 3}));
    // The text stays as typed.
    EXPECT_EQ(editor->cueListsField()->lineEdit()->text(), "3, 1, 3");

    ASSERT_TRUE(spinUntil([&] { return saves > 0; }, 5s));
    settle();
    EXPECT_EQ(saves, 1) << "one burst is one delivery";

    // The running handler took the host: the console sees both links, and
    // the editor shows the status the handler reports.
    ASSERT_TRUE(spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }, linkTimeout))
        << plainText(eos->info().status());
    ASSERT_TRUE(spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::controls); }, linkTimeout));
    ASSERT_TRUE(peer.sendShowName(EosConsolePeer::Link::main));
    ASSERT_TRUE(peer.sendShowName(EosConsolePeer::Link::controls));
    ASSERT_TRUE(spinUntil([&] { return eos->info().status() == ConnectionStatus::connected(); }, linkTimeout));
    const auto* status = editor->enabledSection()->info().status;
    EXPECT_TRUE(spinUntil([&] { return status->titleLabel()->text() == localized("CONNECTION_COMMON_STATUS_CONNECTED_LABEL"); }, 2s));
    EXPECT_EQ(status->detailLabel()->text(), "No errors");
    EXPECT_TRUE(spinUntil([&] { return editor->controlStatus()->state().tone == IndicatorState::Tone::green; }, linkTimeout));

    // The trigger rows follow the lists: 1 before 3.
    ASSERT_TRUE(spinUntil([&] { return editor->triggers()->items().size() == 2; }, 2s));
    EXPECT_EQ(editor->triggers()->items()[0]->cueListLabel()->text(), "1");
    EXPECT_EQ(editor->triggers()->items()[1]->cueListLabel()->text(), "3");

    // Another separator names the same lists: nothing changes.
    const int before = edits->count();
    const auto firstTrigger = eos->cuePhotoCueListTriggers().at(0);
    QTest::keyClick(editor->cueListsField()->lineEdit(), Qt::Key_End);
    QTest::keyClicks(editor->cueListsField()->lineEdit(), QStringLiteral(","));
    EXPECT_EQ(eos->cueListsString(), "3, 1, 3,");
    EXPECT_EQ(triggerLists(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(eos->cuePhotoCueListTriggers().at(0), firstTrigger);
    EXPECT_EQ(edits->count(), before);
    editor->close();
    for (const auto& handler : coordinator->networkModel()->handlers(ConnectionKind::eos)) handler->stop();
}

// Clearing the host stores the empty host: the field says nothing, and the
// running handler's status says why the console cannot be reached.
TEST_F(EosConnectionEditorTest, AnEmptiedHostIsStoredAndTheStatusSaysWhy) {
    eos->setEnabled(true);
    open();
    auto* field = editor->hostRow()->field();
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(field->lineEdit()->text().isEmpty());
    EXPECT_EQ(eos->hostname(), QString());
    EXPECT_FALSE(field->errorLabel()->isVisibleTo(editor.get()));
    const auto reason = localized("CONNECTION_EOS_HOST_EMPTY_ERROR");
    EXPECT_TRUE(test::spinUntil([&] { return eos->info().status() == ConnectionStatus::disconnected(reason, false); },
                                std::chrono::seconds(3)));
    settle();
    EXPECT_EQ(saves, 1);
    for (const auto& handler : coordinator->networkModel()->handlers(ConnectionKind::eos)) handler->stop();
}

TEST_F(EosConnectionEditorTest, TriggersDecideWhichCuesTakePhotos) {
    eos->setCueListsString(QStringLiteral("1, 2"));
    settle();
    saves = 0;
    open();
    using Action = CuePhotoCueListTrigger::Action;
    // Off: no photo at all, and the grid waits.
    EXPECT_TRUE(nextPhotoName(1, Action::complete).isEmpty());
    QTest::mouseClick(editor->cuePhotoRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(eos->cuePhotoEnabled());
    ASSERT_TRUE(spinUntil([&] { return editor->triggers()->isEnabled(); }, 2s));
    EXPECT_FALSE(nextPhotoName(1, Action::complete).isEmpty());
    EXPECT_TRUE(nextPhotoName(1, Action::execute).isEmpty());

    // A click on list 2's execute switch makes list 2's executed cues take photos.
    ASSERT_EQ(editor->triggers()->items().size(), 2u);
    auto* item = editor->triggers()->items()[1].get();
    // The switches are tinted: an on switch's mark is drawn in the accent colour.
    const QColor accent = item->completeBox()->palette().color(QPalette::Active, QPalette::Highlight);
    const auto accentPixels = [&](QCheckBox* box) {
        const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int near = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                near += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                            std::abs(c.blue() - accent.blue()) <
                        90;
            }
        return near;
    };
    ASSERT_TRUE(item->completeBox()->isChecked());
    EXPECT_GT(accentPixels(item->completeBox()), 3);
    EXPECT_EQ(accentPixels(item->executeBox()), 0) << "off, there is no mark";
    settle();
    saves = 0;
    QTest::mouseClick(item->executeBox(), Qt::LeftButton);
    EXPECT_TRUE(eos->cuePhotoTrigger(2)->onExecute());
    EXPECT_FALSE(nextPhotoName(2, Action::execute).isEmpty());
    EXPECT_TRUE(nextPhotoName(1, Action::execute).isEmpty());
    QTest::mouseClick(item->stompBox(), Qt::LeftButton);
    EXPECT_TRUE(nextPhotoName(2, Action::stomp).isEmpty());
    EXPECT_EQ(cuePhotoTriggerSummary(*eos->cuePhotoTrigger(2)),
              localized("CONNECTION_COMMON_CUE_PHOTO_EXECUTE_LABEL") + ", " +
                  localized("CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL"));
    ASSERT_TRUE(spinUntil([&] { return saves > 0; }, 5s)) << "a trigger edit saves the document";

    // A trigger changed elsewhere shows in its row.
    eos->cuePhotoTrigger(1)->setOnComplete(false);
    EXPECT_FALSE(editor->triggers()->items()[0]->completeBox()->isChecked());

    // Off again: the grid greys out and the switches keep their values.
    QTest::mouseClick(editor->cuePhotoRow()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !editor->triggers()->isEnabled(); }, 2s));
    EXPECT_TRUE(editor->triggers()->items()[1]->executeBox()->isChecked());
}

TEST_F(EosConnectionEditorTest, TheFileNameEditorBuildsTheNextPhotosName) {
    eos->setCuePhotoEnabled(true);
    settle();
    open();
    auto* names = editor->fileNameEditor();
    using Action = CuePhotoCueListTrigger::Action;
    const auto chips = [&] { return names->strip()->currentBlocks(); };
    const auto removable = [&](std::size_t i) { return names->strip()->isRemovable(chips().at(i).customComponent); };

    // The last date and the last event stay; everything else may go.
    const auto& defaults = eos->cuePhotoFileNameComponents();
    ASSERT_EQ(chips().size(), defaults.size());
    for (std::size_t i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(removable(i), defaults[i] != C::dateTime && defaults[i] != C::action) << i;
    const QDateTime at(QDate(2026, 5, 14), QTime(20, 1, 2));
    names->setClock([at] { return at; });
    EXPECT_EQ(names->previewLabel()->text(),
              eos->cuePhotoFileName({document->recording().showName, document->recording().showNumberText(), {}}, 1,
                                    QStringLiteral("1"), Action::complete, at));
    EXPECT_FALSE(names->previewLabel()->text().isEmpty());

    // The menu offers all fourteen; choosing one appends it.
    EXPECT_EQ(names->addMenu()->actions().size(), 14);
    names->addMenu()->actions().at(1)->trigger(); // date and time
    ASSERT_EQ(eos->cuePhotoFileNameComponents().back(), C::dateTime);
    ASSERT_EQ(chips().size(), defaults.size());
    EXPECT_TRUE(removable(chips().size() - 1));

    // Emptied down to list number and event: the next photo says only that.
    std::vector<C> wanted{C::listNumber, C::delimiterHyphen, C::action};
    eos->setCuePhotoFileNameComponents({C::listNumber, C::delimiterHyphen, C::showName, C::action});
    names->refresh();
    ASSERT_EQ(chips().size(), 4u);
    names->strip()->removeBlock(chips().at(2));
    EXPECT_EQ(eos->cuePhotoFileNameComponents(), wanted);
    EXPECT_EQ(chips().size(), 3u);
    EXPECT_EQ(nextPhotoName(1, Action::complete), "1-" + label(Action::complete));
    EXPECT_EQ(names->previewLabel()->text(), "1-" + label(Action::complete));

    // A drop in a new order is stored; dropping the same order changes nothing.
    const int before = edits->count();
    auto reordered = chips();
    std::swap(reordered[0], reordered[2]);
    std::vector<CustomComponent> order;
    for (const auto& block : reordered) order.push_back(block.customComponent);
    names->strip()->replaceComponentsWith(order);
    EXPECT_EQ(nextPhotoName(1, Action::complete), label(Action::complete) + "-1");
    EXPECT_EQ(edits->count(), before + 1);
    names->strip()->replaceComponentsWith(order);
    EXPECT_EQ(edits->count(), before + 1);
}

TEST_F(EosConnectionEditorTest, TheCompactLayoutEditsOnPagesOfTheirOwn) {
    eos->setCueListsString(QStringLiteral("1, 2"));
    settle();
    open();
    editor->setHorizontalSizeClass(HorizontalSizeClass::compact);
    QCoreApplication::processEvents();
    // Cue photos are off, and still the compact rows stay usable.
    EXPECT_FALSE(eos->cuePhotoEnabled());
    EXPECT_TRUE(editor->fileNameLink()->isVisible());
    EXPECT_TRUE(editor->fileNameLink()->isEnabled());
    EXPECT_FALSE(editor->triggers()->isVisible());
    ASSERT_EQ(editor->compactTriggers()->links().size(), 2u);
    EXPECT_TRUE(editor->compactTriggers()->isEnabled());
    const QString complete = localized("CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL");
    const QString stomp = localized("CONNECTION_COMMON_CUE_PHOTO_STOMP_LABEL");
    EXPECT_TRUE(editor->compactTriggers()->links()[1]->text().startsWith(complete + ", " + stomp));

    // List 2's page: its title names the list; a switch there changes the
    // trigger, and the row's summary follows.
    QTest::mouseClick(editor->compactTriggers()->links()[1], Qt::LeftButton);
    ASSERT_NE(editor->pages()->topPage(), nullptr);
    EXPECT_EQ(editor->pages()->topTitle()->text(), Texts::connectionCommonCuePhotoTriggerNavigationViewTitle(2).resolved());
    auto* page = editor->pages()->topPage()->findChild<ConnectionCuePhotoTriggerPage*>();
    ASSERT_NE(page, nullptr);
    // Execute, complete and stomp, each a check box with its own label, its
    // mark in the accent colour.
    const char* labels[] = {"CONNECTION_COMMON_CUE_PHOTO_EXECUTE_LABEL", "CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL",
                            "CONNECTION_COMMON_CUE_PHOTO_STOMP_LABEL"};
    ASSERT_EQ(page->toggles().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* box = qobject_cast<QCheckBox*>(page->toggles()[i]);
        ASSERT_NE(box, nullptr) << labels[i];
        EXPECT_EQ(box->text(), localized(labels[i]));
        if (box->isChecked()) {
            EXPECT_GT(test::accentMarkPixels(*box), 4) << labels[i];
        }
    }
    QTest::mouseClick(page->toggles()[1], Qt::LeftButton);
    EXPECT_FALSE(eos->cuePhotoTrigger(2)->onComplete());
    editor->pages()->pop();
    EXPECT_TRUE(editor->compactTriggers()->links()[1]->text().startsWith(stomp + "  "));

    // The file-name page: the last date and event cannot go, a space can.
    QTest::mouseClick(editor->fileNameLink(), Qt::LeftButton);
    auto* names = editor->pages()->topPage()->findChild<EosConnectionCuePhotoEditorVertical*>();
    ASSERT_NE(names, nullptr);
    const auto defaults = eos->cuePhotoFileNameComponents();
    ASSERT_EQ(names->list()->count(), int(defaults.size()));
    for (int i = 0; i < int(defaults.size()); ++i) {
        names->list()->setCurrentRow(i);
        EXPECT_EQ(names->removeButton()->isEnabled(), defaults[i] != C::dateTime && defaults[i] != C::action) << i;
    }
    const auto lastDate = int(std::find(defaults.begin(), defaults.end(), C::dateTime) - defaults.begin());
    names->remove(lastDate);
    EXPECT_EQ(eos->cuePhotoFileNameComponents(), defaults) << "the only date stays";

    // Moving the first row to the end puts the show name last.
    const int before = edits->count();
    names->move(0, int(defaults.size()));
    EXPECT_EQ(eos->cuePhotoFileNameComponents().back(), C::showName);
    EXPECT_EQ(names->list()->item(names->list()->count() - 1)->text(), label(C::showName));
    EXPECT_EQ(edits->count(), before + 1);
    // Removing the space rows one by one leaves the name without spaces.
    const QDateTime at(QDate(2026, 5, 14), QTime(20, 1, 2));
    names->setClock([at] { return at; });
    for (int i = names->list()->count() - 1; i >= 0; --i)
        if (eos->cuePhotoFileNameComponents()[std::size_t(i)] == C::delimiterSpace) names->remove(i);
    const auto& left = eos->cuePhotoFileNameComponents();
    EXPECT_EQ(std::count(left.begin(), left.end(), C::delimiterSpace), 0);
    EXPECT_EQ(names->list()->count(), int(left.size()));
    EXPECT_EQ(names->previewLabel()->text(), cuePhotoFileNamePreview(*eos, document, at));
}

// A connection removed while its editor still shows, with redraws pending,
// leaves an editor that reads and writes nothing.
TEST(EosConnectionEditorLifetimeTest, AnEditorOutlivingItsConnectionIsInert) {
    auto eos = makeEosConnection();
    EosConnectionEditor editor(*eos, nullptr, nullptr);
    editor.setHorizontalSizeClass(HorizontalSizeClass::compact);
    auto* host = editor.hostRow()->field()->lineEdit();
    // Redraws are pending when the connection goes.
    eos->setHostname(QStringLiteral("10.1.1.1"));
    eos->info().setStatus(ConnectionStatus::connected());
    eos.reset();
    QCoreApplication::processEvents();
    host->setFocus();
    QTest::keyClicks(host, QStringLiteral("2"));
    editor.fileNameEditor()->add(C::delimiterComma);
    editor.refresh();
    EXPECT_EQ(editor.cueListsField()->lineEdit()->text(), "1");
}

} // namespace
} // namespace kestrin
