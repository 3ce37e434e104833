#pragma once

#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/CueFeedConnectionEditor.h"

namespace kestrin {

struct SettingsContext;

class AutoPointPreviewSection;
class ChoiceFieldRow;
class PSNConnection;

// The settings of one PosiStageNet input: the cue feed's network sections,
// the units the tracking system sends in, and the live list of its points.
class PSNConnectionEditor : public CueFeedConnectionEditor {
    Q_OBJECT
public:
    // Without a context the point preview offers no widget.
    PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);
    // In the settings screen: each point of the preview can become a widget of the show.
    PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, SettingsContext& context, QWidget* parent = nullptr);

    ChoiceFieldRow* positionUnitsRow() const { return positionUnits_; }
    ChoiceFieldRow* rotationUnitsRow() const { return rotationUnits_; }
    AutoPointPreviewSection* previewSection() const { return preview_; }

private:
    PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, AutoPointPreviewSection::MakeWidget makeWidget,
                 QWidget* parent);
    ChoiceFieldRow* positionUnits_;
    ChoiceFieldRow* rotationUnits_;
    AutoPointPreviewSection* preview_;
};

} // namespace kestrin
