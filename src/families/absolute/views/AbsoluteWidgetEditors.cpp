#include "families/absolute/views/AbsoluteWidgetEditors.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetElapsedPreviousView.h"

namespace kestrin {

namespace {

// A one-line text row over one text of every widget; every keystroke edits them.
FormLabeledMultiTextView* textRow(WidgetConfigurationSection& section, const char* title, const char* placeholder,
                                  KeyboardHint hint, MultiBinding<QString> text, const char* objectName) {
    auto* row = new FormLabeledMultiTextView(std::nullopt, localized(title), localized(placeholder), false,
                                             std::move(text), hint);
    row->field()->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(row->field(), &FormControl::wrote, &section, &WidgetConfigurationSection::didEdit);
    section.addFamilyRow(row);
    return row;
}

template <class W>
FormLabeledMultiTextView* makePlaybacksRow(WidgetConfigurationSection& section,
                                           const std::vector<std::shared_ptr<W>>& widgets) {
    for (const auto& widget : widgets) section.refreshOn(widget.get(), &W::playbacksChanged);
    return textRow(section, "WIDGET_ABSOLUTE_PLAYBACKS_LABEL", "WIDGET_ABSOLUTE_PLAYBACKS_PLACEHOLDER",
                   KeyboardHint::numbersAndPunctuation,
                   MultiBinding<QString>::over(
                       widgets, [](W& w) { return w.playbacksString(); },
                       [](W& w, const QString& text) { w.setPlaybacksString(text); }),
                   "absolutePlaybacksField");
}

// The rows' elapsed wording follows the first widget's previous flag.
std::function<QString(AbsoluteElapsedWidget::Style)>
elapsedRowTitle(const std::vector<std::shared_ptr<AbsoluteElapsedWidget>>& widgets) {
    std::weak_ptr<AbsoluteElapsedWidget> first;
    if (!widgets.empty()) first = widgets.front();
    return [first](AbsoluteElapsedWidget::Style style) {
        const auto widget = first.lock();
        return AbsoluteElapsedWidget::subtitle(style, widget && widget->previous());
    };
}

} // namespace

AbsoluteCueWidgetEditor::AbsoluteCueWidgetEditor(WidgetEditorProxy<AbsoluteCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(
          pattern(proxy.sources, [](AbsoluteCueWidget::Style style) { return AbsoluteCueWidget::subtitle(style); }),
          parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("absoluteCueWidgetEditor"));
    follow(proxy_.sources);
    playbacks_ = makePlaybacksRow(*this, proxy_.sources);
}

AbsoluteElapsedWidgetEditor::AbsoluteElapsedWidgetEditor(WidgetEditorProxy<AbsoluteElapsedWidget> proxy,
                                                         QWidget* parent)
    : WidgetConfigurationSection(pattern(proxy.sources, elapsedRowTitle(proxy.sources)), parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("absoluteElapsedWidgetEditor"));
    follow(proxy_.sources);
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &AbsoluteElapsedWidget::previousChanged);

    previous_ = new WidgetElapsedPreviousView(proxy_.sources);
    connect(previous_->toggle(), &MixedSwitch::chosen, this, &WidgetConfigurationSection::didEdit);
    addFamilyRow(previous_);
    playbacks_ = makePlaybacksRow(*this, proxy_.sources);
}

AbsoluteIOWidgetEditor::AbsoluteIOWidgetEditor(WidgetEditorProxy<AbsoluteIOWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(
          pattern(proxy.sources, [](AbsoluteIOWidget::Style style) { return AbsoluteIOWidget::subtitle(style); }),
          parent),
      proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("absoluteIOWidgetEditor"));
    follow(proxy_.sources);
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &AbsoluteIOWidget::ioVariableNamesChanged);
    names_ = textRow(*this, "WIDGET_ABSOLUTE_VARIABLE_NAMES_LABEL", "WIDGET_ABSOLUTE_VARIABLE_NAMES_PLACEHOLDER",
                     KeyboardHint::defaultHint,
                     MultiBinding<QString>::over(
                         proxy_.sources, [](AbsoluteIOWidget& w) { return w.ioVariableNamesString(); },
                         [](AbsoluteIOWidget& w, const QString& text) { w.setIOVariableNamesString(text); }),
                     "absoluteVariableNamesField");
}

namespace {
const WidgetEditors::EditorRegistration<AbsoluteCueWidgetEditor, AbsoluteCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<AbsoluteElapsedWidgetEditor, AbsoluteElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<AbsoluteIOWidgetEditor, AbsoluteIOWidget> ioEditor;
} // namespace

} // namespace kestrin
