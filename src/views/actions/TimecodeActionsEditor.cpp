/*
 * Edits the show's timecode settings: the switch, the delays, the stop behaviour, the ranges, and
 * which connections and sources take part. Input goes to the document through editActions or
 * commitTimecodeRange, and its actionsChanged signal leads back to refresh, so the widgets follow
 * the document and are not the store. Ranges are addressed by id and looked up anew for each use,
 * as their positions may shift. The range rows are kept while their ids and the layout are
 * unchanged, which lets a field survive the refresh its own typing causes; otherwise the section
 * is replaced whole. The switches of connections and sources write to those objects directly,
 * guarded by weak pointers.
 */
#include "views/actions/TimecodeActionsEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsTexts.h"
#include "models/network/ActionsConnection.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionKind.h"
#include "models/network/TimecodeActionsConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/ActionsFormParts.h"
#include "views/actions/ActionsListItems.h"
#include "views/common/AccentCheckBox.h"
#include "app/ui/MainInspectorPage.h"
#include "views/connections/ConnectionEditorPages.h"
#include "views/forms/FormRow.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace kestrin {

namespace {

using Stop = TimecodeStop;

// The pointer leads into the vector, so it holds until ranges are added or removed; use it within
// the one edit and do not keep it. Null means the range is gone.
TimecodeActionsRange* rangeIn(ActionsSettings& actions, const QUuid& id) {
    for (auto& range : actions.timecodeRanges)
        if (range.id == id) return &range;
    return nullptr;
}

const TimecodeActionsRange* rangeIn(const ActionsSettings& actions, const QUuid& id) {
    for (const auto& range : actions.timecodeRanges)
        if (range.id == id) return &range;
    return nullptr;
}

// The style hint lets Qt pick another fixed-width font where the named family is not installed.
QFont monospaced(QFont font) {
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

// The group becomes the parent of the field through its layout, so the field lives and dies with
// it.
QWidget* labelled(const QString& title, QWidget* field, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* label = new QLabel(title, group);
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    row->addWidget(field);
    return group;
}

// A field that reports when it loses the focus.
class CommittingLineEdit : public QLineEdit {
public:
    // Return reports as well. Pressing it and then leaving the field reports twice, so the
    // callback has to bear being repeated with the same text.
    CommittingLineEdit(std::function<void()> onCommit, QWidget* parent) : QLineEdit(parent), onCommit_(std::move(onCommit)) {
        connect(this, &QLineEdit::returnPressed, this, [this] { onCommit_(); });
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        // The base class goes first, so the line edit has finished its own focus handling before
        // the callback, which may replace its text.
        QLineEdit::focusOutEvent(event);
        onCommit_();
    }

private:
    std::function<void()> onCommit_;
};

} // namespace

// ---- Range row ----

TimecodeActionsEditorRange::TimecodeActionsEditorRange(PortableSettings& document, const QUuid& id, QWidget* parent,
                                                       Layout layout)
    : QWidget(parent), document_(document), id_(id) {
    setObjectName(layout == Layout::page ? "timecodeActionsRangePage" : "timecodeActionsRange");
    const bool page = layout == Layout::page;
    // One of these two is set, depending on the layout; place below picks the matching one.
    QHBoxLayout* row = nullptr;
    FormSection* rows = nullptr;
    if (page) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        rows = new FormSection(QString(), this);
        column->addWidget(rows);
        column->addStretch(1);
    } else {
        // The symbol is the label of the form row that holds this one.
        row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
    }
    // A labelled row of the page, or a label beside the field in the row.
    const auto place = [&](const char* title, QLineEdit* field) {
        if (page)
            rows->addRow(new AdaptiveLabeledContent(localized(title), field));
        else
            row->addWidget(labelled(localized(title), field, this));
    };

    label_ = new QLineEdit(this);
    label_->setObjectName("timecodeRangeLabelField");
    label_->setPlaceholderText(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_RANGE_LABEL_PLACEHOLDER"));
    if (!page) label_->setFixedWidth(140);
    // Listens to textEdited, which the user's typing sends and setText does not. With textChanged,
    // refresh would write its own text back to the document.
    connect(label_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The change refers to the local text, so it relies on editActions running it before
        // returning. If the range has gone, it alters nothing.
        document_.editActions([&](ActionsSettings& a) {
            if (auto* range = rangeIn(a, id_)) range->label = text;
        });
    });
    place("ACTIONS_COMMON_TIMECODE_ACTIONS_RANGE_LABEL_LABEL", label_);

    // Start and end are built alike. The handlers outlive the loop and so take isStart by value.
    for (const bool isStart : {true, false}) {
        auto* field = new CommittingLineEdit([this, isStart] { commit(isStart); }, this);
        field->setObjectName(isStart ? "timecodeRangeStartField" : "timecodeRangeEndField");
        field->setPlaceholderText(QStringLiteral("00:00:00"));
        field->setFont(monospaced(field->font()));
        if (!page) field->setFixedWidth(100);
        // Typing stores the text as it stands, finished or not. It is handed to
        // commitTimecodeRange when the field is left or Return is pressed.
        connect(field, &QLineEdit::textEdited, this, [this, isStart](const QString& text) {
            document_.editActions([&](ActionsSettings& a) {
                if (auto* range = rangeIn(a, id_)) (isStart ? range->start : range->end) = text;
            });
        });
        place(isStart ? "ACTIONS_COMMON_TIMECODE_ACTIONS_RANGE_START_LABEL" : "ACTIONS_COMMON_TIMECODE_ACTIONS_RANGE_END_LABEL",
              field);
        (isStart ? start_ : end_) = field;
    }

    if (page) {
        // The list's rows are refreshed by the editor; a page follows the range itself.
        connect(&document_, &PortableSettings::actionsChanged, this, &TimecodeActionsEditorRange::refresh);
    } else {
        delete_ = new QToolButton(this);
        delete_->setObjectName("timecodeRangeDelete");
        delete_->setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonDismiss,
                                                             palette().color(QPalette::ButtonText), QSize(14, 14))));
        connect(delete_, &QToolButton::clicked, this, [this] {
            // The id is copied first: the removal makes the editor discard this row, and the
            // change should not depend on it.
            const QUuid id = id_;
            document_.editActions([id](ActionsSettings& a) { a.removeTimecodeRange(id); });
        });
        row->addWidget(delete_);
        row->addStretch(1);
    }
    // Comes last because it reads all three fields, which have to exist by then.
    refresh();
}

void TimecodeActionsEditorRange::commit(bool start) {
    // The field's own text is what is committed, typed or not.
    document_.commitTimecodeRange(id_, start, (start ? start_ : end_)->text());
    // Called directly, so the field shows what the document made of the text whether or not it
    // reports a change.
    refresh();
}

void TimecodeActionsEditorRange::refresh() {
    const auto* range = rangeIn(document_.actions(), id_);
    // An open page can outlast its range, for instance when the range is deleted elsewhere; it
    // then keeps what it last showed.
    if (!range) return;
    // Text is set just where it differs. Each keystroke comes back here through the document's
    // signal, and setText moves the cursor to the end, so typing in the middle of a field would
    // otherwise jump.
    if (label_->text() != range->label) label_->setText(range->label);
    if (start_->text() != range->start) start_->setText(range->start);
    if (end_->text() != range->end) end_->setText(range->end);
    // Compares the timecodes and not the texts. An end equal to the start is invalid too: 01:00:00
    // to 01:00:00 shows the end in red.
    endInvalid_ = !(range->startTimecode < range->endTimecode);
    QPalette palette = end_->palette();
    // The normal colour comes from this widget's palette, because the field's own may still hold
    // the red of an earlier refresh.
    palette.setColor(QPalette::Text, endInvalid_ ? QColor(Qt::red) : this->palette().color(QPalette::Text));
    end_->setPalette(palette);
}

// ---- Compact range row ----

TimecodeActionsEditorRangeLink::TimecodeActionsEditorRangeLink(PortableSettings& document, const QUuid& id,
                                                               QWidget* parent)
    : QPushButton(parent), document_(document), id_(id) {
    setObjectName("timecodeRangeLink");
    setFlat(true);
    // A push button centres its text by default; this makes it read like a list row.
    setStyleSheet(QStringLiteral("text-align: left; padding: 4px 6px;"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // popup returns at once, so the menu has to outlive this handler: it deletes itself on
        // closing, and goes with the link should that be removed first.
        QMenu* menu = makeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(at));
    });
    refresh();
}

// The menu belongs to the given parent, or to the caller if that is null. Its handler captures the
// document and the id instead of the link, since the edit leads to the link being discarded.
QMenu* TimecodeActionsEditorRangeLink::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* remove = menu->addAction(localized("COMMON_DELETE_BUTTON_TITLE"));
    remove->setObjectName("timecodeRangeDeleteAction");
    connect(remove, &QAction::triggered, this, [document = &document_, id = id_] {
        // By the row's offset now, as a swipe hands it over.
        const auto& ranges = document->actions().timecodeRanges;
        // The position is found when the command is chosen, not when the menu opens. If A, B and C
        // were listed and A has gone since, B is now found at 0 instead of 1.
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (ranges[i].id != id) continue;
            document->editActions([i](ActionsSettings& a) { a.removeTimecodeRanges({i}); });
            // Has to leave at once: ranges refers to the list the edit has just changed.
            return;
        }
    });
    return menu;
}

void TimecodeActionsEditorRangeLink::refresh() {
    const auto* range = rangeIn(document_.actions(), id_);
    if (!range) return;
    // Shows the stored texts as they are, for example 01:00:00 - 02:00:00, even while one of them
    // is half typed on the range's page.
    const QString shown = range->start + QStringLiteral(" - ") + range->end;
    if (text() != shown) setText(shown);
}

// ---- Editor ----

namespace {
// In seconds, the same limits the stepper rows have in milliseconds: 0 to 10 matches 0 to 10000,
// and 1 to 10 matches 1000 to 10000. Change both together.
const IntegerFormatter startSecondsFormatter(0, 10);
const IntegerFormatter stopSecondsFormatter(1, 10);
} // namespace

TimecodeActionsEditor::TimecodeActionsEditor(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("timecodeActionsEditor");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The form, under the pages the compact layout opens over it.
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new ConnectionEditorPages(form, this);
    outer->addWidget(pages_);
    // Copied into the handlers below, which run long after the constructor. It holds this, so
    // those handlers have to belong to widgets the editor owns.
    const auto edit = [this](const std::function<void(ActionsSettings&)>& change) { document_.editActions(change); };

    auto* behaviour = new FormSection(QString(), this);
    enabled_ = ActionsFormParts::checkBox(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_ENABLED_LABEL"), [edit](bool on) {
        edit([on](ActionsSettings& a) { a.timecodeEnabled = on; });
    });
    enabled_->setObjectName("timecodeActionsEnabledToggle");
    behaviour->addWidget(enabled_);

    StepperRow::Options startOptions;
    startOptions.keyboardHint = KeyboardHint::numberPad;
    // The value is in milliseconds, so one step is one second.
    startOptions.step = 1000;
    // The text field works in whole seconds on the same stored value. A delay of 3500 shows as 3,
    // since the division drops the rest; typing 4 stores 4000.
    startOptions.textFieldValue = Binding<std::int64_t>{
        [this] { return document_.actions().timecodeStartDelay / 1000; },
        [edit](const std::int64_t& seconds) { edit([seconds](ActionsSettings& a) { a.timecodeStartDelay = seconds * 1000; }); }};
    startDelay_ = new StepperRow(QString(), localized("COMMON_UNIT_SECONDS"),
                                 {[this] { return document_.actions().timecodeStartDelay; },
                                  [edit](const std::int64_t& ms) { edit([ms](ActionsSettings& a) { a.timecodeStartDelay = ms; }); }},
                                 0, 10000, startSecondsFormatter, startOptions);
    startDelay_->setObjectName("timecodeStartDelayRow");
    behaviour->addRow(startDelay_);

    // The picker carries the enum as an integer, and the handler casts it back, so the entries
    // must hold values of Stop.
    stop_ = ActionsFormParts::picker(
        {{localized("ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_STOP"), int(Stop::stop)},
         {localized("ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_NO_CHANGE"), int(Stop::noChange)}},
        [edit](const QVariant& value) { edit([&](ActionsSettings& a) { a.timecodeStop = static_cast<Stop>(value.toInt()); }); });
    stop_->setObjectName("timecodeStopPicker");
    stopRow_ = new CaptionedRow(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_LABEL"), std::nullopt, true, stop_);
    behaviour->addRow(stopRow_);

    StepperRow::Options stopOptions;
    stopOptions.keyboardHint = KeyboardHint::numberPad;
    stopOptions.step = 1000;
    stopOptions.textFieldValue = Binding<std::int64_t>{
        [this] { return document_.actions().timecodeStopDelay / 1000; },
        [edit](const std::int64_t& seconds) { edit([seconds](ActionsSettings& a) { a.timecodeStopDelay = seconds * 1000; }); }};
    // Unlike the start delay, which may be 0, the stop delay begins at 1000, one second.
    stopDelay_ = new StepperRow(QString(), localized("COMMON_UNIT_SECONDS"),
                                {[this] { return document_.actions().timecodeStopDelay; },
                                 [edit](const std::int64_t& ms) { edit([ms](ActionsSettings& a) { a.timecodeStopDelay = ms; }); }},
                                1000, 10000, stopSecondsFormatter, stopOptions);
    stopDelay_->setObjectName("timecodeStopDelayRow");
    behaviour->addRow(stopDelay_);
    layout->addWidget(behaviour);

    // Ranges: made for the layout, with their section (rebuildRanges).
    form_ = form;
    // The first ranges section is placed right after this one. The refresh that ends the
    // constructor builds it, so form_ and behaviour_ must be set before that.
    behaviour_ = behaviour;

    // This section and the next start empty; they give rebuildSources the parent and the place in
    // the layout from which it puts in the filled ones.
    connections_ = ActionsFormParts::symbolSection(
        AppSymbol::actionSourceGeneric, localized("ACTIONS_COMMON_TIMECODE_ACTIONS_CONNECTIONS_SECTION_TITLE"), form);
    layout->addWidget(connections_);
    sources_ = ActionsFormParts::symbolSection(AppSymbol::actions,
                                               localized("ACTIONS_COMMON_TIMECODE_ACTIONS_SOURCES_SECTION_TITLE"), form);
    layout->addWidget(sources_);

    // A change of the actions updates values and ranges; a change of connections or sources
    // rebuilds just the two sections that list them.
    connect(&document_, &PortableSettings::actionsChanged, this, &TimecodeActionsEditor::refresh);
    connect(&document_, &PortableSettings::connectionsChanged, this, &TimecodeActionsEditor::rebuildSources);
    connect(&document_, &PortableSettings::actionsConnectionsChanged, this, &TimecodeActionsEditor::rebuildSources);
    // The order of these two calls is free: places are looked up in the layout, so the ranges
    // section still lands between the behaviour and the connections.
    rebuildSources();
    refresh();
}

// Safe to repeat: it reads the document and sets the widgets without writing anything back itself.
void TimecodeActionsEditor::refresh() {
    const auto& actions = document_.actions();
    ActionsFormParts::showValue(*enabled_, actions.timecodeEnabled);
    // Whole seconds for the labels and captions, so 2500 milliseconds reads as 2. Those texts
    // contain the number and have to be set again on each refresh.
    const std::int64_t startSeconds = actions.timecodeStartDelay / 1000;
    const std::int64_t stopSeconds = actions.timecodeStopDelay / 1000;
    startDelay_->setLabelText(Texts::actionsCommonTimecodeActionsStartDelayLabel(startSeconds).resolved());
    startDelay_->setCaption(Texts::actionsCommonTimecodeActionsStartRecordInfo(startSeconds));
    startDelay_->refresh();
    ActionsFormParts::showValue(*stop_, int(actions.timecodeStop));
    stopRow_->setCaption(actions.timecodeStop == Stop::stop
                             ? Texts::actionsCommonTimecodeActionsStopStopInfo(stopSeconds)
                             : LocalizedStringResource::plain("ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_NO_CHANGE_INFO"));
    stopDelay_->setLabelText(Texts::actionsCommonTimecodeActionsStopDelayLabel(stopSeconds).resolved());
    stopDelay_->refresh();
    rebuildRanges();
}

void TimecodeActionsEditor::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    // An optional without a value never equals compact, so no size class means the wide layout.
    const bool compact = sizeClass == HorizontalSizeClass::compact;
    // Staying in the same layout leaves an open range page alone.
    if (compact == compact_) return;
    compact_ = compact;
    // Range pages belong to the compact layout. They are closed before the section is rebuilt, so
    // the form is what remains on view.
    pages_->setCurrentIndex(0);
    while (pages_->topPage()) pages_->pop();
    rebuildRanges();
}

void TimecodeActionsEditor::rebuildRanges() {
    std::vector<QUuid> ids;
    for (const auto& range : document_.actions().timecodeRanges) ids.push_back(range.id);
    // Same ids in the same order and the same layout: the rows stay and take the new values.
    // Rebuilding here would destroy the field being typed in, as each keystroke leads to this
    // method. The test for a section makes the first call build one even when there are no ranges.
    if (rangesSection_ && ids == shownRangeIds_ && rangesCompact_ == compact_) {
        for (auto* row : ranges_) row->refresh();
        for (auto* link : rangeLinks_) link->refresh();
        return;
    }
    shownRangeIds_ = ids;
    rangesCompact_ = compact_;
    // The pointers lead to children of the section about to be discarded, so they are dropped
    // before it goes.
    ranges_.clear();
    rangeLinks_.clear();
    buildRangesSection();
    for (const auto& id : ids) {
        if (compact_) {
            auto* link = new TimecodeActionsEditorRangeLink(document_, id, rangesSection_);
            // The page is made on the click, not in advance. It finds its range by id, so it keeps
            // to the same one if others are added or removed meanwhile.
            connect(link, &QPushButton::clicked, this, [this, id] {
                pages_->push(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_RANGE_EDITOR_NAVIGATION_TITLE"),
                             new TimecodeActionsEditorRange(document_, id, nullptr,
                                                            TimecodeActionsEditorRange::Layout::page));
            });
            rangesSection_->addWidget(link);
            rangeLinks_.push_back(link);
        } else {
            auto* range = new TimecodeActionsEditorRange(document_, id);
            auto* row = new AdaptiveLabeledContent(QString(), range);
            ActionsFormParts::setLabelSymbol(*row, AppSymbol::actionsTimecodeRange);
            // Relies on setLabelSymbol having put a label of this object name into the row's
            // label.
            row->label()->findChild<QLabel*>(QStringLiteral("sectionSymbol"))->setObjectName("timecodeRangeSymbol");
            rangesSection_->addRow(row);
            ranges_.push_back(range);
        }
    }
    // The note about missing ranges is part of each new section and is hidden once there is a
    // range to show.
    rangesNone_->setVisible(ids.empty());
}

void TimecodeActionsEditor::buildRangesSection() {
    // A section has no remove: a change of the ranges builds it anew.
    auto* layout = static_cast<QVBoxLayout*>(form_->layout());
    // Used for the first section. With the behaviour at 0, the ranges go in at 1 and the two
    // sections after it move down by one.
    int at = layout->indexOf(behaviour_) + 1;
    if (rangesSection_) {
        // A replacement takes the place of the old section, so the index is read before that one
        // is removed from the layout.
        at = layout->indexOf(rangesSection_);
        layout->removeWidget(rangesSection_);
        // Out of the form at once; gone once the click on one of its
        // buttons that led here is over.
        rangesSection_->hide();
        rangesSection_->setParent(nullptr);
        rangesSection_->deleteLater();
    }
    rangesSection_ = new FormSection(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_RANGES_SECTION_TITLE"), form_);
    rangesSection_->setObjectName("timecodeRangesSection");
    rangesSection_->setHeaderSymbol(ConnectionStatusStyle::symbol(
        AppSymbol::actionsTimecodeRanges, palette().color(QPalette::WindowText), QSize(16, 16)));
    rangesSection_->headerSymbol()->setObjectName("timecodeRangesSymbol");
    addRange_ = new QPushButton(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_ADD_RANGE_BUTTON_TITLE"));
    addRange_->setObjectName("timecodeAddRangeButton");
    addRange_->setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAdd, palette().color(QPalette::ButtonText),
                                                           QSize(14, 14))));
    // Adds to the document alone; the new row appears when its signal leads to rebuildRanges,
    // which replaces this button too.
    connect(addRange_, &QPushButton::clicked, this,
            [this] { document_.editActions([](ActionsSettings& a) { a.addTimecodeRange(); }); });
    // At the header's end, or the section's first row when compact.
    if (compact_) {
        // Keeps the button at its natural width instead of letting it stretch across the section.
        addRange_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        rangesSection_->addWidget(addRange_);
    } else {
        rangesSection_->addHeaderWidget(addRange_);
    }
    rangesNone_ = new QLabel(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_RANGES_NONE_INFO"), rangesSection_);
    rangesNone_->setObjectName("timecodeRangesNone");
    rangesNone_->setWordWrap(true);
    rangesSection_->addWidget(rangesNone_);
    layout->insertWidget(at, rangesSection_);
    // A child created under a parent that is already visible is not shown along with it, so this
    // is done here.
    rangesSection_->show();
}

namespace {
// The row of one timecode source: its kind picture, its name and its switch.
// It follows the source: a rename, a change of status (the picture greys
// while disabled) and a switch turned elsewhere show at once.
SwitchButton* addSourceRow(FormSection& section, ConnectionBase& object, TimecodeActionsConnection& timecode,
                           std::function<QPixmap(bool disabled)> image) {
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(label);
    auto* name = new QLabel(label);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(icon);
    row->addWidget(name, 1);
    // The handlers neither keep the object alive nor touch it once it has gone.
    std::weak_ptr<ConnectionBase> weak = object.shared_from_this();
    // Both arguments must be the same object seen through two types: this bare pointer is good
    // exactly as long as the weak pointer can be locked.
    TimecodeActionsConnection* target = &timecode;
    auto* toggle = ActionsFormParts::toggle([weak, target](bool on) {
        // Written only while the object is still there.
        if (auto alive = weak.lock()) target->setTimecodeActionsObserved(on);
    });
    const auto showName = [weak, name, toggle] {
        const auto alive = weak.lock();
        if (!alive) return;
        name->setText(alive->info().name());
        toggle->setAccessibleName(alive->info().name());
    };
    const auto showStatus = [weak, icon, image = std::move(image)] {
        const auto alive = weak.lock();
        if (!alive) return;
        // The picture is drawn anew for each status change, grey for disabled and in the normal
        // colour for any other status.
        icon->setPixmap(image(alive->info().status().statusCase() == ConnectionStatus::Case::disabled));
    };
    const auto showSwitch = [weak, target, toggle] {
        if (weak.lock()) ActionsFormParts::showValue(*toggle, target->timecodeActionsObserved());
    };
    // Called once by hand for the first state; from then on the signals below call them.
    showName();
    showStatus();
    showSwitch();
    // The label and the switch serve as contexts, so the connections end with the row and a
    // rebuilt section leaves no handlers behind on the object.
    QObject::connect(&object.info(), &ConnectionInfo::nameChanged, label, showName);
    QObject::connect(&object.info(), &ConnectionInfo::statusChanged, label, showStatus);
    QObject::connect(&object, &ConnectionBase::settingsChanged, toggle, showSwitch);
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(label, 1);
    lineLayout->addWidget(toggle);
    auto* formRow = new AdaptiveLabeledContent(QString(), line);
    // The name sits inside the line, next to the picture, so the form row's own label would be an
    // empty gap.
    formRow->label()->hide();
    section.addRow(formRow);
    return toggle;
}
} // namespace

void TimecodeActionsEditor::rebuildSources() {
    // The old sections are deleted only once control returns to the event loop; hiding their rows
    // takes them out of sight at once.
    for (FormSection* section : {connections_, sources_}) {
        for (FormRow* row : section->rows()) row->hide();
    }
    // A section has no remove: rebuild both from scratch.
    // They sit in the form, under the pages.
    QWidget* form = connections_->parentWidget();
    auto* layout = static_cast<QVBoxLayout*>(form->layout());
    // Taken while the old sections are still in the layout. If they stand at 2 and 3, the new ones
    // go in at 2 and 3 and push the old ones to 4 and 5, where they stay until deleted; the order
    // in the form does not change.
    const int connectionsAt = layout->indexOf(connections_);
    connections_->deleteLater();
    sources_->deleteLater();
    connections_ = ActionsFormParts::symbolSection(
        AppSymbol::actionSourceGeneric, localized("ACTIONS_COMMON_TIMECODE_ACTIONS_CONNECTIONS_SECTION_TITLE"), form);
    sources_ = ActionsFormParts::symbolSection(AppSymbol::actions,
                                               localized("ACTIONS_COMMON_TIMECODE_ACTIONS_SOURCES_SECTION_TITLE"), form);
    layout->insertWidget(connectionsAt, connections_);
    layout->insertWidget(connectionsAt + 1, sources_);
    // These pointed into the old sections and are filled again below.
    connectionSwitches_.clear();
    sourceSwitches_.clear();
    const QColor tint = palette().color(QPalette::WindowText);
    for (const auto& element : document_.connections()) {
        // Lists just the connections that can take part in timecode; the cast gives null for the
        // others, and for an empty pointer too, and both are skipped.
        auto* timecode = dynamic_cast<TimecodeActionsConnection*>(element.connection.get());
        if (!timecode) continue;
        const auto kind = element.connection->kind();
        // The row keeps this function for later status changes, so kind and tint are captured by
        // value.
        connectionSwitches_.push_back(addSourceRow(*connections_, *element.connection, *timecode, [kind, tint](bool disabled) {
            return ConnectionStatusStyle::kindImage(kind, disabled ? ConnectionStatusStyle::secondary() : tint,
                                                    QSize(40, 20));
        }));
    }
    for (const auto& source : document_.actionsConnections()) {
        auto* timecode = dynamic_cast<TimecodeActionsConnection*>(source.get());
        if (!timecode) continue;
        const auto kind = source->kind();
        // Works like the loop above, with the source's own kind picture, and keeps the order in
        // which the document lists the sources.
        sourceSwitches_.push_back(addSourceRow(*sources_, *source, *timecode, [kind, tint](bool disabled) {
            return actionsConnectionKindImage(kind, disabled ? ConnectionStatusStyle::secondary() : tint);
        }));
    }
    // The former notes went with their sections. Setting null here leaves no stale pointer when a
    // section has rows and needs no note.
    connectionsNone_ = nullptr;
    sourcesNone_ = nullptr;
    // Goes by the rows made and not by what the document holds, so a show whose connections have
    // nothing to do with timecode gets the note as well.
    if (connectionSwitches_.empty()) {
        connectionsNone_ = new QLabel(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_CONNECTIONS_NONE_INFO"));
        connectionsNone_->setObjectName("timecodeConnectionsNone");
        connectionsNone_->setWordWrap(true);
        connections_->addWidget(connectionsNone_);
    }
    if (sourceSwitches_.empty()) {
        sourcesNone_ = new QLabel(localized("ACTIONS_COMMON_TIMECODE_ACTIONS_SOURCES_NONE_INFO"));
        sourcesNone_->setObjectName("timecodeSourcesNone");
        sourcesNone_->setWordWrap(true);
        sources_->addWidget(sourcesNone_);
    }
}

} // namespace kestrin
