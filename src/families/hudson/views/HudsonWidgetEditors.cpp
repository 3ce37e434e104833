#include "families/hudson/views/HudsonWidgetEditors.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/FormControl.h"
#include "views/forms/MultiTextField.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetElapsedPreviousView.h"
#include "views/widgets/common/WidgetInspector.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <algorithm>

namespace kestrin {

namespace {

QStringList observeTitles() {
    QStringList titles;
    for (const auto observe : allObservePlaybacks()) titles << label(observe);
    return titles;
}

template <class W>
MultiBinding<WidgetHudsonObservePlaybacks> observeOf(const std::vector<std::shared_ptr<W>>& widgets) {
    return MultiBinding<WidgetHudsonObservePlaybacks>::over(
        widgets, [](W& w) { return w.observePlaybacks(); },
        [](W& w, WidgetHudsonObservePlaybacks observe) { w.setObservePlaybacks(observe); });
}

template <class W>
MultiBinding<QString> playbackOf(const std::vector<std::shared_ptr<W>>& widgets) {
    return MultiBinding<QString>::over(
        widgets, [](W& w) { return w.playback(); }, [](W& w, const QString& text) { w.setPlayback(text); });
}

// The two playback rows of either editor, following outside edits.
template <class W>
void addPlaybackRows(WidgetConfigurationSection& section, const std::vector<std::shared_ptr<W>>& widgets,
                     HudsonPlaybacksRow*& playbacks, HudsonPlaybackRow*& playback) {
    playbacks = new HudsonPlaybacksRow(observeOf(widgets));
    playback = new HudsonPlaybackRow(observeOf(widgets), playbackOf(widgets));
    // The field appears or goes at once with the choice.
    QObject::connect(playbacks, &HudsonPlaybacksRow::wrote, &section, [&section, row = playback] {
        row->refresh();
        section.didEdit();
    });
    QObject::connect(playback->field(), &FormControl::wrote, &section, &WidgetConfigurationSection::didEdit);
    for (const auto& widget : widgets) {
        section.refreshOn(widget.get(), &W::observePlaybacksChanged);
        section.refreshOn(widget.get(), &W::playbackChanged);
    }
    section.addFamilyRow(playbacks);
    section.addFamilyRow(playback);
}

// The rows' elapsed wording follows the first widget's previous flag.
std::function<QString(HudsonElapsedWidget::Style)> elapsedRowTitle(
    const std::vector<std::shared_ptr<HudsonElapsedWidget>>& widgets) {
    std::weak_ptr<HudsonElapsedWidget> first;
    if (!widgets.empty()) first = widgets.front();
    return [first](HudsonElapsedWidget::Style style) {
        const auto widget = first.lock();
        return HudsonElapsedWidget::subtitle(style, widget && widget->previous());
    };
}

} // namespace

HudsonPlaybacksRow::HudsonPlaybacksRow(MultiBinding<WidgetHudsonObservePlaybacks> observe, QWidget* parent)
    : FormRow(localized("WIDGET_HUDSON_PLAYBACKS_LABEL"), parent), observe_(std::move(observe)) {
    picker_ = new MixedPicker(observeTitles(), localized("WIDGET_HUDSON_PLAYBACKS_LABEL"), this);
    picker_->setObjectName(QStringLiteral("hudsonPlaybacksPicker"));
    setContent(picker_);
    connect(picker_, &MixedPicker::chosen, this, [this](int index) {
        const auto& all = allObservePlaybacks();
        if (index < 0 || index >= static_cast<int>(all.size())) return;
        observe_.setAll(all[static_cast<std::size_t>(index)]);
        refresh();
        Q_EMIT wrote();
    });
    refresh();
}

void HudsonPlaybacksRow::refresh() {
    setLabelText(labelMarkingMixed(localized("WIDGET_HUDSON_PLAYBACKS_LABEL"), observe_));
    const auto first = observe_.first();
    if (!first || observe_.isMixed()) {
        picker_->showChoice(std::nullopt);
        return;
    }
    const auto& all = allObservePlaybacks();
    picker_->showChoice(static_cast<int>(std::find(all.begin(), all.end(), *first) - all.begin()));
}

HudsonPlaybackRow::HudsonPlaybackRow(MultiBinding<WidgetHudsonObservePlaybacks> observe,
                                     MultiBinding<QString> playback, QWidget* parent)
    : FormLabeledMultiTextView(std::nullopt, localized("WIDGET_HUDSON_PLAYBACK_LABEL"),
                               localized("WIDGET_HUDSON_PLAYBACK_PLACEHOLDER"), false, std::move(playback),
                               KeyboardHint::defaultHint, parent),
      observe_(std::move(observe)) {
    field()->setObjectName(QStringLiteral("hudsonPlaybackField"));
    refresh();
}

void HudsonPlaybackRow::refresh() {
    const auto first = observe_.first();
    present_ = first && !observe_.isMixed() && *first == WidgetHudsonObservePlaybacks::single;
    setHidden(!present_);
    FormLabeledMultiTextView::refresh();
}

HudsonCueWidgetEditor::HudsonCueWidgetEditor(WidgetEditorProxy<HudsonCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(
          pattern(proxy.sources, [](HudsonCueWidget::Style style) { return HudsonCueWidget::subtitle(style); }), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("hudsonCueWidgetEditor"));
    follow(proxy_.sources);
    addPlaybackRows(*this, proxy_.sources, playbacks_, playback_);
}

HudsonElapsedWidgetEditor::HudsonElapsedWidgetEditor(WidgetEditorProxy<HudsonElapsedWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(pattern(proxy.sources, elapsedRowTitle(proxy.sources)), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("hudsonElapsedWidgetEditor"));
    follow(proxy_.sources);
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &HudsonElapsedWidget::previousChanged);

    previous_ = new WidgetElapsedPreviousView(proxy_.sources);
    connect(previous_->toggle(), &MixedSwitch::chosen, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(previous_);
    addPlaybackRows(*this, proxy_.sources, playbacks_, playback_);
}

// ---- Registration ----

namespace {
const WidgetEditors::EditorRegistration<HudsonCueWidgetEditor, HudsonCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<HudsonElapsedWidgetEditor, HudsonElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
