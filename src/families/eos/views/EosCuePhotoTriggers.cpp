#include "families/eos/views/EosCuePhotoTriggers.h"

#include "foundation/LocalizedStringResource.h"
#include "families/eos/model/EosConnection.h"
#include "models/network/cuephoto/CuePhotoCueListTrigger.h"
#include "families/eos/model/EosTexts.h"
#include "views/common/AccentCheckBox.h"
#include "views/forms/FormStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

QLabel* headline(const QString& title, QWidget* parent) {
    auto* label = FormStyle::plainLabel(title, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

QWidget* trailing(QWidget* content) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(content);
    return box;
}

QString cuePhotoTriggerSummary(const CuePhotoCueListTrigger& trigger) {
    QStringList parts;
    if (trigger.onExecute()) parts << text("CONNECTION_COMMON_CUE_PHOTO_EXECUTE_LABEL");
    if (trigger.onComplete()) parts << text("CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL");
    if (trigger.onStomp()) parts << text("CONNECTION_COMMON_CUE_PHOTO_STOMP_LABEL");
    return parts.join(QStringLiteral(", "));
}

ConnectionCuePhotoCueListItem::ConnectionCuePhotoCueListItem(std::shared_ptr<CuePhotoCueListTrigger> trigger,
                                                             QGridLayout& grid, int gridRow, QWidget* parent)
    : QObject(parent), trigger_(trigger), id_(trigger->id()) {
    cueList_ = FormStyle::plainLabel(QString::number(trigger->cueList()), parent);
    cueList_->setObjectName(QStringLiteral("cueListNumber"));
    grid.addWidget(cueList_, gridRow, 0, Qt::AlignLeading | Qt::AlignVCenter);
    const auto box = [&](const char* key, const char* name, int column, auto setter) {
        auto* check = new QCheckBox(FormStyle::buttonText(text(key)), parent);
        check->setObjectName(QString::fromLatin1(name));
        // Tinted: the mark in the accent colour, the title in the text's; greyed while off.
        QPalette tinted = check->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            tinted.setColor(group, QPalette::Text, tinted.color(group, QPalette::Highlight));
        check->setPalette(tinted);
        grid.addWidget(check, gridRow, column, Qt::AlignCenter);
        // Only a click writes; the trigger saves the document itself.
        connect(check, &QCheckBox::clicked, this, [this, setter](bool on) {
            if (auto locked = trigger_.lock()) ((*locked).*setter)(on);
            refresh();
        });
        return check;
    };
    execute_ = box("CONNECTION_COMMON_CUE_PHOTO_EXECUTE_LABEL", "onExecute", 1, &CuePhotoCueListTrigger::setOnExecute);
    complete_ =
        box("CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL", "onComplete", 2, &CuePhotoCueListTrigger::setOnComplete);
    stomp_ = box("CONNECTION_COMMON_CUE_PHOTO_STOMP_LABEL", "onStomp", 3, &CuePhotoCueListTrigger::setOnStomp);
    connect(trigger.get(), &CuePhotoCueListTrigger::changed, this, &ConnectionCuePhotoCueListItem::refresh);
    connect(trigger.get(), &CuePhotoCueListTrigger::cueListChanged, this, &ConnectionCuePhotoCueListItem::refresh);
    refresh();
}

ConnectionCuePhotoCueListItem::~ConnectionCuePhotoCueListItem() {
    delete cueList_;
    delete execute_;
    delete complete_;
    delete stomp_;
}

void ConnectionCuePhotoCueListItem::refresh() {
    const auto trigger = trigger_.lock();
    if (!trigger) return;
    cueList_->setText(QString::number(trigger->cueList()));
    const auto show = [](QCheckBox* check, bool on) {
        if (check->isChecked() != on) check->setChecked(on);
    };
    show(execute_, trigger->onExecute());
    show(complete_, trigger->onComplete());
    show(stomp_, trigger->onStomp());
}

EosConnectionCuePhotoTriggers::EosConnectionCuePhotoTriggers(EosConnection& connection, QWidget* parent)
    : FormRow(text("CONNECTION_EOS_CUE_PHOTO_TRIGGERS_LABEL"), parent), connection_(&connection),
      gridBox_(new QWidget), gridLayout_(new QGridLayout(gridBox_)) {
    setObjectName(QStringLiteral("cuePhotoTriggers"));
    gridBox_->setObjectName(QStringLiteral("cuePhotoTriggersGrid"));
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->addWidget(headline(text("CONNECTION_EOS_CUE_PHOTO_TRIGGER_CUE_LIST_COLUMN_TITLE"), gridBox_), 0, 0,
                           Qt::AlignLeading | Qt::AlignVCenter);
    gridLayout_->addWidget(headline(text("CONNECTION_EOS_CUE_PHOTO_TRIGGER_TRIGGERS_COLUMN_TITLE"), gridBox_), 0, 1, 1,
                           3, Qt::AlignTrailing | Qt::AlignVCenter);
    setContent(gridBox_);
    refreshOn(&connection, &ConnectionBase::settingsChanged);
    refresh();
}

EosConnectionCuePhotoTriggers::~EosConnectionCuePhotoTriggers() = default;

void EosConnectionCuePhotoTriggers::rebuild() {
    if (!connection_) return;
    items_.clear();
    shownIds_.clear();
    int gridRow = 1;
    for (const auto& trigger : connection_->cuePhotoCueListTriggers()) {
        shownIds_.push_back(trigger->id());
        items_.push_back(std::make_unique<ConnectionCuePhotoCueListItem>(trigger, *gridLayout_, gridRow++, gridBox_));
    }
}

void EosConnectionCuePhotoTriggers::refresh() {
    if (!connection_) return;
    std::vector<QUuid> ids;
    for (const auto& trigger : connection_->cuePhotoCueListTriggers()) ids.push_back(trigger->id());
    if (ids != shownIds_) rebuild();
    // Off greys the grid out; the switches keep their values.
    setEnabled(connection_->cuePhotoEnabled());
}

// ---- Compact ----

ConnectionCuePhotoTriggerPage::ConnectionCuePhotoTriggerPage(std::shared_ptr<CuePhotoCueListTrigger> trigger,
                                                             QWidget* parent)
    : QWidget(parent), trigger_(trigger) {
    setObjectName(QStringLiteral("cuePhotoTriggerPage"));
    auto* section = new FormSection(QString(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);
    layout->addStretch(1);
    using Setter = void (CuePhotoCueListTrigger::*)(bool);
    const std::pair<const char*, Setter> rows[] = {
        {"CONNECTION_COMMON_CUE_PHOTO_EXECUTE_LABEL", &CuePhotoCueListTrigger::setOnExecute},
        {"CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL", &CuePhotoCueListTrigger::setOnComplete},
        {"CONNECTION_COMMON_CUE_PHOTO_STOMP_LABEL", &CuePhotoCueListTrigger::setOnStomp},
    };
    for (const auto& [key, setter] : rows) {
        auto* toggle = new AccentCheckBox(FormStyle::buttonText(text(key)));
        // As wide as its label: the room beside it takes no click.
        toggle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        section->addWidget(toggle);
        toggles_.push_back(toggle);
        connect(toggle, &QCheckBox::clicked, this, [this, setter = setter](bool on) {
            if (auto locked = trigger_.lock()) ((*locked).*setter)(on);
            refresh();
        });
    }
    connect(trigger.get(), &CuePhotoCueListTrigger::changed, this, &ConnectionCuePhotoTriggerPage::refresh);
    refresh();
}

void ConnectionCuePhotoTriggerPage::refresh() {
    const auto trigger = trigger_.lock();
    if (!trigger) return;
    const bool values[] = {trigger->onExecute(), trigger->onComplete(), trigger->onStomp()};
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i]->isChecked() != values[i]) toggles_[i]->setChecked(values[i]);
}

EosConnectionCuePhotoTriggersCompact::EosConnectionCuePhotoTriggersCompact(EosConnection& connection, Push push,
                                                                           QWidget* parent)
    : QWidget(parent), connection_(&connection), push_(std::move(push)) {
    setObjectName(QStringLiteral("cuePhotoTriggersCompact"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headline(text("CONNECTION_EOS_CUE_PHOTO_TRIGGER_COMBINED_COLUMN_TITLE"), this), 0,
                      Qt::AlignLeading);
    auto* rows = new QWidget(this);
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    connect(&connection, &ConnectionBase::settingsChanged, this, &EosConnectionCuePhotoTriggersCompact::refresh);
    refresh();
}

void EosConnectionCuePhotoTriggersCompact::rebuild() {
    if (!connection_) return;
    while (auto* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    links_.clear();
    triggers_.clear();
    shownIds_.clear();
    for (const auto& trigger : connection_->cuePhotoCueListTriggers()) {
        shownIds_.push_back(trigger->id());
        triggers_.push_back(trigger);
        auto* row = new FormRow(QString::number(trigger->cueList()));
        auto* link = new QPushButton;
        link->setObjectName(QStringLiteral("triggerLink"));
        link->setFlat(true);
        row->setContent(trailing(link));
        rows_->addWidget(row);
        links_.push_back(link);
        std::weak_ptr<CuePhotoCueListTrigger> weak = trigger;
        connect(link, &QPushButton::clicked, this, [this, weak] {
            const auto locked = weak.lock();
            if (!locked || !push_) return;
            push_(Texts::connectionCommonCuePhotoTriggerNavigationViewTitle(locked->cueList()).resolved(),
                  new ConnectionCuePhotoTriggerPage(locked));
        });
        connect(trigger.get(), &CuePhotoCueListTrigger::changed, this, &EosConnectionCuePhotoTriggersCompact::refresh,
                Qt::UniqueConnection);
    }
}

void EosConnectionCuePhotoTriggersCompact::refresh() {
    if (!connection_) return;
    std::vector<QUuid> ids;
    for (const auto& trigger : connection_->cuePhotoCueListTriggers()) ids.push_back(trigger->id());
    if (ids != shownIds_) rebuild();
    for (std::size_t i = 0; i < links_.size(); ++i) {
        if (const auto trigger = triggers_[i].lock())
            links_[i]->setText(FormStyle::buttonText(cuePhotoTriggerSummary(*trigger)) + QStringLiteral("  \u203A"));
    }
}

} // namespace kestrin
