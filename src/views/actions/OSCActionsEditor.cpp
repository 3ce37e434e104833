/*
 * Shows the OSC actions id and a table of the commands that go with it. The editor puts the table
 * below the id row in the regular layout and behind a link that opens a page in the compact one.
 * The table has one section per command group and is made as tall as its content, so that only the
 * scroll area around it moves up and down. Each section therefore shifts its own title: scrolling,
 * resizing and laying out the grid lead to pin. A change of the settings rebuilds the table only
 * when the effective id differs.
 */
#include "views/actions/OSCActionsEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsTexts.h"
#include "models/settings/PortableSettings.h"
#include "app/ui/MainInspectorPage.h"
#include "views/common/TextStyle.h"
#include "views/connections/ConnectionEditorPages.h"
#include "views/forms/FormRow.h"
#include "views/forms/StepperRow.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>

namespace kestrin {

namespace {
using Row = OSCActionsCommandHelpRow;
// The single place for the id's range: idRow_ takes its limits as well as its formatter from here.
const IntegerFormatter oscActionsIdFormatter(1, 999);

QString argumentTypeLabel(Row::ArgumentType type) {
    return localized(type == Row::ArgumentType::string ? "ACTIONS_COMMON_OSC_ARGUMENT_TYPE_STRING_LABEL"
                                                       : "ACTIONS_COMMON_OSC_ARGUMENT_TYPE_INTEGER_LABEL");
}

// Gives the five texts of a line in column order, which refresh reads by index 0 to 4. A missing
// type, example or note becomes a space, while a missing argument has a wording of its own.
std::vector<QString> cells(const Row& row) {
    const QString blank = QStringLiteral(" ");
    return {QString::fromStdString(row.method),
            localized(row.argumentKey ? row.argumentKey->c_str() : "ACTIONS_COMMON_OSC_LIST_ARGUMENT_NONE_LABEL"),
            row.argumentType ? argumentTypeLabel(*row.argumentType) : blank,
            row.example ? QString::fromStdString(*row.example) : blank,
            row.notesKey ? localized(row.notesKey->c_str()) : blank};
}

// Method, argument and type keep their widths; example and notes take the
// rest, at least 100 each.
constexpr int columnWidths[] = {140, 80, 90, 100, 100};
// Columns 0 to 2 get a fixed width, 3 and 4 stretch. The minimums add up to 140 + 80 + 90 + 100 +
// 100 = 510, so the table needs at least that width.
constexpr int fixedColumns = 3;
// Only the section's title stays at the top while its rows scroll; the
// row of headings scrolls with them.
constexpr int pinnedRows = 1;

// The scroll view the widget is shown in: the nearest around it.
QAbstractScrollArea* enclosingScrollArea(QWidget* widget) {
    // Starts at the parent, so a widget that is itself a scroll area does not find itself.
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(parent);
        // A child of a scroll area can also sit beside the viewport, where it does not move with
        // the content; the search then goes on outwards.
        if (area && area->viewport()->isAncestorOf(widget)) return area;
    }
    return nullptr;
}
} // namespace

OSCActionsInfoItem::OSCActionsInfoItem(const QString& text, bool heading, QWidget* parent)
    : QLabel(text, parent), heading_(heading) {
    // Keeps characters such as < in a text from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(4);
    // At the leading edge, halfway down a row that another cell makes taller.
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont caption = TextStyle::font(TextStyle::Style::caption, font());
    caption.setBold(heading);
    setFont(caption);
    if (heading) {
        QPalette accent = palette();
        accent.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
        setPalette(accent);
    }
}

void OSCActionsInfoItem::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 2));
    // The pen is 2 wide and centred on the outline, so the rectangle is drawn 1 further in. For a
    // label 100 wide the lines are centred at 1 and 99 and cover 0 to 2 and 98 to 100; without the
    // inset, half of each would be cut off.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

namespace {
// A grid that tells when it has placed its cells, which puts a pinned
// header back to its own place.
class LaidOutGrid : public QGridLayout {
public:
    LaidOutGrid(QWidget* parent, std::function<void()> laidOut) : QGridLayout(parent), laidOut_(std::move(laidOut)) {}
    void setGeometry(const QRect& rect) override {
        QGridLayout::setGeometry(rect);
        // Called after the base class, so that the callback finds the cells where the grid has put
        // them.
        laidOut_();
    }

private:
    std::function<void()> laidOut_;
};
} // namespace

OSCActionsInfoSection::OSCActionsInfoSection(QWidget* parent)
    : QWidget(parent), grid_(new LaidOutGrid(this, [this] {
          // A fresh placement undoes the shift, so counting restarts at zero before pin. With an
          // old shift of 40 kept, a title back at y 0 would be taken to belong at -40.
          shift_ = 0;
          pin();
      })) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    for (int column = 0; column < 5; ++column) {
        grid_->setColumnMinimumWidth(column, columnWidths[column]);
        grid_->setColumnStretch(column, column >= fixedColumns ? 1 : 0);
    }
}

// A null area is allowed: pin then works out an offset of 0 and moves a shifted title back.
void OSCActionsInfoSection::setScrollArea(QAbstractScrollArea* area) {
    area_ = area;
    pin();
}

// Keeps the title at the top of the visible part while its section scrolls past. In a section 400
// high with a title from 0 to 30, scrolling 120 past the section's top gives clamp(120, 0, 370) =
// 120. At 390 the offset stops at 370, so the title leaves together with the end of its section.
// It moves by the difference to the current shift, so repeated calls do not add up.
void OSCActionsInfoSection::pin() {
    // The title's own place: where the grid put it, before any shift.
    std::vector<QWidget*> header;
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (int i = 0; i < grid_->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid_->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QWidget* cell = grid_->itemAt(i)->widget();
        // Passes over the headings in row 1 and the commands below them, which scroll as usual.
        if (row >= pinnedRows || !cell) continue;
        header.push_back(cell);
        top = std::min(top, cell->y() - shift_);
        // QRect's bottom() is the last row of pixels inside, hence the + 1: a title at y 0 and 30
        // high gives 29 + 1 = 30.
        bottom = std::max(bottom, cell->geometry().bottom() + 1 - shift_);
    }
    // A section whose title has not been added yet has nothing to move.
    if (header.empty()) return;
    int offset = 0;
    // mapFrom needs the viewport to be an ancestor of this widget, so that is checked first.
    if (area_ && area_->viewport()->isAncestorOf(this)) {
        const int viewportTop = mapFrom(area_->viewport(), QPoint(0, 0)).y();
        // The inner max keeps the upper limit from falling below 0, since clamp requires its
        // limits in order.
        offset = std::clamp(viewportTop - top, 0, std::max(0, height() - bottom));
    }
    if (offset == shift_) return;
    for (QWidget* cell : header) {
        cell->move(cell->x(), cell->y() + offset - shift_);
        // The rows are siblings added after the title and would otherwise be painted over it.
        cell->raise();
    }
    shift_ = offset;
}

OSCActionsInfo::OSCActionsInfo(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document), table_(new QScrollArea(this)), content_(new QWidget) {
    setObjectName("oscActionsInfo");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_->setObjectName("oscActionsInfoTable");
    table_->setFrameShape(QFrame::NoFrame);
    // The table is sized here: as wide as the room or its columns need,
    // as tall as its rows are at that width.
    table_->setWidgetResizable(false);
    // fitHeight gives the table its full height, so there is nothing for it to scroll up or down.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    table_->setWidget(content_);
    layout->addWidget(table_);
    connect(&document_, &PortableSettings::actionsChanged, this, &OSCActionsInfo::refresh);
    refresh();
}

void OSCActionsInfo::refresh() {
    const auto actionsId = document_.actions().effectiveOSCActionsId();
    // actionsChanged also comes for edits that leave the id alone; those must not tear the table
    // down. On the first call shownId_ is empty, so the table gets built.
    if (shownId_ && *shownId_ == actionsId) return;
    shownId_ = actionsId;
    // Deleted at once, which also takes them out of the column layout. With deleteLater, fitHeight
    // at the end would still count the old sections.
    for (auto* section : sections_) delete section;
    sections_.clear();
    rowTexts_.clear();
    // The groups appear in this order, and the id goes into the help of each.
    const std::pair<const char*, std::vector<Row>> groups[] = {
        {"ACTIONS_COMMON_OSC_LIST_RECORDING_SECTION_TITLE", OSCActionsProcessor::recordCommandHelp(actionsId)},
        {"ACTIONS_COMMON_OSC_LIST_SHOW_SECTION_TITLE", OSCActionsProcessor::showCommandHelp(actionsId)},
        {"ACTIONS_COMMON_OSC_LIST_COMPOSITION_SECTION_TITLE", OSCActionsProcessor::compositionCommandHelp(actionsId)},
        {"ACTIONS_COMMON_OSC_LIST_SYSTEM_SECTION_TITLE", OSCActionsProcessor::systemCommandHelp(actionsId)},
    };
    const auto place = [](QGridLayout* grid, QWidget* cell, int line, int column) {
        if (column < fixedColumns) cell->setFixedWidth(columnWidths[column]);
        grid->addWidget(cell, line, column);
    };
    for (const auto& [titleKey, rows] : groups) {
        auto* section = new OSCActionsInfoSection(content_);
        QGridLayout* grid = section->grid();
        auto* title = new QLabel(localized(titleKey), section);
        title->setTextFormat(Qt::PlainText);
        // Rows scroll under the pinned title: it hides them.
        title->setAutoFillBackground(true);
        QFont headline = title->font();
        headline.setBold(true);
        title->setFont(headline);
        // The first title stands at the top; the others at the style's own padding.
        const int above = sections_.empty() ? 0 : style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, this);
        title->setContentsMargins(0, above, 0, 4);
        // Row 0, the one pin moves, holds the title across all five columns. The headings take row
        // 1 and the commands start at row 2.
        grid->addWidget(title, 0, 0, 1, 5);
        int column = 0;
        for (const char* key : {"ACTIONS_COMMON_OSC_LIST_METHOD_LABEL", "ACTIONS_COMMON_OSC_LIST_ARGUMENT_LABEL",
                                "ACTIONS_COMMON_OSC_LIST_ARGUMENT_TYPE_LABEL", "ACTIONS_COMMON_OSC_LIST_EXAMPLE_LABEL",
                                "ACTIONS_COMMON_OSC_LIST_NOTES_LABEL"}) {
            place(grid, new OSCActionsInfoItem(localized(key), true, section), 1, column);
            ++column;
        }
        int line = 2;
        for (const auto& row : rows) {
            const auto texts = cells(row);
            for (int c = 0; c < 5; ++c) place(grid, new OSCActionsInfoItem(texts[c], false, section), line, c);
            rowTexts_.push_back(texts);
            ++line;
        }
        // The cast relies on the constructor having given content_ a QVBoxLayout.
        static_cast<QVBoxLayout*>(content_->layout())->addWidget(section);
        // followed_ is null until the table is first shown, when followScrolling hands the area to
        // the sections. Sections made by a later rebuild get it here.
        section->setScrollArea(followed_);
        sections_.push_back(section);
    }
    fitHeight();
}

void OSCActionsInfo::fitHeight() {
    // The table is as tall as its content: only the page around it scrolls
    // up and down, and a sideways scroll bar adds its own height.
    QLayout* column = content_->layout();
    // With a viewport of 400 and columns that need 510, the content becomes 510 wide and the table
    // adds the height of the sideways bar. With a viewport of 600 the content fills it and no bar
    // is counted.
    const int width = std::max(table_->viewport()->width(), column->totalMinimumSize().width());
    // The cells wrap their words, so the height has to be asked for at the chosen width.
    const int height =
        column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
    content_->resize(width, height);
    const QScrollBar* sideways = table_->horizontalScrollBar();
    table_->setFixedHeight(height + (width > table_->viewport()->width() ? sideways->sizeHint().height() : 0));
}

void OSCActionsInfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The search for the scroll area waits until now because the widget can be built before it is
    // put inside one. Pinning comes last, since it needs both the area and the final height.
    followScrolling();
    fitHeight();
    pinHeaders();
}

void OSCActionsInfo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sideways scroll bar comes and goes with the width.
    QTimer::singleShot(0, this, [this] {
        // Runs after the resize event is over, because fitHeight changes the table's height and
        // can so cause another resize. The titles follow, as their furthest shift depends on the
        // section's height.
        fitHeight();
        pinHeaders();
    });
}

void OSCActionsInfo::followScrolling() {
    auto* area = enclosingScrollArea(this);
    // Each show comes through here; without this return, showing the widget again would connect
    // the same scroll bar twice.
    if (area == followed_) return;
    // Cuts only the ties from the old scroll bar to this widget and leaves the bar's other
    // listeners alone.
    if (followed_) disconnect(followed_->verticalScrollBar(), nullptr, this, nullptr);
    followed_ = area;
    if (area) connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &OSCActionsInfo::pinHeaders);
    for (auto* section : sections_) section->setScrollArea(area);
}

void OSCActionsInfo::pinHeaders() {
    for (auto* section : sections_) section->pin();
}

OSCActionsEditor::OSCActionsEditor(PortableSettings& document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName("oscActionsEditor");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The form, under the page the compact layout opens over it.
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new ConnectionEditorPages(form, this);
    outer->addWidget(pages_);
    auto* section = new FormSection(QString(), form);
    StepperRow::Options options;
    options.keyboardHint = KeyboardHint::numberPad;
    // Both this binding and the one for the id read the document when asked and write through
    // editActions, so the document holds the value.
    options.toggleValue = Binding<bool>{[this] { return document_.actions().useOSCActionsId; },
                                        [this](const bool& on) {
                                            document_.editActions([on](ActionsSettings& a) { a.useOSCActionsId = on; });
                                        }};
    idRow_ = new StepperRow(localized("ACTIONS_COMMON_OSC_ACTIONS_ID_LABEL"),
                            localized("ACTIONS_COMMON_OSC_ACTIONS_ID_PLACEHOLDER"),
                            {[this] { return document_.actions().oscActionsId; },
                             [this](const std::int64_t& id) {
                                 document_.editActions([id](ActionsSettings& a) { a.oscActionsId = id; });
                             }},
                            oscActionsIdFormatter.minimum(), oscActionsIdFormatter.maximum(), oscActionsIdFormatter,
                            options);
    idRow_->setObjectName("oscActionsIdRow");
    section->addRow(idRow_);
    layout->addWidget(section);
    // In the regular layout, in a section of its own without header or footer.
    infoSection_ = new FormSection(QString(), form);
    info_ = new OSCActionsInfo(document_, infoSection_);
    infoSection_->addWidget(info_);
    layout->addWidget(infoSection_);
    // The compact layout's link is a row of a section of its own, its title
    // where the labels of the rows above start.
    linkSection_ = new FormSection(QString(), form);
    link_ = new QPushButton(localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_BUTTON_TITLE") + QStringLiteral("  \u203A"),
                            linkSection_);
    link_->setObjectName("oscActionsInfoLink");
    link_->setFlat(true);
    link_->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 0px;"));
    linkSection_->addWidget(link_);
    // The regular layout is the starting state; setHorizontalSizeClass swaps the link and the
    // table.
    linkSection_->setVisible(false);
    layout->addWidget(linkSection_);
    connect(link_, &QPushButton::clicked, this, [this] {
        // Each click builds a new page with a table of its own, which follows actionsChanged
        // itself; info_ stays in its section.
        auto* page = new FormSection(QString());
        page->addWidget(new OSCActionsInfo(document_, page));
        pages_->push(localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_NAVIGATION_TITLE"), page);
    });
    connect(&document_, &PortableSettings::actionsChanged, this, &OSCActionsEditor::refresh);
    refresh();
}

void OSCActionsEditor::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    // An empty class counts as regular. Open pages are closed on each call, even if the class
    // stays the same, and then exactly one of table and link is set to show.
    const bool compact = sizeClass == HorizontalSizeClass::compact;
    while (pages_->topPage()) pages_->pop();
    infoSection_->setVisible(!compact);
    linkSection_->setVisible(compact);
}

void OSCActionsEditor::refresh() {
    const auto& actions = document_.actions();
    // The caption names the id only while it is in use: with the toggle on and id 7 it is the
    // active text for 7, with it off the inactive text, whatever the id.
    idRow_->setCaption(actions.useOSCActionsId
                           ? Texts::actionsCommonOscActionsIdActiveInfo(actions.oscActionsId)
                           : LocalizedStringResource::plain("ACTIONS_COMMON_OSC_ACTIONS_ID_INACTIVE_INFO"));
    idRow_->refresh();
}

} // namespace kestrin
