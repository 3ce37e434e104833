#include "views/common/EventListView.h"

#include "views/common/EventListRow.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin {

InspectorEventsView::InspectorEventsView(EventStore& store, QWidget* parent)
    : QWidget(parent), store_(&store), pages_(new QStackedLayout(this)), scroll_(new QScrollArea(this)),
      rowsLayout_(nullptr), placeholder_(new QWidget(this)) {
    auto* content = new QWidget;
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(4, 4, 4, 4);
    rowsLayout_->setSpacing(0);
    rowsLayout_->addStretch(1);
    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* placeholderLayout = new QVBoxLayout(placeholder_);
    placeholderLayout->addStretch(1);
    auto* symbol = new QLabel(placeholder_);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(ConnectionStatusStyle::symbol(AppSymbol::events, ConnectionStatusStyle::secondary(), QSize(32, 32)));
    auto* title = new QLabel(localized("EVENT_EMPTY_TITLE"), placeholder_);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    placeholderLayout->addWidget(symbol);
    placeholderLayout->addWidget(title);
    placeholderLayout->addStretch(1);

    pages_->addWidget(scroll_);
    pages_->addWidget(placeholder_);

    connect(&store, &EventStore::eventsChanged, this, &InspectorEventsView::rebuild);
    connect(&store, &EventStore::selectedSeverityChanged, this, &InspectorEventsView::rebuild);
    connect(&store, &EventStore::selectedCategoryChanged, this, &InspectorEventsView::rebuild);
    rebuild();
}

std::vector<EventRow*> InspectorEventsView::rows() const {
    std::vector<EventRow*> result;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* row = qobject_cast<EventRow*>(rowsLayout_->itemAt(i)->widget())) result.push_back(row);
    return result;
}

bool InspectorEventsView::showsPlaceholder() const { return pages_->currentWidget() == placeholder_; }

void InspectorEventsView::rebuild() {
    const auto events = store_ ? store_->filteredEvents() : std::vector<AppEvent>{};
    // Take the rows out, keep the stretch at the end. The layout items go
    // too: a row's size changes reach only the item made first for it.
    while (rowsLayout_->count() > 1) delete rowsLayout_->takeAt(0);
    QHash<QUuid, EventRow*> kept;
    int position = 0;
    for (const auto& event : events) {
        auto* row = rowsById_.take(event.id);
        if (!row) {
            row = new EventRow(event, scroll_->widget());
            connect(row, &EventRow::toggleRequested, this, &InspectorEventsView::toggle);
        }
        row->setExpanded(expandedEvent_ && *expandedEvent_ == row->event());
        kept.insert(event.id, row);
        rowsLayout_->insertWidget(position++, row);
    }
    // Rows of events trimmed, cleared or filtered out.
    for (auto* gone : std::as_const(rowsById_)) delete gone;
    rowsById_ = std::move(kept);
    pages_->setCurrentWidget(events.empty() ? placeholder_ : static_cast<QWidget*>(scroll_));
}

void InspectorEventsView::collapseAll() {
    expandedEvent_.reset();
    for (auto* row : std::as_const(rowsById_)) row->setExpanded(false);
}

void InspectorEventsView::toggle(const QUuid& id) {
    auto* row = rowsById_.value(id);
    if (!row) return;
    if (expandedEvent_ && *expandedEvent_ == row->event()) {
        expandedEvent_.reset();
    } else {
        expandedEvent_ = row->event();
    }
    // A click opens and closes the rows with the default motion.
    for (auto* each : std::as_const(rowsById_))
        each->setExpanded(expandedEvent_ && *expandedEvent_ == each->event(), true);
}

} // namespace kestrin
