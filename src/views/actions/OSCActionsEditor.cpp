#include "views/actions/OSCActionsEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsTexts.h"
#include "models/settings/PortableSettings.h"
#include "app/ui/MainInspectorPage.h"
#include "views/connections/ConnectionEditorPages.h"
#include "views/forms/FormRow.h"
#include "views/forms/StepperRow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {
using Row = OSCActionsCommandHelpRow;
const IntegerFormatter oscActionsIdFormatter(1, 999);

QString argumentTypeLabel(Row::ArgumentType type) {
    return localized(type == Row::ArgumentType::string ? "ACTIONS_COMMON_OSC_ARGUMENT_TYPE_STRING_LABEL"
                                                       : "ACTIONS_COMMON_OSC_ARGUMENT_TYPE_INTEGER_LABEL");
}

std::vector<QString> cells(const Row& row) {
    const QString blank = QStringLiteral(" ");
    return {QString::fromStdString(row.method),
            localized(row.argumentKey ? row.argumentKey->c_str() : "ACTIONS_COMMON_OSC_LIST_ARGUMENT_NONE_LABEL"),
            row.argumentType ? argumentTypeLabel(*row.argumentType) : blank,
            row.example ? QString::fromStdString(*row.example) : blank,
            row.notesKey ? localized(row.notesKey->c_str()) : blank};
}

// Method, argument, type, example, notes.
constexpr int columnWidths[] = {140, 80, 90, 100, 100};
} // namespace

OSCActionsInfoItem::OSCActionsInfoItem(const QString& text, bool heading, QWidget* parent)
    : QLabel(text, parent), heading_(heading) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(4);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setBold(heading);
    setFont(caption);
    if (heading) {
        QPalette accent = palette();
        accent.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
        setPalette(accent);
    }
}

void OSCActionsInfoItem::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

OSCActionsInfo::OSCActionsInfo(PortableSettings& document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName("oscActionsInfo");
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    for (int column = 0; column < 5; ++column) {
        grid_->setColumnMinimumWidth(column, columnWidths[column]);
        grid_->setColumnStretch(column, column >= 3 ? 1 : 0);
    }
    connect(&document_, &PortableSettings::actionsChanged, this, &OSCActionsInfo::refresh);
    refresh();
}

void OSCActionsInfo::refresh() {
    const auto actionsId = document_.actions().effectiveOSCActionsId();
    if (shownId_ && *shownId_ == actionsId) return;
    shownId_ = actionsId;
    while (auto* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rowTexts_.clear();
    const std::pair<const char*, std::vector<Row>> sections[] = {
        {"ACTIONS_COMMON_OSC_LIST_RECORDING_SECTION_TITLE", OSCActionsProcessor::recordCommandHelp(actionsId)},
        {"ACTIONS_COMMON_OSC_LIST_SHOW_SECTION_TITLE", OSCActionsProcessor::showCommandHelp(actionsId)},
        {"ACTIONS_COMMON_OSC_LIST_COMPOSITION_SECTION_TITLE", OSCActionsProcessor::compositionCommandHelp(actionsId)},
        {"ACTIONS_COMMON_OSC_LIST_SYSTEM_SECTION_TITLE", OSCActionsProcessor::systemCommandHelp(actionsId)},
    };
    int line = 0;
    for (const auto& [titleKey, rows] : sections) {
        auto* title = new QLabel(localized(titleKey), this);
        title->setTextFormat(Qt::PlainText);
        QFont headline = title->font();
        headline.setBold(true);
        title->setFont(headline);
        title->setContentsMargins(0, line == 0 ? 0 : 8, 0, 4);
        grid_->addWidget(title, line++, 0, 1, 5);
        int column = 0;
        for (const char* key : {"ACTIONS_COMMON_OSC_LIST_METHOD_LABEL", "ACTIONS_COMMON_OSC_LIST_ARGUMENT_LABEL",
                                "ACTIONS_COMMON_OSC_LIST_ARGUMENT_TYPE_LABEL", "ACTIONS_COMMON_OSC_LIST_EXAMPLE_LABEL",
                                "ACTIONS_COMMON_OSC_LIST_NOTES_LABEL"})
            grid_->addWidget(new OSCActionsInfoItem(localized(key), true, this), line, column++);
        ++line;
        for (const auto& row : rows) {
            const auto texts = cells(row);
            for (int c = 0; c < 5; ++c) grid_->addWidget(new OSCActionsInfoItem(texts[c], false, this), line, c);
            rowTexts_.push_back(texts);
            ++line;
        }
    }
}

OSCActionsEditor::OSCActionsEditor(PortableSettings& document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName("oscActionsEditor");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The form, under the page the compact layout opens over it.
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new ConnectionEditorPages(form, this);
    outer->addWidget(pages_);
    auto* section = new FormSection(QString(), form);
    StepperRow::Options options;
    options.keyboardHint = KeyboardHint::numberPad;
    options.toggleValue = Binding<bool>{[this] { return document_.actions().useOSCActionsId; },
                                        [this](const bool& on) {
                                            document_.editActions([on](ActionsSettings& a) { a.useOSCActionsId = on; });
                                        }};
    idRow_ = new StepperRow(localized("ACTIONS_COMMON_OSC_ACTIONS_ID_LABEL"),
                            localized("ACTIONS_COMMON_OSC_ACTIONS_ID_PLACEHOLDER"),
                            {[this] { return document_.actions().oscActionsId; },
                             [this](const std::int64_t& id) {
                                 document_.editActions([id](ActionsSettings& a) { a.oscActionsId = id; });
                             }},
                            oscActionsIdFormatter.minimum(), oscActionsIdFormatter.maximum(), oscActionsIdFormatter,
                            options);
    idRow_->setObjectName("oscActionsIdRow");
    section->addRow(idRow_);
    layout->addWidget(section);
    info_ = new OSCActionsInfo(document_, form);
    layout->addWidget(info_);
    link_ = new QPushButton(localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_BUTTON_TITLE") + QStringLiteral("  \u203A"), form);
    link_->setObjectName("oscActionsInfoLink");
    link_->setFlat(true);
    link_->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 6px;"));
    link_->setVisible(false);
    layout->addWidget(link_);
    connect(link_, &QPushButton::clicked, this, [this] {
        auto* page = new FormSection(QString());
        page->addWidget(new OSCActionsInfo(document_, page));
        pages_->push(localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_NAVIGATION_TITLE"), page);
    });
    connect(&document_, &PortableSettings::actionsChanged, this, &OSCActionsEditor::refresh);
    refresh();
}

void OSCActionsEditor::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    const bool compact = sizeClass == HorizontalSizeClass::compact;
    while (pages_->topPage()) pages_->pop();
    info_->setVisible(!compact);
    link_->setVisible(compact);
}

void OSCActionsEditor::refresh() {
    const auto& actions = document_.actions();
    idRow_->setCaption(actions.useOSCActionsId
                           ? Texts::actionsCommonOscActionsIdActiveInfo(actions.oscActionsId)
                           : LocalizedStringResource::plain("ACTIONS_COMMON_OSC_ACTIONS_ID_INACTIVE_INFO"));
    idRow_->refresh();
}

} // namespace kestrin
