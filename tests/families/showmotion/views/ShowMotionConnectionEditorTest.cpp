// The ShowMotion editor made through the registry over the running
// application: a new connection shows its defaults without writing, and
// each cue-state switch adds or removes its state, once the interaction
// pause has passed.
#include "families/showmotion/model/ShowMotionConnection.h"
#include "families/showmotion/views/ShowMotionConnectionEditor.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"

#include "views/connections/ConnectionEditorTest.h"

#include <gtest/gtest.h>

#include <QCheckBox>

namespace kestrin {
namespace {

using State = ShowMotionPlayback::State;

class ShowMotionConnectionEditorTest
    : public test::ConnectionEditorTest<ShowMotionConnection, ShowMotionConnectionEditor> {};

TEST_F(ShowMotionConnectionEditorTest, ShowsTheDefaultsAndEachSwitchFollowsOneState) {
    open();
    EXPECT_EQ(edits->count(), 0) << "showing writes nothing";
    EXPECT_EQ(editor->multicastRow()->field()->lineEdit()->text(), QStringLiteral("236.12.12.12"));
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("54546"));
    const auto& boxes = editor->cueObservationSection()->toggles();
    ASSERT_EQ(boxes.size(), 4u);
    // Loaded, running, fault, completed: all but loaded on.
    const State order[] = {State::loaded, State::running, State::systemFault, State::completed};
    const bool on[] = {false, true, true, true};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(boxes[i]->isChecked(), on[i]) << i;
    for (std::size_t i = 0; i < 4; ++i) {
        boxes[i]->click();
        EXPECT_EQ(connection->observeStates().count(order[i]) > 0, !on[i]) << i;
    }
    EXPECT_EQ(connection->observeStates(), (std::set<State>{State::loaded}));
    // Off and on again within the pause: the set stands as it was.
    boxes[0]->click();
    boxes[0]->click();
    EXPECT_EQ(connection->observeStates(), (std::set<State>{State::loaded}));
}

} // namespace
} // namespace kestrin
