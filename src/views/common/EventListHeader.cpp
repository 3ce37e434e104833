#include "views/common/EventListHeader.h"

#include "views/common/EventListRow.h"

#include "views/common/ConnectionStatusStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace kestrin {

InspectorEventsHeader::InspectorEventsHeader(EventStore& store, QWidget* parent)
    : QWidget(parent), store_(&store), severity_(new QComboBox(this)), category_(new QComboBox(this)),
      clear_(new QPushButton(localized("EVENT_CLEAR_BUTTON_LABEL"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    severity_->setAccessibleName(localized("EVENT_SEVERITY_FILTER_LABEL"));
    category_->setAccessibleName(localized("EVENT_CATEGORY_FILTER_LABEL"));
    severity_->addItem(localized("EVENT_FILTER_ALL"), -1);
    for (const auto severity : allAppEventSeverities()) {
        const QIcon icon(ConnectionStatusStyle::symbol(eventSymbol(severity), palette().color(QPalette::WindowText), QSize(14, 14)));
        severity_->addItem(icon, label(severity).resolved(), static_cast<int>(severity));
    }
    category_->addItem(localized("EVENT_FILTER_ALL"), -1);
    for (const auto category : allAppEventCategories())
        category_->addItem(label(category).resolved(), static_cast<int>(category));
    // The small control size: 11 points where the regular size is 13.
    for (auto* control :
         {static_cast<QWidget*>(severity_), static_cast<QWidget*>(category_), static_cast<QWidget*>(clear_)}) {
        QFont small = control->font();
        small.setPointSizeF(small.pointSizeF() * smallControlScale);
        control->setFont(small);
    }
    row->addWidget(severity_);
    row->addWidget(category_);
    row->addSpacing(8);
    row->addStretch(1);
    row->addWidget(clear_);

    connect(severity_, &QComboBox::activated, this, [this](int index) {
        if (!store_) return;
        const int raw = severity_->itemData(index).toInt();
        store_->setSelectedSeverity(raw < 0 ? std::nullopt : appEventSeverityFromRaw(raw));
    });
    connect(category_, &QComboBox::activated, this, [this](int index) {
        if (!store_) return;
        const int raw = category_->itemData(index).toInt();
        const auto& all = allAppEventCategories();
        store_->setSelectedCategory(raw < 0 || raw >= int(all.size()) ? std::nullopt
                                                                       : std::optional(all[std::size_t(raw)]));
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (store_) store_->clear();
    });
    connect(&store, &EventStore::eventsChanged, this, &InspectorEventsHeader::redraw);
    connect(&store, &EventStore::selectedSeverityChanged, this, &InspectorEventsHeader::redraw);
    connect(&store, &EventStore::selectedCategoryChanged, this, &InspectorEventsHeader::redraw);
    redraw();
}

void InspectorEventsHeader::redraw() {
    if (!store_) return;
    clear_->setEnabled(!store_->events().empty());
    const auto severity = store_->selectedSeverity();
    severity_->setCurrentIndex(severity_->findData(severity ? static_cast<int>(*severity) : -1));
    const auto category = store_->selectedCategory();
    category_->setCurrentIndex(category_->findData(category ? static_cast<int>(*category) : -1));
}

} // namespace kestrin
