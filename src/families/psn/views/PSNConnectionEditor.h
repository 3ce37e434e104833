#pragma once

#include "views/connections/CueFeedConnectionEditor.h"

namespace kestrin {

class AutoPointPreviewSection;
class ChoiceFieldRow;
class PSNConnection;

// The settings of one PosiStageNet input: the cue feed's network sections,
// the units the tracking system sends in, and the live list of its points.
class PSNConnectionEditor : public CueFeedConnectionEditor {
    Q_OBJECT
public:
    PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ChoiceFieldRow* positionUnitsRow() const { return positionUnits_; }
    ChoiceFieldRow* rotationUnitsRow() const { return rotationUnits_; }
    AutoPointPreviewSection* previewSection() const { return preview_; }

private:
    ChoiceFieldRow* positionUnits_;
    ChoiceFieldRow* rotationUnits_;
    AutoPointPreviewSection* preview_;
};

} // namespace kestrin
