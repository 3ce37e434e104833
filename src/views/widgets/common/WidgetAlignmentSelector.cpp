#include "views/widgets/common/WidgetAlignmentSelector.h"

#include "views/forms/MultiValue.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <set>

namespace kestrin {
namespace {

constexpr int gridSide = 80;
constexpr int cellSpacing = 6;

// One cell: a rounded square in the colour its selector gives, clickable over
// its whole area.
class AlignmentCell : public QAbstractButton {
public:
    AlignmentCell(const WidgetAlignmentSelector& selector, WidgetAlignment alignment, QWidget* parent)
        : QAbstractButton(parent), selector_(selector), alignment_(alignment) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAccessibleName(QString::number(static_cast<int>(alignment)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(selector_.cellColor(alignment_));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight).darker(130), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }

private:
    const WidgetAlignmentSelector& selector_;
    WidgetAlignment alignment_;
};

} // namespace

WidgetAlignmentSelector::WidgetAlignmentSelector(std::vector<WidgetAlignableCommon*> sources, QWidget* parent)
    : FormRow(QString(), parent), grid_(new QWidget(this)) {
    for (auto* source : sources) {
        sources_.emplace_back(source);
        refreshOn(source, &WidgetAlignableCommon::alignmentChanged);
    }
    grid_->setObjectName(QStringLiteral("alignmentGrid"));
    grid_->setFixedSize(gridSide, gridSide);
    auto* layout = new QGridLayout(grid_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cellSpacing);
    for (const auto alignment : allWidgetAlignments()) {
        auto* button = new AlignmentCell(*this, alignment, grid_);
        cells_[static_cast<std::size_t>(alignment) - 1] = button;
        layout->addWidget(button, row(alignment), column(alignment));
        connect(button, &QAbstractButton::clicked, this, [this, alignment] { choose(alignment); });
    }
    // Centred in the row.
    auto* holder = new QWidget(this);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 2, 0, 2);
    centred->addStretch(1);
    centred->addWidget(grid_);
    centred->addStretch(1);
    setContent(holder);
    refresh();
}

std::optional<WidgetAlignment> WidgetAlignmentSelector::commonAlignment() const {
    std::set<WidgetAlignment> used;
    for (const auto& source : sources_) {
        if (source) used.insert(source->alignment());
    }
    if (used.size() == 1) return *used.begin();
    return std::nullopt;
}

QColor WidgetAlignmentSelector::cellColor(WidgetAlignment alignment) const {
    const QColor accent = palette().color(QPalette::Highlight);
    if (commonAlignment() == alignment) return accent;
    for (const auto& source : sources_) {
        if (source && source->alignment() == alignment) {
            QColor faded = accent;
            faded.setAlphaF(0.6f);
            return faded;
        }
    }
    return palette().color(QPalette::PlaceholderText);
}

QAbstractButton* WidgetAlignmentSelector::cell(WidgetAlignment alignment) const {
    return cells_[static_cast<std::size_t>(alignment) - 1];
}

void WidgetAlignmentSelector::choose(WidgetAlignment alignment) {
    for (const auto& source : sources_) {
        if (source) source->setAlignment(alignment);
    }
    refresh();
}

void WidgetAlignmentSelector::refresh() {
    std::vector<WidgetAlignableCommon*> live;
    for (const auto& source : sources_) {
        if (source) live.push_back(source.data());
    }
    setLabelText(labelMarkingMixed(localized("WIDGET_COMMON_ALIGNMENT_LABEL"), live,
                                   [](const WidgetAlignableCommon* s) { return s->alignment(); }));
    grid_->update();
    for (auto* cell : cells_) cell->update();
}

} // namespace kestrin
