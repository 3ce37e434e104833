#include "families/emtech/views/EmtechWidgetEditors.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetElapsedPreviousView.h"
#include "views/widgets/common/WidgetInspector.h"
#include "views/widgets/common/WidgetSectionControls.h"

namespace kestrin {

namespace {
constexpr auto all = static_cast<std::int64_t>(WidgetEmtechObservePlaybacks::all);
constexpr auto one = static_cast<std::int64_t>(WidgetEmtechObservePlaybacks::playback);
} // namespace

const IntegerFormatter& emtechPlayerFormatter() {
    static const IntegerFormatter formatter(EmtechPlayback::minimumPlayer, EmtechPlayback::maximumPlayer);
    return formatter;
}

// ---- Players ----

EmtechPlayersRow::EmtechPlayersRow(MultiBinding<std::int64_t> observe, QWidget* parent)
    : FormRow(localized("WIDGET_EMTECH_PLAYERS_LABEL"), parent), observe_(std::move(observe)) {
    picker_ = new MixedPicker({emtechObservePlaybacksLabel(WidgetEmtechObservePlaybacks::all),
                               emtechObservePlaybacksLabel(WidgetEmtechObservePlaybacks::playback)},
                              localized("WIDGET_EMTECH_PLAYERS_LABEL"), this);
    picker_->setObjectName(QStringLiteral("emtechPlayersPicker"));
    setContent(picker_);
    connect(picker_, &MixedPicker::chosen, this, [this](int index) {
        if (index < 0 || index > 1) return;
        observe_.setAll(index == 0 ? all : one);
        refresh();
    });
    refresh();
}

void EmtechPlayersRow::refresh() {
    setLabelText(labelMarkingMixed(localized("WIDGET_EMTECH_PLAYERS_LABEL"), observe_));
    const auto first = observe_.first();
    if (!first || observe_.isMixed())
        picker_->showChoice(std::nullopt);
    else
        picker_->showChoice(*first == all ? 0 : 1);
}

// ---- Player ----

EmtechPlayerRow::EmtechPlayerRow(MultiBinding<std::int64_t> observe, MultiBinding<std::int64_t> player,
                                 QWidget* parent)
    : FormRow(localized("WIDGET_EMTECH_PLAYER_LABEL"), parent), observe_(std::move(observe)),
      player_(std::move(player)) {
    field_ = new MultiValueTextField(localized("WIDGET_EMTECH_PLAYER_LABEL"), player_, emtechPlayerFormatter(),
                                     localized("WIDGET_EMTECH_PLAYER_PLACEHOLDER"), this);
    field_->setTitleVisible(false);
    field_->setObjectName(QStringLiteral("emtechPlayerField"));
    setContent(field_);
    connect(field_, &FormControl::wrote, this, &EmtechPlayerRow::refresh);
    refresh();
}

bool EmtechPlayerRow::shown() const {
    const auto first = observe_.first();
    return first && *first == one && !observe_.isMixed();
}

void EmtechPlayerRow::refresh() {
    setVisible(shown());
    setLabelText(labelMarkingMixed(localized("WIDGET_EMTECH_PLAYER_LABEL"), player_));
    field_->refresh();
}

// ---- Editors ----

EmtechCueWidgetEditor::EmtechCueWidgetEditor(WidgetEditorProxy<EmtechCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(
          pattern(proxy.sources, [](EmtechCueWidget::Style style) { return EmtechCueWidget::subtitle(style); }), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("emtechCueWidgetEditor"));
    follow(proxy_.sources);
    addEmtechPlayerRows(*this, proxy_.sources, players_, player_);
    connect(players_->picker(), &MixedPicker::chosen, this, &WidgetConfigurationSection::didEdit);
    connect(player_->field(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
}

namespace {
// The rows' elapsed wording follows the first widget's previous flag.
std::function<QString(EmtechElapsedWidget::Style)> elapsedRowTitle(
    const std::vector<std::shared_ptr<EmtechElapsedWidget>>& widgets) {
    std::weak_ptr<EmtechElapsedWidget> first;
    if (!widgets.empty()) first = widgets.front();
    return [first](EmtechElapsedWidget::Style style) {
        const auto widget = first.lock();
        return EmtechElapsedWidget::subtitle(style, widget && widget->previous());
    };
}
} // namespace

EmtechElapsedWidgetEditor::EmtechElapsedWidgetEditor(WidgetEditorProxy<EmtechElapsedWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(pattern(proxy.sources, elapsedRowTitle(proxy.sources)), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("emtechElapsedWidgetEditor"));
    follow(proxy_.sources);
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &EmtechElapsedWidget::previousChanged);

    previous_ = new WidgetElapsedPreviousView(proxy_.sources);
    connect(previous_->toggle(), &MixedSwitch::chosen, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(previous_);

    addEmtechPlayerRows(*this, proxy_.sources, players_, player_);
    connect(players_->picker(), &MixedPicker::chosen, this, &WidgetConfigurationSection::didEdit);
    connect(player_->field(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
}

EmtechIOWidgetEditor::EmtechIOWidgetEditor(WidgetEditorProxy<EmtechIOWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(
          pattern(proxy.sources, [](EmtechIOWidget::Style style) { return EmtechIOWidget::subtitle(style); }), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("emtechIOWidgetEditor"));
    follow(proxy_.sources);
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &EmtechIOWidget::ioVariableNamesChanged);
    names_ = new FormLabeledMultiTextView(
        std::nullopt, localized("WIDGET_EMTECH_AXIS_NAMES_LABEL"), localized("WIDGET_EMTECH_AXIS_NAMES_PLACEHOLDER"),
        false,
        MultiBinding<QString>::over(
            proxy_.sources, [](EmtechIOWidget& w) { return w.ioVariableNamesString(); },
            [](EmtechIOWidget& w, const QString& text) { w.setIOVariableNamesString(text); }));
    names_->field()->setObjectName(QStringLiteral("emtechAxisNamesField"));
    connect(names_->field(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(names_);
}

// ---- Registration ----

namespace {
const WidgetEditors::EditorRegistration<EmtechCueWidgetEditor, EmtechCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<EmtechElapsedWidgetEditor, EmtechElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<EmtechIOWidgetEditor, EmtechIOWidget> ioEditor;
} // namespace

} // namespace kestrin
