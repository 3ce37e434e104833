#include "views/widgets/common/WidgetCustomStyleView.h"

#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiValue.h"
#include "views/forms/WrappingLabel.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {
namespace {

// One item per piece of the family, in its order; a piece already in the
// style can be added again.
void fillAddMenu(QMenu* menu, const WidgetCustomStyles& styles, const std::function<void(std::int64_t)>& add) {
    auto* reference = styles.reference();
    if (!reference) return;
    for (const auto& component : reference->family().allCases()) {
        auto* action = menu->addAction(FormStyle::buttonText(component.label().resolved()));
        action->setData(QVariant::fromValue<qlonglong>(component.rawValue));
        const auto raw = component.rawValue;
        QObject::connect(action, &QAction::triggered, menu, [add, raw] { add(raw); });
    }
}

QIcon symbolIcon(AppSymbol symbol, const QWidget& widget) { return QIcon(sectionSymbol(symbol, QSize(16, 16), widget)); }

} // namespace

// ---- The selection's styles ----

WidgetCustomStyles::WidgetCustomStyles(const WidgetSelection& widgets) {
    for (const auto& widget : widgets) {
        if (auto* style = widget->customStyle()) styles_.emplace_back(style);
    }
}

std::vector<WidgetCustomStyleCommon*> WidgetCustomStyles::live() const {
    std::vector<WidgetCustomStyleCommon*> result;
    for (const auto& style : styles_) {
        if (style) result.push_back(style.data());
    }
    return result;
}

WidgetCustomStyleCommon* WidgetCustomStyles::reference() const {
    const auto styles = live();
    return styles.empty() ? nullptr : styles.front();
}

QString WidgetCustomStyles::label(const char* key) const {
    return labelMarkingMixed(localized(key), live(), [](const WidgetCustomStyleCommon* s) { return s->encodeIds(); });
}

void WidgetCustomStyles::synchronizeWithFirst() const {
    const auto styles = live();
    if (styles.empty()) return;
    // The values themselves, ids included: every list ends the same.
    const auto first = styles.front()->components();
    for (std::size_t i = 1; i < styles.size(); ++i) styles[i]->replaceComponents(first);
}

void WidgetCustomStyles::addComponent(std::int64_t rawValue) const {
    synchronizeWithFirst();
    for (auto* style : live()) style->append(rawValue);
}

void WidgetCustomStyles::removeAt(std::size_t index) const {
    synchronizeWithFirst();
    for (auto* style : live()) style->remove(index);
}

void WidgetCustomStyles::remove(const std::set<std::size_t>& offsets) const {
    synchronizeWithFirst();
    for (auto* style : live()) style->remove(offsets);
}

void WidgetCustomStyles::move(const std::set<std::size_t>& offsets, std::size_t destination) const {
    synchronizeWithFirst();
    for (auto* style : live()) style->move(offsets, destination);
}

QString WidgetCustomStyles::previewText() const {
    auto* first = reference();
    return first ? first->subtitle() : QString();
}

void WidgetCustomStyles::replaceComponents(const std::vector<WidgetCustomComponentWrapper>& components) const {
    for (auto* style : live()) style->replaceComponents(components);
}

// ---- Inline editor ----

WidgetCustomStyleViewHorizontal::WidgetCustomStyleViewHorizontal(const WidgetCustomStyles& styles, QWidget* parent)
    : QWidget(parent), styles_(styles) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // The label, the strip and the add menu stand at the style's spacing.
    top->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    label_ = FormStyle::plainLabel(QString(), this);
    label_->setObjectName(QStringLiteral("customLabel"));
    strip_ = new CustomComponentEditorHorizontal(this);
    strip_->setMinimumWidth(80);
    // Shown once its chips have been laid out.
    strip_->hide();
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("addComponent"));
    add_->setAccessibleName(localized("COMMON_ADD_COMPONENT_BUTTON_TITLE"));
    add_->setIcon(symbolIcon(AppSymbol::commonAdd, *this));
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu_ = new QMenu(add_);
    add_->setMenu(menu_);
    fillAddMenu(menu_, styles_, [this](std::int64_t raw) {
        styles_.addComponent(raw);
        refreshBlocks();
        refresh();
    });
    top->addWidget(label_);
    top->addWidget(strip_, 1);
    top->addStretch(0);
    top->addWidget(add_);
    layout->addLayout(top);

    previewRow_ = new FormRow(QString(), this);
    // Shown as it is, on as many lines as it takes.
    preview_ = new WrappingLabel(previewRow_);
    preview_->setObjectName(QStringLiteral("customPreview"));
    previewRow_->setContent(preview_);
    layout->addWidget(previewRow_);

    strip_->isRemovable = [this](const CustomComponent&) {
        auto* reference = styles_.reference();
        return reference && reference->components().size() >= 2;
    };
    strip_->removeBlock = [this](const CustomComponentEditorHorizontal::Block& block) {
        const auto& blocks = strip_->currentBlocks();
        const auto at = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) {
            return b.id == block.id && b.location == block.location;
        });
        if (at == blocks.end()) return;
        styles_.removeAt(std::size_t(at - blocks.begin()));
        refreshBlocks();
        refresh();
    };
    strip_->replaceComponentsWith = [this](const std::vector<CustomComponent>& order) {
        std::vector<WidgetCustomComponentWrapper> wrappers;
        for (const auto& component : order) {
            if (component.value < 0 || std::size_t(component.value) >= laidOut_.size()) return;
            wrappers.push_back(laidOut_[std::size_t(component.value)]);
        }
        // No rebuild here: a change of the stored pieces brings one.
        styles_.replaceComponents(wrappers);
    };
    for (auto* style : styles_.live()) {
        connect(style, &WidgetCustomStyleCommon::componentsChanged, this,
                &WidgetCustomStyleViewHorizontal::scheduleRefresh);
    }
    refreshBlocks();
    refresh();
}

void WidgetCustomStyleViewHorizontal::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void WidgetCustomStyleViewHorizontal::refreshBlocks() {
    auto* reference = styles_.reference();
    if (!reference) return;
    laidOut_ = reference->components();
    laidOutIds_ = reference->encodeIds();
    std::vector<CustomComponent> components;
    for (std::size_t i = 0; i < laidOut_.size(); ++i) {
        components.push_back({std::int64_t(i), laidOut_[i].labelBrief.resolved()});
    }
    strip_->setLayout(CustomComponentEditorHorizontal::blocks(components));
    strip_->setMaximumWidth(std::max(0, int(std::ceil(strip_->stackWidth() + 12))) + 2);
    strip_->show();
}

void WidgetCustomStyleViewHorizontal::refresh() {
    label_->setText(styles_.label("WIDGET_COMMON_CUSTOM_LABEL"));
    previewRow_->setLabelText(styles_.label("WIDGET_COMMON_CUSTOM_PREVIEW_LABEL"));
    auto* reference = styles_.reference();
    preview_->setText(styles_.previewText());
    const auto ids = reference ? std::optional(reference->encodeIds()) : std::nullopt;
    if (ids != laidOutIds_) refreshBlocks();
}

// ---- List form ----

WidgetCustomStyleViewVertical::WidgetCustomStyleViewVertical(const WidgetCustomStyles& styles, QWidget* parent)
    : QWidget(parent), styles_(styles) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* bar = new QHBoxLayout;
    back_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QString(), this);
    back_->setObjectName(QStringLiteral("back"));
    back_->setFlat(true);
    back_->hide();
    connect(back_, &QPushButton::clicked, this, &WidgetCustomStyleViewVertical::backRequested);
    title_ = FormStyle::plainLabel(localized("WIDGET_COMMON_CUSTOM_STYLE_NAVIGATION_TITLE"), this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    bar->addWidget(back_);
    bar->addWidget(title_, 1);
    layout->addLayout(bar);

    previewLabel_ = FormStyle::captionLabel(this);
    FormStyle::styleCaption(previewLabel_, true);
    preview_ = new WrappingLabel(this);
    preview_->setObjectName(QStringLiteral("customPreview"));
    preview_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    layout->addWidget(previewLabel_);
    layout->addWidget(preview_);

    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("addComponent"));
    add_->setText(FormStyle::buttonText(localized("COMMON_ADD_COMPONENT_BUTTON_TITLE")));
    add_->setIcon(symbolIcon(AppSymbol::commonAdd, *this));
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(add_);
    add_->setMenu(menu_);
    fillAddMenu(menu_, styles_, [this](std::int64_t raw) {
        styles_.addComponent(raw);
        refresh();
    });
    layout->addWidget(add_, 0, Qt::AlignLeading);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("components"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumHeight(120);
    layout->addWidget(list_, 1);

    auto* edits = new QHBoxLayout;
    auto tool = [this, edits](AppSymbol symbol, const char* name) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(symbolIcon(symbol, *this));
        edits->addWidget(button);
        return button;
    };
    delete_ = tool(AppSymbol::commonRemove, "deleteComponents");
    up_ = tool(AppSymbol::commonOrderForward, "moveUp");
    down_ = tool(AppSymbol::commonOrderBackward, "moveDown");
    edits->addStretch(1);
    layout->addLayout(edits);

    auto* deleteKey = new QAction(list_);
    deleteKey->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(deleteKey);
    auto deleteSelected = [this] {
        if (delete_->isEnabled()) deleteOffsets(selectedOffsets());
    };
    connect(deleteKey, &QAction::triggered, this, deleteSelected);
    connect(delete_, &QToolButton::clicked, this, deleteSelected);
    connect(up_, &QToolButton::clicked, this, [this] {
        const auto offsets = selectedOffsets();
        if (offsets.empty() || *offsets.begin() == 0) return;
        moveOffsets(offsets, *offsets.begin() - 1);
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        const auto offsets = selectedOffsets();
        if (offsets.empty() || *offsets.rbegin() + 1 >= std::size_t(list_->count())) return;
        moveOffsets(offsets, *offsets.rbegin() + 2);
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, &WidgetCustomStyleViewVertical::refresh);
    for (auto* style : styles_.live()) {
        connect(style, &WidgetCustomStyleCommon::componentsChanged, this,
                &WidgetCustomStyleViewVertical::scheduleRefresh);
    }
    refresh();
}

void WidgetCustomStyleViewVertical::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

std::set<std::size_t> WidgetCustomStyleViewVertical::selectedOffsets() const {
    std::set<std::size_t> offsets;
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->isSelected()) offsets.insert(std::size_t(i));
    }
    return offsets;
}

void WidgetCustomStyleViewVertical::deleteOffsets(const std::set<std::size_t>& offsets) {
    auto* reference = styles_.reference();
    if (!reference || reference->components().empty() || offsets.empty()) return;
    styles_.remove(offsets);
    list_->clearSelection();
    refresh();
}

void WidgetCustomStyleViewVertical::moveOffsets(const std::set<std::size_t>& offsets, std::size_t destination) {
    if (offsets.empty() || !styles_.reference()) return;
    styles_.move(offsets, destination);
    refresh();
    // The moved rows stay selected where they landed.
    std::size_t before = 0;
    for (const auto offset : offsets) before += offset < destination ? 1 : 0;
    const std::size_t first = destination - before;
    const QSignalBlocker blocker(list_);
    list_->clearSelection();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (auto* item = list_->item(int(first + i))) item->setSelected(true);
    }
    refresh();
}

void WidgetCustomStyleViewVertical::refresh() {
    previewLabel_->setText(styles_.label("WIDGET_COMMON_CUSTOM_PREVIEW_LABEL"));
    auto* reference = styles_.reference();
    preview_->setText(styles_.previewText());
    QStringList labels;
    if (reference) {
        for (const auto& component : reference->components()) labels << component.label.resolved();
    }
    bool same = list_->count() == labels.size();
    for (int i = 0; same && i < labels.size(); ++i) same = list_->item(i)->text() == labels[i];
    if (!same) {
        const QSignalBlocker blocker(list_);
        list_->clear();
        list_->addItems(labels);
    }
    const auto offsets = selectedOffsets();
    const bool any = reference && !reference->components().empty();
    delete_->setEnabled(any && !offsets.empty());
    up_->setEnabled(any && !offsets.empty() && *offsets.begin() > 0);
    down_->setEnabled(any && !offsets.empty() && *offsets.rbegin() + 1 < std::size_t(list_->count()));
}

// ---- The chooser ----

WidgetCustomStyleView::WidgetCustomStyleView(WidgetSelection widgets, bool isVisible, QWidget* parent)
    : QWidget(parent), widgets_(std::move(widgets)), styles_(widgets_), visible_(isVisible),
      stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("widgetCustomStyle"));
    stack_->setContentsMargins(0, 0, 0, 0);
    for (auto* style : styles_.live()) {
        connect(style, &WidgetCustomStyleCommon::componentsChanged, this,
                [this] { QTimer::singleShot(0, this, &WidgetCustomStyleView::refresh); });
    }
    rebuild();
}

WidgetCustomStyleView::~WidgetCustomStyleView() {
    // The editors read the styles this view holds: they go first.
    delete horizontal_;
    delete navigation_;
    delete vertical_;
}

void WidgetCustomStyleView::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    if (sizeClass == sizeClass_) return;
    sizeClass_ = sizeClass;
    rebuild();
}

void WidgetCustomStyleView::rebuild() {
    delete horizontal_;
    delete navigation_;
    delete vertical_;
    horizontal_ = nullptr;
    navigation_ = nullptr;
    vertical_ = nullptr;
    if (!visible_) {
        hide();
        return;
    }
    if (sizeClass_ == HorizontalSizeClass::compact) {
        navigation_ = new QPushButton(this);
        navigation_->setObjectName(QStringLiteral("customNavigation"));
        navigation_->setFlat(true);
        auto* row = new QHBoxLayout(navigation_);
        row->setContentsMargins(4, 2, 4, 2);
        auto* label = FormStyle::plainLabel(QString(), navigation_);
        label->setObjectName(QStringLiteral("rowLabel"));
        auto* value = FormStyle::plainLabel(localized("WIDGET_COMMON_CUSTOM_BUTTON_TITLE"), navigation_);
        value->setObjectName(QStringLiteral("rowValue"));
        auto* chevron = new QLabel(navigation_);
        chevron->setPixmap(sectionSymbol(AppSymbol::commonChevronForward, QSize(12, 12), *this));
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(value);
        row->addWidget(chevron);
        navigation_->setMinimumHeight(row->sizeHint().height());
        connect(navigation_, &QPushButton::clicked, this, &WidgetCustomStyleView::openList);
        vertical_ = new WidgetCustomStyleViewVertical(styles_, this);
        vertical_->backButton()->show();
        connect(vertical_, &WidgetCustomStyleViewVertical::backRequested, this,
                [this] { stack_->setCurrentWidget(navigation_); });
        stack_->addWidget(navigation_);
        stack_->addWidget(vertical_);
        stack_->setCurrentWidget(navigation_);
    } else {
        horizontal_ = new WidgetCustomStyleViewHorizontal(styles_, this);
        stack_->addWidget(horizontal_);
    }
    refresh();
}

void WidgetCustomStyleView::openList() {
    if (vertical_) stack_->setCurrentWidget(vertical_);
}

void WidgetCustomStyleView::refresh() {
    if (horizontal_) horizontal_->refresh();
    if (vertical_) vertical_->refresh();
    if (!navigation_) return;
    if (auto* label = navigation_->findChild<QLabel*>(QStringLiteral("rowLabel"))) {
        label->setText(styles_.label("WIDGET_COMMON_CUSTOM_LABEL"));
    }
}

} // namespace kestrin
