/*
 * Shows a connection's cue list triggers as a grid, one line per trigger with its number and three
 * check boxes. The outer row compares trigger ids and rebuilds the lines only when that list
 * changes; each line listens to its own trigger for new values. A click goes to the trigger, and
 * the line then reads the trigger back, so the boxes show what is stored.
 */
#include "views/connections/eos/EosCuePhotoTriggers.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/connections/eos/EosConnection.h"
#include "models/network/cuephoto/CuePhotoCueListTrigger.h"
#include "views/forms/FormStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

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

// The parts come in a fixed order, whatever order they were switched on in. Execute and stomp give
// the two labels joined by a comma, and no flag at all gives an empty string.
QString cuePhotoTriggerSummary(const CuePhotoCueListTrigger& trigger) {
    QStringList parts;
    if (trigger.onExecute()) parts << text("CONNECTION_COMMON_CUE_PHOTO_EXECUTE_LABEL");
    if (trigger.onComplete()) parts << text("CONNECTION_COMMON_CUE_PHOTO_COMPLETE_LABEL");
    if (trigger.onStomp()) parts << text("CONNECTION_COMMON_CUE_PHOTO_STOMP_LABEL");
    return parts.join(QStringLiteral(", "));
}

// The line is a plain QObject, not a widget: it puts its label and boxes straight into the shared
// grid so that the columns line up across lines. It must be given a live trigger, but afterwards
// locks its reference before each use and so does not keep the trigger alive.
ConnectionCuePhotoCueListItem::ConnectionCuePhotoCueListItem(std::shared_ptr<CuePhotoCueListTrigger> trigger,
                                                             QGridLayout& grid, int gridRow, QWidget* parent)
    : QObject(parent), trigger_(trigger), id_(trigger->id()) {
    cueList_ = FormStyle::plainLabel(QString::number(trigger->cueList()), parent);
    cueList_->setObjectName(QStringLiteral("cueListNumber"));
    grid.addWidget(cueList_, gridRow, 0, Qt::AlignLeading | Qt::AlignVCenter);
    // The setter is passed as a member function pointer, so one helper serves the three boxes.
    const auto box = [&](const char* key, const char* name, int column, auto setter) {
        auto* check = new QCheckBox(FormStyle::buttonText(text(key)), parent);
        check->setObjectName(QString::fromLatin1(name));
        grid.addWidget(check, gridRow, column, Qt::AlignCenter);
        // Only a click writes; the trigger saves the document itself.
        connect(check, &QCheckBox::clicked, this, [this, setter](bool on) {
            // clicked is not emitted by setChecked(), so refresh() can move a box without writing
            // the value back. If the trigger is gone, the click changes nothing stored.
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

// The label and boxes are children of the grid's widget, not of this object. Without these deletes
// an old line would stay visible under the new one after a rebuild.
ConnectionCuePhotoCueListItem::~ConnectionCuePhotoCueListItem() {
    delete cueList_;
    delete execute_;
    delete complete_;
    delete stomp_;
}

void ConnectionCuePhotoCueListItem::refresh() {
    const auto trigger = trigger_.lock();
    // With the trigger gone, the line keeps its last values until the outer row rebuilds.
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
    : FormRow(text("CONNECTION_EOS_CUE_PHOTO_TRIGGERS_LABEL"), parent), connection_(connection),
      gridBox_(new QWidget), gridLayout_(new QGridLayout(gridBox_)) {
    setObjectName(QStringLiteral("cuePhotoTriggers"));
    gridBox_->setObjectName(QStringLiteral("cuePhotoTriggersGrid"));
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->addWidget(headline(text("CONNECTION_EOS_CUE_PHOTO_TRIGGER_CUE_LIST_COLUMN_TITLE"), gridBox_), 0, 0,
                           Qt::AlignLeading | Qt::AlignVCenter);
    // The heading spans columns 1 to 3, the same three that the check boxes use.
    gridLayout_->addWidget(headline(text("CONNECTION_EOS_CUE_PHOTO_TRIGGER_TRIGGERS_COLUMN_TITLE"), gridBox_), 0, 1, 1,
                           3, Qt::AlignTrailing | Qt::AlignVCenter);
    setContent(gridBox_);
    refreshOn(&connection_, &ConnectionBase::settingsChanged);
    refresh();
}

// Members are destroyed before the base class deletes child widgets, so the lines remove their own
// widgets while the grid still exists.
EosConnectionCuePhotoTriggers::~EosConnectionCuePhotoTriggers() = default;

// The old lines are cleared first, so their widgets have left the grid before the same cells are
// filled again. Row 0 holds the headings, so two triggers land in rows 1 and 2.
void EosConnectionCuePhotoTriggers::rebuild() {
    items_.clear();
    shownIds_.clear();
    int gridRow = 1;
    for (const auto& trigger : connection_.cuePhotoCueListTriggers()) {
        shownIds_.push_back(trigger->id());
        items_.push_back(std::make_unique<ConnectionCuePhotoCueListItem>(trigger, *gridLayout_, gridRow++, gridBox_));
    }
}

void EosConnectionCuePhotoTriggers::refresh() {
    std::vector<QUuid> ids;
    for (const auto& trigger : connection_.cuePhotoCueListTriggers()) ids.push_back(trigger->id());
    // Order counts in this comparison, so moved triggers rebuild too. With the ids unchanged the
    // boxes are kept, and a change that started with a click does not delete the box that is still
    // handling it.
    if (ids != shownIds_) rebuild();
    // Off greys the grid out; the switches keep their values.
    setEnabled(connection_.cuePhotoEnabled());
}

} // namespace kestrin
