#include "families/digico/views/DiGiCoStripWidgetEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValue.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetEditors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QIntValidator>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

using W = DiGiCoStripWidget;
using Settings = W::Settings;
using Sources = std::vector<std::shared_ptr<W>>;

// One setting of every widget; a write changes that setting alone.
template <class T, class V = T>
MultiBinding<V> bindSetting(const Sources& sources, T Settings::*member) {
    return bindSettingsMember<V>(sources, member);
}

// Text sizes are written within the range the widget draws.
MultiBinding<std::int64_t> bindSize(const Sources& sources, double Settings::*member) {
    return MultiBinding<std::int64_t>::over(
        sources, [member](W& w) { return std::int64_t(std::lround(w.settings().*member)); },
        [member](W& w, const std::int64_t& value) {
            auto s = w.settings();
            s.*member = std::clamp(double(value), WidgetFontSize::minimum, WidgetFontSize::maximum);
            w.setSettings(s);
        });
}

std::optional<LocalizedStringResource> noCaption(bool) { return std::nullopt; }

QString L(const char* key) { return localized(key); }

} // namespace

DiGiCoStripWidgetEditor::DiGiCoStripWidgetEditor(WidgetEditorProxy<DiGiCoStripWidget> proxy, QWidget* parent)
    : QWidget(parent), proxy_(std::move(proxy)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto& sources = proxy_.sources;

    auto section = [&](const char* title) {
        auto* s = new FormSection(L(title), this);
        layout->addWidget(s);
        sections_.push_back(s);
        return s;
    };
    auto add = [&](FormSection* s, const char* key, FormRow* row) {
        s->addRow(row);
        rows_.emplace_back(key, row);
        for (const auto& w : sources) row->refreshOn(w.get(), &W::settingsChanged);
        row->refresh();
    };
    auto toggle = [&](FormSection* s, const char* key, bool Settings::*member) {
        add(s, key, new MultiToggleFieldRow(L(key), bindSetting(sources, member), noCaption));
    };
    // The three text colour rows share one label; the section says which is meant.
    auto color = [&](FormSection* s, const char* key, StoredColor Settings::*member) {
        const char* title = "WIDGET_DIGICO_STRIP_TEXT_COLOR_LABEL";
        auto* picker = new MultiColorPicker(L(title), bindSetting(sources, member), true);
        picker->setTitleVisible(false);
        auto* row = new AdaptiveLabeledContent(labelMarkingMixed(L(title), bindSetting(sources, member)), picker);
        add(s, key, row);
        for (const auto& w : sources)
            connect(w.get(), &W::settingsChanged, row, [row, sources, member, title] {
                row->setLabelText(labelMarkingMixed(L(title), bindSetting(sources, member)));
            });
    };

    auto* configuration = section("WIDGET_COMMON_CONFIGURATION_SECTION_TITLE");
    add(configuration, "WIDGET_DIGICO_STRIP_ORIENTATION_LABEL",
        new MultiChoiceFieldRow(L("WIDGET_DIGICO_STRIP_ORIENTATION_LABEL"),
                                bindSetting<DiGiCoStripOrientation, std::int64_t>(sources, &Settings::orientation),
                                {{1, L("WIDGET_DIGICO_STRIP_ORIENTATION_HORIZONTAL_LABEL")},
                                 {2, L("WIDGET_DIGICO_STRIP_ORIENTATION_VERTICAL_LABEL")}}));
    std::vector<FieldChoice> buses;
    for (const auto b : allWidgetDiGiCoBusTypes()) buses.push_back({static_cast<std::int64_t>(b), label(b)});
    add(configuration, "WIDGET_DIGICO_BUS_TYPE_LABEL",
        new MultiChoiceFieldRow(L("WIDGET_DIGICO_BUS_TYPE_LABEL"),
                                bindSetting<WidgetDiGiCoBusType, std::int64_t>(sources, &Settings::busType), buses));

    // One row, two wells; marked when either colour differs.
    auto* colors = section("WIDGET_DIGICO_STRIP_SLOTS_SECTION_TITLE");
    auto* wells = new QWidget;
    auto* wellsLayout = new QHBoxLayout(wells);
    wellsLayout->setContentsMargins(0, 0, 0, 0);
    wellsLayout->addWidget(new MultiColorPicker(L("WIDGET_DIGICO_STRIP_BACKGROUND_COLOR_COMPACT_LABEL"),
                                                bindSetting(sources, &Settings::slotBackgroundColor), true));
    wellsLayout->addWidget(new MultiColorPicker(L("WIDGET_DIGICO_STRIP_BLANK_COLOR_COMPACT_LABEL"),
                                                bindSetting(sources, &Settings::blankSlotBackgroundColor), true));
    wellsLayout->addStretch();
    auto colorsLabel = [sources] {
        return labelMarkingMixed(
            L("WIDGET_DIGICO_STRIP_COLORS_LABEL"), sources,
            [](const std::shared_ptr<W>& w) { return w->settings().slotBackgroundColor; },
            [](const std::shared_ptr<W>& w) { return w->settings().blankSlotBackgroundColor; });
    };
    auto* colorsRow = new AdaptiveLabeledContent(colorsLabel(), wells);
    add(colors, "WIDGET_DIGICO_STRIP_COLORS_LABEL", colorsRow);
    for (const auto& w : sources)
        connect(w.get(), &W::settingsChanged, colorsRow, [colorsRow, colorsLabel] { colorsRow->setLabelText(colorsLabel()); });

    auto* channel = section("WIDGET_DIGICO_STRIP_CHANNEL_SECTION_TITLE");
    toggle(channel, "WIDGET_DIGICO_STRIP_SHOW_CHANNEL_LABEL_LABEL", &Settings::showChannelLabel);
    add(channel, "channelLabelTextSize",
        new MultiNumberFieldRow(L("WIDGET_DIGICO_STRIP_TEXT_SIZE_LABEL"), bindSize(sources, &Settings::channelLabelTextSize),
                                1, 1000, QString()));
    color(channel, "channelLabelTextColor", &Settings::channelLabelTextColor);

    auto* fader = section("WIDGET_DIGICO_STRIP_FADER_SECTION_TITLE");
    toggle(fader, "WIDGET_DIGICO_STRIP_SHOW_FADER_VALUE_LABEL", &Settings::showFaderValue);
    color(fader, "slotTextColor", &Settings::slotTextColor);
    toggle(fader, "WIDGET_DIGICO_DISPLAY_UNITS_LABEL", &Settings::displayUnits);
    add(fader, "WIDGET_DIGICO_FADER_FRACTION_DIGITS_LABEL",
        new MultiNumberFieldRow(L("WIDGET_DIGICO_FADER_FRACTION_DIGITS_LABEL"),
                                bindSetting(sources, &Settings::faderFractionDigits), 0, 4,
                                L("WIDGET_DIGICO_FADER_FRACTION_DIGITS_PLACEHOLDER")));

    auto* drawer = section("WIDGET_DIGICO_STRIP_DRAWER_SECTION_TITLE");
    toggle(drawer, "WIDGET_DIGICO_STRIP_SHOW_STATUS_DRAWER_LABEL", &Settings::showStatusDrawer);
    add(drawer, "statusDrawerTextSize",
        new MultiNumberFieldRow(L("WIDGET_DIGICO_STRIP_TEXT_SIZE_LABEL"), bindSize(sources, &Settings::statusDrawerTextSize),
                                1, 1000, QString()));
    color(drawer, "statusDrawerTextColor", &Settings::statusDrawerTextColor);

    if (sources.size() == 1) {
        auto* list = section("WIDGET_DIGICO_STRIP_SLOTS_SECTION_TITLE");
        slots_ = new DiGiCoStripWidgetEditorSlots(sources.front());
        list->addWidget(slots_);
    }
    layout->addStretch();
}

FormRow* DiGiCoStripWidgetEditor::row(const char* key) const {
    for (const auto& [k, row] : rows_)
        if (std::string_view(k) == key) return row;
    return nullptr;
}

// ---- slot list ----

DiGiCoStripWidgetEditorSlots::DiGiCoStripWidgetEditorSlots(std::shared_ptr<DiGiCoStripWidget> widget, QWidget* parent)
    : QWidget(parent), widget_(widget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    addSlot_ = new QPushButton(L("WIDGET_DIGICO_STRIP_ADD_SLOT_BUTTON_TITLE"));
    addBlank_ = new QPushButton(L("WIDGET_DIGICO_STRIP_ADD_BLANK_BUTTON_TITLE"));
    buttons->addStretch();
    buttons->addWidget(addSlot_);
    buttons->addWidget(addBlank_);
    layout->addLayout(buttons);
    list_ = new QVBoxLayout;
    list_->setSpacing(2);
    layout->addLayout(list_);
    connect(addSlot_, &QPushButton::clicked, this, [this] {
        if (auto w = widget_.lock()) w->addChannelSlot();
    });
    connect(addBlank_, &QPushButton::clicked, this, [this] {
        if (auto w = widget_.lock()) w->addBlankSlot();
    });
    connect(widget.get(), &W::slotsChanged, this, &DiGiCoStripWidgetEditorSlots::rebuild);
    connect(widget.get(), &W::settingsChanged, this, &DiGiCoStripWidgetEditorSlots::rebuild);
    rebuild();
}

void DiGiCoStripWidgetEditorSlots::rebuild() {
    const auto widget = widget_.lock();
    for (auto* row : rows_) row->deleteLater();
    rows_.clear();
    if (!widget) return;
    const bool full = widget->slots().size() >= W::maximumSlots;
    addSlot_->setEnabled(!full);
    addBlank_->setEnabled(!full);
    for (const auto& slot : widget->slots()) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        if (slot->isBlank()) {
            auto* title = new QLabel(L("WIDGET_DIGICO_STRIP_BLANK_SLOT_LABEL"));
            title->setTextFormat(Qt::PlainText);
            line->addWidget(title);
            line->addStretch();
        } else {
            auto* bus = new QLabel(label(widget->settings().busType));
            bus->setTextFormat(Qt::PlainText);
            line->addWidget(bus);
            line->addStretch();
            auto* number = new QLineEdit(QString::number(slot->channelNumber()));
            number->setObjectName(QStringLiteral("digicoStripChannelNumberField"));
            number->setValidator(new QIntValidator(1, int(DiGiCoStripWidgetSlot::maximumChannel), number));
            number->setMinimumWidth(60);
            number->setMaximumWidth(80);
            number->setAccessibleName(L("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL"));
            line->addWidget(new QLabel(L("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL")));
            line->addWidget(number);
            std::weak_ptr<DiGiCoStripWidgetSlot> weak = slot;
            // Only an operator's edit writes; a number outside 1...1024 is refused.
            connect(number, &QLineEdit::editingFinished, row, [weak, number] {
                bool ok = false;
                const int value = number->text().toInt(&ok);
                const auto s = weak.lock();
                if (!s) return;
                if (ok && value >= 1 && value <= DiGiCoStripWidgetSlot::maximumChannel)
                    s->setChannelNumber(value);
                else
                    number->setText(QString::number(s->channelNumber()));
            });
        }
        auto* remove = new QPushButton(L("WIDGET_DIGICO_STRIP_REMOVE_SLOT_BUTTON_TITLE"));
        remove->setObjectName(QStringLiteral("digicoStripRemoveSlotButton"));
        std::weak_ptr<DiGiCoStripWidgetSlot> weak = slot;
        connect(remove, &QPushButton::clicked, this, [weak] {
            if (auto s = weak.lock())
                if (auto* owner = s->widget()) owner->removeSlot(*s);
        });
        line->addWidget(remove);
        list_->addWidget(row);
        rows_.push_back(row);
    }
}

namespace {
const WidgetEditors::EditorRegistration<DiGiCoStripWidgetEditor, DiGiCoStripWidget> stripEditor;
} // namespace

} // namespace kestrin
