#include "families/qlab/views/QLabSingleCueWidgetEditors.h"

#include "families/qlab/model/QLabService.h"
#include "families/qlab/views/QLabCueListSelector.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetInspector.h"

namespace kestrin {

template <class W>
QLabSingleCueWidgetEditor<W>::QLabSingleCueWidgetEditor(WidgetEditorProxy<W> proxy, PortableSettings* settings,
                                                        QWidget* parent)
    : DescribedWidgetEditor<W>(std::move(proxy), parent) {
    const auto& sources = this->proxy().sources;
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
