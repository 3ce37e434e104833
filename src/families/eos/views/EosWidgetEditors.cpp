#include "families/eos/views/EosWidgetEditors.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/MultiValueTextField.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetElapsedPreviousView.h"
#include "views/widgets/common/WidgetInspector.h"

namespace kestrin {

const IntegerFormatter& cueListNumberFormatter() {
    static const IntegerFormatter formatter(1, 999);
    return formatter;
}

// ---- Cue list ----

EosCueListRow::EosCueListRow(MultiBinding<std::int64_t> cueList, QWidget* parent)
    : FormRow(localized("WIDGET_EOS_CUE_LIST_LABEL"), parent), cueList_(std::move(cueList)) {
    field_ = new MultiValueTextField(localized("WIDGET_EOS_CUE_LIST_LABEL"), cueList_, cueListNumberFormatter(),
                                     localized("WIDGET_EOS_CUE_LIST_PLACEHOLDER"), this);
    field_->setTitleVisible(false);
    field_->setObjectName(QStringLiteral("eosCueListField"));
    setContent(field_);
    connect(field_, &FormControl::wrote, this, &EosCueListRow::refresh);
    refresh();
}

void EosCueListRow::refresh() {
    setLabelText(labelMarkingMixed(localized("WIDGET_EOS_CUE_LIST_LABEL"), cueList_));
    field_->refresh();
}

// ---- Editors ----

namespace {

// The rows' elapsed wording follows the first widget's previous flag.
std::function<QString(EosElapsedWidget::Style)> elapsedRowTitle(const std::vector<std::shared_ptr<EosElapsedWidget>>& widgets) {
    std::weak_ptr<EosElapsedWidget> first;
    if (!widgets.empty()) first = widgets.front();
    return [first](EosElapsedWidget::Style style) {
        const auto widget = first.lock();
        return EosElapsedWidget::subtitle(style, widget && widget->previous());
    };
}

} // namespace

EosCueWidgetEditor::EosCueWidgetEditor(WidgetEditorProxy<EosCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(pattern(proxy.sources, [](EosCueWidget::Style style) { return EosCueWidget::subtitle(style); }),
                                 parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("eosCueWidgetEditor"));
    follow(proxy_.sources);
    cueList_ = new EosCueListRow(proxy_.sources);
    connect(cueList_->field(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(cueList_);
}

EosElapsedWidgetEditor::EosElapsedWidgetEditor(WidgetEditorProxy<EosElapsedWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(pattern(proxy.sources, elapsedRowTitle(proxy.sources)), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("eosElapsedWidgetEditor"));
    follow(proxy_.sources);
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &EosElapsedWidget::previousChanged);

    previous_ = new WidgetElapsedPreviousView(proxy_.sources);
    connect(previous_->toggle(), &MixedSwitch::chosen, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(previous_);

    cueList_ = new EosCueListRow(proxy_.sources);
    connect(cueList_->field(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(cueList_);
}

// ---- Registration ----

namespace {
const WidgetEditors::EditorRegistration<EosCueWidgetEditor, EosCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<EosElapsedWidgetEditor, EosElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
