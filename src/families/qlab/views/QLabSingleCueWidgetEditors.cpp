#include "families/qlab/views/QLabSingleCueWidgetEditors.h"

#include "families/qlab/model/QLabService.h"
#include "families/qlab/views/QLabCueListSelector.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetInspector.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <type_traits>

namespace kestrin {

namespace {

// The playhead's previous switch: its caption says what the widgets show,
// and says so is mixed while they differ (or none is left).
class PlayheadPreviousRow : public MultiToggleFieldRow {
public:
    explicit PlayheadPreviousRow(MultiBinding<bool> value)
        : MultiToggleFieldRow(localized("WIDGET_QLAB_PLAYHEAD_PREVIOUS_LABEL"), value, captionFor), value_(value) {
        toggle()->setObjectName(QStringLiteral("qLabPreviousToggle"));
        refresh();
    }
    void refresh() override {
        MultiToggleFieldRow::refresh();
        if (value_.empty() || value_.isMixed())
            setCaption(LocalizedStringResource::plain("WIDGET_COMMON_MIXED_PLACEHOLDER"));
    }

private:
    static std::optional<LocalizedStringResource> captionFor(bool on) {
        return LocalizedStringResource::plain(on ? "WIDGET_QLAB_PLAYHEAD_PREVIOUS_ENABLED_INFO"
                                                 : "WIDGET_QLAB_PLAYHEAD_PREVIOUS_DISABLED_INFO");
    }
    MultiBinding<bool> value_;
};

} // namespace

template <class W>
QLabSingleCueWidgetEditor<W>::QLabSingleCueWidgetEditor(WidgetEditorProxy<W> proxy, PortableSettings* settings,
                                                        QWidget* parent)
    : DescribedWidgetEditor<W>(std::move(proxy), parent) {
    const auto& sources = this->proxy().sources;
    if constexpr (std::is_same_v<W, QLabPlayheadWidget>) {
        auto* previous = new PlayheadPreviousRow(MultiBinding<bool>::over(
            sources, [](W& w) { return w.previous(); }, [](W& w, bool on) { w.setPrevious(on); }));
        for (const auto& widget : sources) this->refreshOn(widget.get(), &W::previousChanged);
        QObject::connect(previous, &MultiToggleFieldRow::wrote, this, &WidgetConfigurationSection::didEdit);
        previous_ = previous;
        this->addFamilyRow(previous);
    }
    auto* network = settings ? settings->networkModel() : nullptr;
    cueList_ = new QLabCueListSelector(
        WidgetSelection(sources.begin(), sources.end()),
        MultiBinding<QUuid>::over(
            sources, [](W& w) { return w.cueList(); }, [](W& w, const QUuid& list) { w.setCueList(list); }),
        settings, network ? network->template service<QLabService>() : nullptr);
    for (const auto& widget : sources) cueList_->refreshOn(widget.get(), &W::cueListChanged);
    QObject::connect(cueList_, &QLabCueListSelector::wrote, this, &WidgetConfigurationSection::didEdit);
    this->addFamilyRow(cueList_);
}

template class QLabSingleCueWidgetEditor<QLabLatestWidget>;
template class QLabSingleCueWidgetEditor<QLabLatestElapsedWidget>;
template class QLabSingleCueWidgetEditor<QLabPlayheadWidget>;

namespace {
template <class Editor, class W>
struct SettingsEditorRegistration : WidgetEditors::Registration {
    SettingsEditorRegistration()
        : Registration(W::staticKind,
                       [](WidgetInspectorContext& context, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
                           return new Editor(WidgetEditors::proxyOver<W>(widgets), &context.settings, parent);
                       }) {}
};
const SettingsEditorRegistration<QLabLatestWidgetEditor, QLabLatestWidget> latestEditor;
const SettingsEditorRegistration<QLabLatestElapsedWidgetEditor, QLabLatestElapsedWidget> elapsedEditor;
const SettingsEditorRegistration<QLabPlayheadWidgetEditor, QLabPlayheadWidget> playheadEditor;
} // namespace

} // namespace kestrin
