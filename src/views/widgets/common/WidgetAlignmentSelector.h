#pragma once

#include "models/layout/widgets/WidgetParts.h"
#include "views/forms/FormRow.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <optional>
#include <vector>

class QAbstractButton;

namespace kestrin {

// The alignment row: a square of nine cells laid out as the alignments sit in
// a box. The alignment all widgets share is lit fully, the ones some use at
// 0.6; a click sets that alignment on every widget. It reads the alignable
// parts afresh on each of their changes and writes only on a click. The
// caller keeps the widgets alive. Main thread.
class WidgetAlignmentSelector : public FormRow {
    Q_OBJECT
public:
    explicit WidgetAlignmentSelector(std::vector<WidgetAlignableCommon*> sources, QWidget* parent = nullptr);

    void refresh() override;

    // The alignment every source has; none while they differ or there is none.
    std::optional<WidgetAlignment> commonAlignment() const;
    // What a cell is drawn in: the accent colour, the accent at 0.6, or the
    // secondary colour.
    QColor cellColor(WidgetAlignment alignment) const;
    QAbstractButton* cell(WidgetAlignment alignment) const;
    QWidget* grid() const { return grid_; }
    // Sets the alignment on every source, in order.
    void choose(WidgetAlignment alignment);

private:
    std::vector<QPointer<WidgetAlignableCommon>> sources_;
    QWidget* grid_;
    std::array<QAbstractButton*, 9> cells_{};
};

} // namespace kestrin
