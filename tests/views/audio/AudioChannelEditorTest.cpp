// The audio channel tiles, editor, meters and channels section over an input
// held in memory: grid geometry as tables of worked values, linked volume
// drags, drags and drops that store a new order, and what is refused while a
// recording runs or a filter is set.
#include "app/ui/SceneViewModel.h"
#include "models/recording/RecordingModelState.h"
#include "models/recording/RecordingViewModel.h"
#include "views/audio/AudioChannelEditor.h"
#include "views/audio/AudioChannelsFixture.h"
#include "views/audio/AudioChannelsSection.h"
#include "views/audio/AudioMeters.h"
#include "views/audio/SidebarAudioMeters.h"
#include "foundation/AppSymbol.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/common/TextStyle.h"
#include "views/common/ViewMotion.h"
#include "views/main/AudioMeterBar.h"

#include "support/AccentPixels.h"
#include "support/Fixtures.h"
#include "support/SymbolImages.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Counts what reaches the stored settings, so that a value written back
// without an edit is seen.
class CountingFixture : public AudioChannelsFixture {
public:
    using AudioChannelsFixture::AudioChannelsFixture;
    int levelWrites = 0;
    int nameWrites = 0;
    int orderWrites = 0;
    void setAudioChannelLevel(std::int64_t index, float volume) override {
        ++levelWrites;
        AudioChannelsFixture::setAudioChannelLevel(index, volume);
    }
    std::optional<QString> setAudioChannelName(const QString& name, std::int64_t index) override {
        ++nameWrites;
        return AudioChannelsFixture::setAudioChannelName(name, index);
    }
    void setAudioChannelOrder(const std::vector<int>& order) override {
        ++orderWrites;
        AudioChannelsFixture::setAudioChannelOrder(order);
    }
};

class AudioChannelViewsTest : public test::TempFolder {
protected:
    void make(int channels) {
        fixture_ = std::make_unique<CountingFixture>(channels);
        scene_ = std::make_unique<SceneViewModel>(folder() / "navigation.json", nullptr);
        view_ = std::make_unique<RecordingViewModel>(RecordingModelConfig{});
    }
    void TearDown() override {
        window_.reset();
        view_.reset();
        scene_.reset();
        fixture_.reset();
        TempFolder::TearDown();
    }
    AudioChannelEditor::Context context(QScrollArea* scroll = nullptr) {
        return {*scene_, *view_, fixture_->preview(), nullptr, scroll};
    }
    AudioChannelEditor* editor(double width) {
        window_ = std::make_unique<QWidget>();
        auto* editor = new AudioChannelEditor(context(), window_.get());
        editor->setFixedWidth(int(width));
        window_->show();
        editor->redrawNow();
        return editor;
    }
    AudioPreviewChannel& channel(int id) { return *fixture_->preview().channels()[std::size_t(id)]; }
    std::vector<int> order() const { return fixture_->audioChannelOrder(); }

    std::unique_ptr<CountingFixture> fixture_;
    std::unique_ptr<SceneViewModel> scene_;
    std::unique_ptr<RecordingViewModel> view_;
    std::unique_ptr<QWidget> window_;
};

TEST(AudioChannelEditorGeometryTest, ColumnsAndTileWidthFollowTheWidth) {
    struct Case {
        double width;
        std::size_t visible;
        int columns;
        double tile;
    };
    const Case cases[] = {{0, 16, 1, 165},     {684, 16, 4, 165},   {683.4, 16, 3, 200}, {800, 16, 4, 194},
                          {900, 16, 5, 173.6}, {1100, 16, 6, 176.67}, {1200, 3, 3, 200}, {1200, 0, 1, 200},
                          {300, 16, 1, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " for " << c.visible);
        const int columns = AudioChannelEditor::columnCount(c.width, c.visible);
        EXPECT_EQ(columns, c.columns);
        EXPECT_NEAR(AudioChannelEditor::tileWidth(c.width, columns), c.tile, 0.01);
    }
}

TEST(AudioChannelEditorGeometryTest, NeighboursOfTheGapGiveWayAndTheBoxStandsBetweenThem) {
    const std::vector<int> ids{0, 1, 2, 3, 4, 5, 6, 7};
    using Inset = AudioChannelEditor::Inset;
    using Box = AudioChannelEditor::DropBox;
    constexpr auto leading = HorizontalEdge::leading;
    constexpr auto trailing = HorizontalEdge::trailing;
    struct Case {
        const char* what;
        std::optional<AudioChannelGap> gap;
        std::vector<std::pair<std::size_t, Inset>> insets; // all others give way nowhere
        std::optional<Box> box;
    };
    const std::vector<Case> cases{
        {"no gap", std::nullopt, {}, std::nullopt},
        {"inside a row", AudioChannelGap::before(3), {{2, {leading, 37}}, {3, {trailing, 37}}}, Box{3, leading, -37}},
        {"before the first of a row", AudioChannelGap::before(4), {{4, {trailing, 74}}}, Box{4, leading, 0}},
        {"before the very first", AudioChannelGap::before(0), {{0, {trailing, 74}}}, Box{0, leading, 0}},
        {"at the end", AudioChannelGap::end(), {{7, {leading, 74}}}, Box{7, trailing, 0}},
        {"before a channel not shown", AudioChannelGap::before(9), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            std::optional<Inset> expected;
            for (const auto& [index, inset] : c.insets) {
                if (index == i) expected = inset;
            }
            EXPECT_EQ(AudioChannelEditor::gapInset(i, ids, c.gap, 4), expected);
        }
        EXPECT_EQ(AudioChannelEditor::dropBox(ids, c.gap, 4), c.box);
    }
    EXPECT_EQ(AudioChannelDropIndicator::destinationText({0, 0}), QStringLiteral("→ 1"));
    EXPECT_EQ(AudioChannelDropIndicator::destinationText({3, 5}), QStringLiteral("→ 4–6"));
}

TEST_F(AudioChannelViewsTest, ALinkedVolumeDragKeepsTheOffsetsAndLeavesDisabledChannelsAlone) {
    make(4);
    const float start[] = {1.0f, 2.8f, 0.2f, 0.5f};
    for (int i = 0; i < 4; ++i) fixture_->channels()[std::size_t(i)].level = start[i];
    fixture_->channels()[3].isEnabled = false;
    fixture_->rebuild();
    AudioChannelEditorTile::Options options;
    options.linked = {fixture_->preview().channels()[1], fixture_->preview().channels()[2],
                      fixture_->preview().channels()[3]};
    AudioChannelEditorTile tile(fixture_->preview().channels()[0], options);
    EXPECT_EQ(fixture_->levelWrites, 0) << "showing the tile writes no volume";

    tile.beginVolumeDrag();
    EXPECT_TRUE(channel(1).volumeChangeInProgress());
    EXPECT_FALSE(channel(3).volumeChangeInProgress());
    tile.editVolume(1.5);
    EXPECT_FLOAT_EQ(channel(0).volume(), 1.5f);
    EXPECT_FLOAT_EQ(channel(1).volume(), 3.0f) << "held by the clamp";
    EXPECT_FLOAT_EQ(channel(2).volume(), 0.7f);
    EXPECT_FLOAT_EQ(channel(3).volume(), 0.5f) << "a disabled channel keeps its volume";
    tile.editVolume(1.0);
    EXPECT_FLOAT_EQ(channel(1).volume(), 2.8f) << "back to its own level when the drag comes back";
    EXPECT_FLOAT_EQ(channel(2).volume(), 0.2f);
    tile.endVolumeDrag();
    EXPECT_FALSE(channel(1).volumeChangeInProgress());
    EXPECT_FLOAT_EQ(fixture_->channels()[2].level, 0.2f) << "the volumes reach the stored settings";

    tile.resetVolume();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(channel(i).volume(), 1.0f) << i;
    EXPECT_FLOAT_EQ(channel(3).volume(), 0.5f);

    tile.setEnabledForRecording(false);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(channel(i).enabled()) << i;
    EXPECT_FALSE(fixture_->channels()[0].isEnabled);
    tile.enabledBox()->click();
    EXPECT_TRUE(fixture_->channels()[3].isEnabled) << "a disabled linked channel follows the checkbox";
}

TEST_F(AudioChannelViewsTest, ATileAloneShowsItsChannelAndWritesOnlyWhatTheOperatorEdits) {
    make(2);
    AudioChannelEditorTile tile(fixture_->preview().channels()[1], {});
    tile.show();
    EXPECT_EQ(tile.volumeText()->text(), QStringLiteral("1.0"));
    tile.volumeSlider()->setValue(AudioChannelEditorTile::positionOfVolume(1.5));
    EXPECT_DOUBLE_EQ(channel(1).volumeSliderValue(), 1.5);
    EXPECT_EQ(tile.volumeText()->text(), QStringLiteral("1.5"));
    tile.volumeSlider()->setValue(0);
    EXPECT_DOUBLE_EQ(channel(1).volumeSliderValue(), 3);
    EXPECT_EQ(tile.volumeText()->text(), QStringLiteral("0.0"));

    // Outside changes are shown, and nothing goes back.
    const int levels = fixture_->levelWrites;
    channel(1).setVolume(2.5f);
    channel(1).setName(QStringLiteral("Choir"));
    const int names = fixture_->nameWrites;
    EXPECT_EQ(tile.volumeSlider()->value(), 250);
    EXPECT_EQ(tile.nameField()->text(), QStringLiteral("Choir"));
    EXPECT_EQ(fixture_->levelWrites, levels);
    QTest::keyClick(tile.nameField(), Qt::Key_End);
    QTest::keyClicks(tile.nameField(), QStringLiteral("s"));
    EXPECT_EQ(fixture_->channels()[1].name, QStringLiteral("Choirs"));
    EXPECT_EQ(fixture_->nameWrites, names + 1);
    // Assistive tools hear the tile's channel name, whether it is selected,
    // and the slider by a name of its own.
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Choirs"));
    EXPECT_FALSE(described->state().selected);
    AudioChannelEditorTile::Options selected;
    selected.isSelected = true;
    tile.setOptions(selected);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&tile)->state().selected);
    EXPECT_EQ(tile.volumeSlider()->accessibleName(), QStringLiteral("Volume"));
    EXPECT_NE(tile.volumeSlider()->accessibleName(), tile.resetButton()->accessibleName());
    tile.nameField()->clear();
    channel(1).setName(QString());
    EXPECT_EQ(tile.nameField()->placeholderText(), QStringLiteral("Channel 2"));

    channel(1).setEnabled(false);
    EXPECT_FALSE(tile.nameField()->isEnabled());
    EXPECT_FALSE(tile.volumeSlider()->isEnabled());
    EXPECT_FALSE(tile.resetButton()->isEnabled());
    EXPECT_TRUE(tile.enabledBox()->isEnabled());
}

TEST_F(AudioChannelViewsTest, DraggedChannelsDropAtTheGapAndADropThatChangesNothingIsRefused) {
    make(6);
    auto* editor = this->editor(800);
    ASSERT_EQ(editor->columns(), 4);
    scene_->audioChannelSelection()->selectAll({1, 4});
    editor->redrawNow();
    struct Case {
        const char* what;
        std::vector<int> dragged;
        std::size_t cell;
        double x;
        std::optional<QString> destination; // none: no box, no drop
        std::vector<int> order;
    };
    const std::vector<Case> cases{
        {"the selection onto the left half of the first tile", {1, 4}, 0, 10, QStringLiteral("→ 1–2"),
         {1, 4, 0, 2, 3, 5}},
        {"the same onto the right half of the last tile", {1, 4}, 5, 190, QStringLiteral("→ 5–6"), {0, 2, 3, 5, 1, 4}},
        {"one channel before its follower", {2}, 3, 10, std::nullopt, {0, 1, 2, 3, 4, 5}},
        {"one channel after its leader", {2}, 1, 190, std::nullopt, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture_->setAudioChannelOrder({0, 1, 2, 3, 4, 5});
        editor->redrawNow();
        ASSERT_TRUE(editor->dragItems(c.dragged));
        for (const int id : c.dragged) {
            ASSERT_NE(editor->placeholder(id), nullptr);
            EXPECT_TRUE(editor->placeholder(id)->isMoving());
        }
        auto delegate = editor->dropDelegate(c.cell);
        delegate.dropEntered(c.x);
        editor->redrawNow();
        EXPECT_EQ(editor->dropIndicator()->isVisibleTo(window_.get()), c.destination.has_value());
        if (c.destination) {
            EXPECT_EQ(editor->dropIndicator()->destinationLabel()->text(), *c.destination);
            EXPECT_EQ(editor->dropIndicator()->countLabel()->text(), QStringLiteral("2 channels"));
            // The positions are drawn in digits of one width, whatever the font.
            auto* digits = qobject_cast<TabularDigitsLabel*>(editor->dropIndicator()->destinationLabel());
            ASSERT_NE(digits, nullptr);
            const QFontMetricsF metrics(digits->font());
            qreal widest = 0;
            for (const QChar digit : QStringLiteral("0123456789")) widest = std::max(widest, metrics.horizontalAdvance(digit));
            const auto cells = digits->cells();
            const QString shown = digits->text();
            for (qsizetype i = 0; i < shown.size(); ++i) {
                if (!shown[i].isDigit()) continue;
                EXPECT_DOUBLE_EQ(cells[std::size_t(i)].width, widest) << i;
            }
        }
        EXPECT_EQ(editor->dropDelegate(c.cell).performDrop(c.x), c.destination.has_value());
        editor->dragSessionEnded();
        EXPECT_EQ(order(), c.order);
        EXPECT_TRUE(editor->draggedChannels().empty());
        Motion::finishAll();
        EXPECT_EQ(editor->placeholder(c.dragged.front()), nullptr) << "the tiles are back after the drag";
    }

    // With the preview's engine gone nothing is stored, and the drop says so.
    fixture_->preview().setRecordingModel(nullptr);
    EXPECT_FALSE(editor->moveChannels({1}, AudioChannelGap::before(0)));
}

// The editor's buttons show their symbols in the platform's own button style,
// the symbol in the button's text colour rather than a tint of their own.
TEST_F(AudioChannelViewsTest, TheSymbolButtonsKeepThePlatformsStyle) {
    make(4);
    auto* editor = this->editor(800);
    const struct {
        QPushButton* button;
        AppSymbol symbol;
    } cases[] = {
        {editor->selectAllButton(), AppSymbol::commonSelected},
        {editor->deselectAllButton(), AppSymbol::commonDismiss},
        {editor->resetVolumeButton(), AppSymbol::commonReset},
        {editor->resetOrderButton(), AppSymbol::commonReset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_TRUE(c.button->styleSheet().isEmpty());
        EXPECT_FALSE(c.button->isFlat());
        const QImage shown = c.button->icon().pixmap(QSize(12, 12)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage plain = ConnectionStatusStyle::symbol(c.symbol, c.button->palette().color(QPalette::Active, QPalette::ButtonText),
                                                           QSize(12, 12))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, plain);
    }
}

// The tile's reset is a plain button showing its symbol alone, in the
// button's own text colour: no tint.
TEST_F(AudioChannelViewsTest, TheTilesResetShowsItsSymbolUntinted) {
    make(2);
    AudioChannelEditorTile tile(fixture_->preview().channels()[0], {});
    tile.show();
    auto* reset = tile.resetButton();
    ASSERT_TRUE(reset->isEnabled());
    EXPECT_EQ(reset->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(test::accentPixels(*reset), 0);
    EXPECT_TRUE(test::drawsSymbol(reset->icon(), AppSymbol::commonReset,
                                  reset->palette().color(QPalette::Active, QPalette::ButtonText), QSize(12, 12)));
}

// Channel numbers, volumes, track numbers and order positions are drawn in
// digits of one width, so neighbouring tiles, meters and rows line up.
TEST_F(AudioChannelViewsTest, NumbersAreDrawnInDigitsOfOneWidth) {
    make(12);
    auto* editor = this->editor(800);
    QWidget sidebar;
    auto* meters = new AudioMeters(*scene_, fixture_->preview(), nullptr, &sidebar);
    auto* rows = new SidebarAudioMeters(fixture_->preview(), nullptr, *scene_, &sidebar);
    meters->redrawNow();
    rows->redrawNow();
    ASSERT_TRUE(editor->dragItems({4}));
    ASSERT_NE(editor->placeholder(4), nullptr);
    auto* background = editor->placeholder(4);
    const std::pair<const char*, QLabel*> labels[] = {
        {"tile number", editor->tile(0)->numberLabel()},
        {"tile volume", editor->tile(0)->volumeText()},
        {"meter number", meters->cells().front()->numberLabel()},
        {"meter track", meters->cells().front()->trackLabel()},
        {"sidebar track", rows->meters().front()->trackLabel()},
        {"card position", background->positionLabel()},
    };
    for (const auto& [what, label] : labels) {
        SCOPED_TRACE(what);
        EXPECT_NE(qobject_cast<TabularDigitsLabel*>(label), nullptr);
    }
    // The card's place is in the title2 style of the body font.
    background->set(HorizontalEdge::leading, 165, 0, QStringLiteral("5"), false);
    EXPECT_DOUBLE_EQ(background->positionLabel()->font().pointSizeF(),
                     TextStyle::font(TextStyle::Style::title2, background->font()).pointSizeF());
    EXPECT_EQ(background->positionLabel()->text(), QStringLiteral("5"));
    EXPECT_FALSE(background->positionLabel()->isHidden());
    editor->dragSessionEnded();
}

// How opaque a widget is drawn: hidden counts as not at all.
double shownOpacity(const QWidget* widget) {
    if (!widget || widget->isHidden()) return 0;
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

TEST_F(AudioChannelViewsTest, TheGapOpensAndClosesOverAMomentEasedInAndOut) {
    make(6);
    auto* editor = this->editor(800);
    ASSERT_EQ(editor->columns(), 4);
    const double tile = editor->currentTileWidth();
    const auto cardWidth = [&](int channel) {
        auto* card = editor->placeholder(channel);
        return card ? card->cardRect(QSizeF(card->size())).width() : -1.0;
    };
    const auto cardOpacity = [&](int channel) { return shownOpacity(editor->placeholder(channel)); };
    const auto tileOpacity = [&](int channel) { return shownOpacity(editor->tile(channel)); };
    // Channel 4 onto the left half of channel 3 (grid index 3): channels 2 and
    // 3 give way by 37 each, each tile fading into its card.
    ASSERT_TRUE(editor->dragItems({4}));
    EXPECT_EQ(tileOpacity(4), 0) << "the dragged tile swaps to its card at once";
    EXPECT_EQ(cardOpacity(4), 1);
    editor->dropDelegate(3).dropEntered(10);
    editor->redrawNow();
    auto* box = editor->dropBoxMotion();
    ASSERT_TRUE(box->isMoving());
    EXPECT_EQ(box->duration(), 150);
    box->pause();
    for (const int channel : {2, 3}) {
        SCOPED_TRACE(channel);
        auto* motion = editor->gapMotion(channel);
        ASSERT_NE(motion, nullptr);
        ASSERT_TRUE(motion->isMoving());
        EXPECT_EQ(motion->duration(), 150);
        motion->pause();
        motion->setCurrentTime(0);
        EXPECT_NEAR(cardWidth(channel), tile, 0.5) << "the gap starts shut";
        EXPECT_EQ(tileOpacity(channel), 1);
        EXPECT_EQ(cardOpacity(channel), 0);
        motion->setCurrentTime(75);
        EXPECT_NEAR(cardWidth(channel), tile - 37 / 2.0, 0.5) << "half way at half time";
        EXPECT_NEAR(tileOpacity(channel), 0.5, 0.01);
        EXPECT_NEAR(cardOpacity(channel), 0.5, 0.01);
        motion->setCurrentTime(30);
        EXPECT_GT(cardWidth(channel), tile - 37 * 30 / 150.0) << "slower than linear at the start";
        motion->setCurrentTime(150);
        EXPECT_NEAR(cardWidth(channel), tile - 37, 0.5);
        EXPECT_FALSE(editor->tile(channel)->isVisible());
        EXPECT_EQ(cardOpacity(channel), 1);
    }
    box->setCurrentTime(0);
    EXPECT_EQ(shownOpacity(editor->dropIndicator()), 0);
    box->setCurrentTime(75);
    EXPECT_NEAR(shownOpacity(editor->dropIndicator()), 0.5, 0.01) << "the box fades in with the gap";
    box->setCurrentTime(150);
    EXPECT_EQ(shownOpacity(editor->dropIndicator()), 1);

    // The pointer leaves: the gap shuts the same way, the box fading out
    // where it stood, then the tiles are back.
    const QRect boxFrame = editor->dropIndicator()->geometry();
    editor->dropDelegate(3).dropExited();
    editor->redrawNow();
    auto* closing = editor->gapMotion(3);
    ASSERT_TRUE(closing->isMoving());
    ASSERT_TRUE(box->isMoving());
    closing->pause();
    box->pause();
    closing->setCurrentTime(75);
    box->setCurrentTime(75);
    EXPECT_NEAR(cardWidth(3), tile - 37 / 2.0, 0.5);
    EXPECT_NEAR(tileOpacity(3), 0.5, 0.01);
    EXPECT_NEAR(cardOpacity(3), 0.5, 0.01);
    EXPECT_NEAR(shownOpacity(editor->dropIndicator()), 0.5, 0.01);
    EXPECT_EQ(editor->dropIndicator()->geometry(), boxFrame);
    closing->setCurrentTime(150);
    box->setCurrentTime(150);
    EXPECT_EQ(editor->placeholder(3), nullptr);
    EXPECT_EQ(tileOpacity(3), 1);
    EXPECT_TRUE(editor->dropIndicator()->isHidden());
    editor->dragSessionEnded();
}

TEST_F(AudioChannelViewsTest, ADropFromOutsideTheEditorIsRefusedWhateverItCarries) {
    make(4);
    auto* editor = this->editor(800);
    ASSERT_TRUE(editor->dragItems({2}));
    // Another application's drop: no source here, a channel id as its text.
    QMimeData data;
    data.setText(QStringLiteral("2"));
    const QPoint over(10, 10);
    QDragEnterEvent enter(over, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->grid(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(over), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->grid(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fixture_->orderWrites, 0);
}

TEST_F(AudioChannelViewsTest, WhileRecordingTheRecordedSetIsLockedButVolumesAndSelectionStay) {
    make(6);
    channel(2).setVolume(2.0f);
    fixture_->setAudioChannelOrder({1, 0, 2, 3, 4, 5});
    auto* editor = this->editor(800);
    scene_->audioChannelSelection()->selectAll({2, 3});
    view_->setRecordingButtonState(RecordButtonState::started);
    editor->redrawNow();
    EXPECT_FALSE(editor->enableButton()->isEnabled());
    EXPECT_FALSE(editor->disableButton()->isEnabled());
    EXPECT_FALSE(editor->resetOrderButton()->isEnabled());
    EXPECT_TRUE(editor->resetVolumeButton()->isEnabled());
    EXPECT_FALSE(editor->dragItems({2}));
    EXPECT_FALSE(editor->tile(2)->enabledBox()->isEnabled());
    EXPECT_FALSE(editor->tile(2)->nameField()->isEnabled());
    editor->resetVolumeButton()->click();
    EXPECT_FLOAT_EQ(channel(2).volume(), 1.0f);
    QTest::mouseClick(editor->tile(5), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(scene_->audioChannelSelection()->ids(), (std::set<int>{2, 3, 5}));

    view_->setRecordingButtonState(RecordButtonState::stopped);
    editor->redrawNow();
    ASSERT_TRUE(editor->resetOrderButton()->isEnabled());
    editor->resetOrderButton()->click();
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    editor->redrawNow();
    EXPECT_FALSE(editor->resetOrderButton()->isEnabled()) << "the order is the natural one";
}

TEST_F(AudioChannelViewsTest, AFilterShowsItsChannelsCountsOnlyThemAndStopsDragging) {
    make(8);
    for (const int id : {1, 3, 5}) channel(id).setEnabled(false);
    auto* editor = this->editor(800);
    scene_->audioChannelSelection()->selectAll({1, 6});
    scene_->setAudioChannelFilter(AudioChannelFilter::disabled);
    editor->redrawNow();
    EXPECT_EQ(editor->visibleIds(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(editor->selectionCount()->text(), QStringLiteral("1 channel selected"));
    EXPECT_TRUE(editor->deselectAllButton()->isEnabled());
    EXPECT_FALSE(editor->dragItems({1}));
    EXPECT_FALSE(editor->tile(3)->dragHandle()->isEnabled());
    EXPECT_FALSE(editor->resetVolumeButton()->isEnabled()) << "only disabled channels are selected";
    editor->enableButton()->click();
    EXPECT_TRUE(channel(1).enabled());
    EXPECT_TRUE(fixture_->channels()[1].isEnabled);
    EXPECT_TRUE(channel(6).enabled());
    editor->redrawNow();
    EXPECT_EQ(editor->visibleIds(), (std::vector<int>{3, 5}));
    editor->filterPicker()->button(int(AudioChannelFilter::all))->click();
    EXPECT_EQ(scene_->audioChannelFilter(), AudioChannelFilter::all);
    editor->redrawNow();
    EXPECT_TRUE(editor->tile(3)->dragHandle()->isEnabled());
}

TEST_F(AudioChannelViewsTest, MetersSelectWithRevealAndTheEditorScrollsTheTileIntoView) {
    make(16);
    fixture_->setAudioChannelOrder({1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    channel(9).setEnabled(false);
    fixture_->setTimecodeChannel(3);
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->resize(820, 300);
    auto* section = new AudioChannelsSection(context(scroll.get()));
    scroll->setWidget(section);
    scene_->setAudioChannelDisplayMode(AudioChannelDisplayMode::edit);
    scroll->show();
    section->redrawNow();
    ASSERT_NE(section->meters(), nullptr);
    ASSERT_NE(section->editor(), nullptr);
    auto* meters = section->meters();
    meters->redrawNow();
    ASSERT_EQ(meters->cells().size(), 16u);
    EXPECT_EQ(meters->cells()[0]->numberLabel()->text(), QStringLiteral("02"));
    EXPECT_TRUE(meters->cells()[0]->trackLabel()->isVisibleTo(meters->cells()[0]));
    EXPECT_EQ(meters->cells()[0]->trackLabel()->text(), QStringLiteral("↓01"));
    EXPECT_EQ(meters->cells()[9]->trackLabel()->text(), QStringLiteral("↓-"));
    EXPECT_TRUE(meters->cells()[3]->numberLabel()->font().italic()) << "the timecode channel";
    // Read out as the meter's value, beside the channel's name.
    auto* described = QAccessible::queryAccessibleInterface(meters->cells()[3]);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->text(QAccessible::Value), QStringLiteral("LTC"));
    EXPECT_EQ(described->text(QAccessible::Name), channel(3).name());

    QTest::mouseClick(meters->cells()[15], Qt::LeftButton);
    EXPECT_EQ(scene_->audioChannelSelection()->ids(), (std::set<int>{15}));
    EXPECT_EQ(scene_->audioChannelSelection()->channelToReveal(), 15);
    auto* tile = section->editor()->tile(15);
    ASSERT_NE(tile, nullptr);
    // The page scrolls there with the platform's motion, not in one jump.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    const auto shown = [&] {
        const QPoint top = tile->mapTo(scroll->viewport(), QPoint(0, 0));
        return top.y() >= 0 && top.y() + tile->height() <= scroll->viewport()->height();
    };
    EXPECT_FALSE(shown());
    ASSERT_TRUE(test::spinUntil(shown, 1000ms));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    Motion::finishAll();
    EXPECT_TRUE(shown());

    QTest::mouseClick(meters->cells()[13], Qt::LeftButton, Qt::ShiftModifier);
    meters->redrawNow();
    EXPECT_EQ(scene_->audioChannelSelection()->ids(), (std::set<int>{13, 14, 15}));
    EXPECT_TRUE(meters->cells()[14]->isSelected());
    // Assistive tools hear which meters are selected.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(meters->cells()[14])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(meters->cells()[2])->state().selected);
    // A click on a tile selects without scrolling.
    scroll->verticalScrollBar()->setValue(0);
    QTest::mouseClick(section->editor()->tile(14), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(scene_->audioChannelSelection()->channelToReveal(), std::nullopt);
}

// The meters' grid stands its columns and rows apart by the style's default spacing.
TEST_F(AudioChannelViewsTest, TheMetersGridKeepsTheStylesSpacing) {
    make(12);
    QWidget window;
    auto* meters = new AudioMeters(*scene_, fixture_->preview(), nullptr, &window);
    meters->setGeometry(0, 0, 150, meters->heightForWidth(150));
    window.show();
    meters->redrawNow();
    QStyle* style = meters->style();
    const int across = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, meters);
    const int down = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, meters);
    const int columns = meters->columnCount();
    ASSERT_GT(columns, 1);
    ASSERT_LT(columns, 12) << "more than one row";
    const auto& cells = meters->cells();
    EXPECT_NEAR(cells[1]->geometry().left() - cells[0]->geometry().right() - 1, across, 1);
    EXPECT_EQ(cells[std::size_t(columns)]->geometry().top() - cells[0]->geometry().bottom() - 1, down);
    const int rows = (12 + columns - 1) / columns;
    EXPECT_EQ(meters->heightForWidth(150), rows * cells[0]->height() + (rows - 1) * down);
}

TEST_F(AudioChannelViewsTest, TheSectionShowsMetersOnlyForNineChannelsOrMore) {
    struct Case {
        int channels;
        AudioChannelDisplayMode mode;
        bool picker;
        bool meters;
        bool editor;
        double overlay;
    };
    const Case cases[] = {
        {8, AudioChannelDisplayMode::view, false, false, true, 0},
        {8, AudioChannelDisplayMode::edit, false, false, true, 0},
        {9, AudioChannelDisplayMode::view, true, true, false, 0},
        {9, AudioChannelDisplayMode::edit, true, true, true, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, mode " << int(c.mode));
        make(c.channels);
        scene_->setAudioChannelDisplayMode(c.mode);
        AudioChannelsSection section(context());
        section.show();
        EXPECT_EQ(section.modePicker()->buttons().front()->isVisibleTo(&section), c.picker);
        EXPECT_EQ(section.meters() != nullptr, c.meters);
        EXPECT_EQ(section.editor() != nullptr, c.editor);
        EXPECT_EQ(section.divider() != nullptr, c.meters && c.editor);
        EXPECT_EQ(section.overlayOpacity(), c.overlay);
    }

    // A new input of two channels shows the editor although the mode is still view.
    make(12);
    AudioChannelsSection section(context());
    section.show();
    ASSERT_EQ(section.editor(), nullptr);
    section.modePicker()->button(int(AudioChannelDisplayMode::edit))->click();
    EXPECT_EQ(scene_->audioChannelDisplayMode(), AudioChannelDisplayMode::edit);
    EXPECT_NE(section.editor(), nullptr);
    section.modePicker()->button(int(AudioChannelDisplayMode::view))->click();
    Motion::finishAll();
    EXPECT_EQ(section.editor(), nullptr);
    fixture_->channels().resize(2);
    fixture_->rebuild();
    EXPECT_NE(section.editor(), nullptr);
    EXPECT_EQ(section.meters(), nullptr);
}

TEST_F(AudioChannelViewsTest, SwitchingTheModeMovesTheEditorThroughTheTopEdgeAndFadesTheDimming) {
    make(12);
    AudioChannelsSection section(context());
    section.resize(800, 900);
    section.show();
    auto* slide = section.slideMotion();
    auto* fade = section.overlayMotion();
    auto* box = section.slideBox();
    auto* content = section.slideContent();
    EXPECT_EQ(box->height(), 0) << "nothing below the meters in view mode";

    QTest::mouseClick(section.modePicker()->button(int(AudioChannelDisplayMode::edit)), Qt::LeftButton);
    ASSERT_NE(section.editor(), nullptr);
    ASSERT_NE(section.divider(), nullptr);
    ASSERT_TRUE(slide->isMoving());
    ASSERT_TRUE(fade->isMoving());
    slide->pause();
    fade->pause();
    const int height = content->sizeHint().height();
    ASSERT_GT(height, 0);
    struct Moment {
        double at;           // of the motion's time
        double in;           // how much of the content is in, eased
        double dimming;
    };
    for (const Moment m : {Moment{0, 0, 0}, Moment{0.5, 0.5, 0.25}, Moment{1, 1, 0.5}}) {
        SCOPED_TRACE(m.at);
        slide->setCurrentTime(int(slide->duration() * m.at));
        fade->setCurrentTime(int(fade->duration() * m.at));
        EXPECT_NEAR(box->height(), height * m.in, 1);
        // The bottom of the content shows first: it comes down from the top edge.
        EXPECT_NEAR(content->geometry().bottom() + 1, box->height(), 1);
        EXPECT_NEAR(section.overlayOpacity(), m.dimming, 0.01);
    }

    // Back to view: out the same way, the editor kept until it has gone.
    QTest::mouseClick(section.modePicker()->button(int(AudioChannelDisplayMode::view)), Qt::LeftButton);
    ASSERT_TRUE(slide->isMoving());
    slide->pause();
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_NE(section.editor(), nullptr);
    EXPECT_NEAR(box->height(), height * 0.5, 1);
    slide->setCurrentTime(slide->duration());
    Motion::finishAll();
    EXPECT_EQ(section.editor(), nullptr);
    EXPECT_EQ(section.divider(), nullptr);
    EXPECT_EQ(box->height(), 0);
    EXPECT_DOUBLE_EQ(section.overlayOpacity(), 0);
}

TEST_F(AudioChannelViewsTest, TheSectionKeepsTheSelectionToldOfShiftAndCommand) {
    make(4);
    QWidget window;
    auto* section = new AudioChannelsSection(context(), &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* selection = scene_->audioChannelSelection();
    QTest::keyPress(&window, Qt::Key_Shift);
    EXPECT_EQ(selection->modifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QTest::keyPress(&window, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_EQ(selection->modifiers(), Qt::ShiftModifier | Qt::ControlModifier);
    // The window goes to the background with the keys held.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_EQ(selection->modifiers(), Qt::KeyboardModifiers());
    QTest::keyPress(&window, Qt::Key_Control);
    EXPECT_EQ(selection->modifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
    (void)section;
}

} // namespace
} // namespace kestrin
