#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/widgets/EmtechElapsedWidget.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

class FormLabeledMultiTextView;
class MixedPicker;
class MultiValueTextField;
class WidgetElapsedPreviousView;

// Whole player numbers from 1 to 6; made once, shared by the Emtech fields.
const IntegerFormatter& emtechPlayerFormatter();

// Whether the widgets follow every player or one: a pop-up of the two
// choices, mixed while they differ; a choice goes into every widget and
// leaves each one's player number alone. Main thread.
class EmtechPlayersRow : public FormRow {
    Q_OBJECT
public:
    explicit EmtechPlayersRow(MultiBinding<std::int64_t> observe, QWidget* parent = nullptr);

    void refresh() override;
    MixedPicker* picker() const { return picker_; }

private:
    MultiBinding<std::int64_t> observe_;
    MixedPicker* picker_;
};

// The followed player's number, shown only while every widget follows one
// player. A committed number from 1 to 6 goes into every widget; anything
// else writes nothing. Main thread.
class EmtechPlayerRow : public FormRow {
    Q_OBJECT
public:
    EmtechPlayerRow(MultiBinding<std::int64_t> observe, MultiBinding<std::int64_t> player, QWidget* parent = nullptr);

    void refresh() override;
    MultiValueTextField* field() const { return field_; }
    // Every widget follows one player.
    bool shown() const;

private:
    MultiBinding<std::int64_t> observe_;
    MultiBinding<std::int64_t> player_;
    MultiValueTextField* field_;
};

// The two rows over widgets with observePlaybacks()/playback() and their
// setters and change signals, added to the section in order.
template <class W>
void addEmtechPlayerRows(WidgetConfigurationSection& section, const std::vector<std::shared_ptr<W>>& widgets,
                         EmtechPlayersRow*& players, EmtechPlayerRow*& player) {
    const auto observe = MultiBinding<std::int64_t>::over(
        widgets, [](W& w) { return static_cast<std::int64_t>(w.observePlaybacks()); },
        [](W& w, std::int64_t raw) { w.setObservePlaybacks(static_cast<WidgetEmtechObservePlaybacks>(raw)); });
    const auto number = MultiBinding<std::int64_t>::over(
        widgets, [](W& w) { return w.playback(); }, [](W& w, std::int64_t n) { w.setPlayback(n); });
    players = new EmtechPlayersRow(observe);
    player = new EmtechPlayerRow(observe, number);
    for (const auto& widget : widgets) {
        section.refreshOn(widget.get(), &W::observePlaybacksChanged);
        section.refreshOn(widget.get(), &W::playbackChanged);
    }
    section.addFamilyRow(players);
    section.addFamilyRow(player);
}

// The editor of the selected Emtech cue widgets: style, custom style, custom
// label, the players choice and the player. Main thread.
class EmtechCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EmtechCueWidgetEditor(WidgetEditorProxy<EmtechCueWidget> proxy, QWidget* parent = nullptr);

    EmtechPlayersRow* playersRow() const { return players_; }
    EmtechPlayerRow* playerRow() const { return player_; }

private:
    WidgetEditorProxy<EmtechCueWidget> proxy_;
    EmtechPlayersRow* players_ = nullptr;
    EmtechPlayerRow* player_ = nullptr;
};

// The editor of the selected Emtech elapsed widgets: style (in the first
// widget's elapsed or previous wording), custom style, custom label,
// previous, the players choice and the player. Main thread.
class EmtechElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EmtechElapsedWidgetEditor(WidgetEditorProxy<EmtechElapsedWidget> proxy, QWidget* parent = nullptr);

    WidgetElapsedPreviousView* previousRow() const { return previous_; }
    EmtechPlayersRow* playersRow() const { return players_; }
    EmtechPlayerRow* playerRow() const { return player_; }

private:
    WidgetEditorProxy<EmtechElapsedWidget> proxy_;
    WidgetElapsedPreviousView* previous_;
    EmtechPlayersRow* players_ = nullptr;
    EmtechPlayerRow* player_ = nullptr;
};

// The editor of the selected Emtech input/output widgets: style, custom
// style, custom label and the axis names as typed. Main thread.
class EmtechIOWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EmtechIOWidgetEditor(WidgetEditorProxy<EmtechIOWidget> proxy, QWidget* parent = nullptr);

    FormLabeledMultiTextView* axisNamesRow() const { return names_; }

private:
    WidgetEditorProxy<EmtechIOWidget> proxy_;
    FormLabeledMultiTextView* names_;
};

} // namespace kestrin
