#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include "foundation/AppShortcut.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/LocalizedStrings.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetInspectorSections.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kestrin {

// ---- Editor ----

SettingsWidgetsDetailEditor::SettingsWidgetsDetailEditor(WidgetInspectorContext& context, WidgetSelection widgets,
                                                         QWidget* parent)
    : QWidget(parent), widgets_(std::move(widgets)), title_(FormStyle::plainLabel(QString(), this)) {
    setObjectName(QStringLiteral("widgetDetailEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    title_->setObjectName(QStringLiteral("widgetDetailTitle"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    title_->setFont(big);
    title_->setText(navigationTitle());
    column->addWidget(title_);
    const bool editable = std::all_of(widgets_.begin(), widgets_.end(),
                                      [](const auto& widget) { return widget->common().editable(); });
    if (!editable) {
        // A widget that is not editable offers none of its settings.
        auto* info = FormStyle::plainLabel(localized("WIDGET_COMMON_NOT_EDITABLE_INFO"), this);
        info->setObjectName(QStringLiteral("widgetNotEditableInfo"));
        info->setWordWrap(true);
        column->addWidget(info);
        column->addStretch(1);
        return;
    }
    for (const auto& section : widgetInspectorSections()) {
        if (auto* made = section.make(context, widgets_, this)) {
            column->addWidget(made);
            sections_.push_back(made);
        }
    }
    std::set<WidgetKind> kinds;
    for (const auto& widget : widgets_) kinds.insert(widget->kind());
    if (kinds.size() == 1) {
        kindEditor_ = makeWidgetEditor(context, widgets_, widgets_.front()->kind(), this);
        if (kindEditor_) {
            column->addWidget(kindEditor_);
            sections_.push_back(kindEditor_);
        }
    }
    column->addStretch(1);
}

QString SettingsWidgetsDetailEditor::navigationTitle() const {
    if (widgets_.size() == 1) return title(widgets_.front()->kind()).resolved();
    return Texts::widgetCommonEditMultipleNavigationTitle(std::int64_t(widgets_.size())).resolved();
}

std::vector<QUuid> SettingsWidgetsDetailEditor::identity() const {
    std::vector<QUuid> ids;
    for (const auto& widget : widgets_) ids.push_back(widget->runningId());
    return ids;
}

// ---- Host ----

WidgetDetailHost::WidgetDetailHost(WidgetInspectorContext& context, QWidget* parent)
    : QWidget(parent), context_(context), scroll_(new QScrollArea(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_);
}

void WidgetDetailHost::showWidgets(const WidgetSelection& widgets) {
    std::vector<QUuid> ids;
    for (const auto& widget : widgets) ids.push_back(widget->runningId());
    if (editor_ && editor_->identity() == ids) return;
    if (editor_) {
        // Hiding commits what was typed and not yet committed, while the
        // old widgets are still held by the old editor.
        auto* old = scroll_->takeWidget();
        old->hide();
        old->deleteLater();
        editor_ = nullptr;
    }
    if (widgets.empty()) return;
    editor_ = new SettingsWidgetsDetailEditor(context_, widgets);
    scroll_->setWidget(editor_);
}

// ---- Pane ----

namespace {
QToolButton* toolButton(AppSymbol symbol, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(QIcon(ConnectionStatusStyle::symbol(symbol, parent->palette().color(QPalette::ButtonText),
                                                        QSize(16, 16))));
    return button;
}
} // namespace

SettingsWidgetsDetail::SettingsWidgetsDetail(SceneViewModel& scene, PortableSettings& settings, QWidget* parent)
    : QWidget(parent), scene_(scene), settings_(settings),
      context_{scene, settings,
               [this] {
                   // The settings window is this pane's own.
                   auto* top = window();
                   top->show();
                   top->raise();
                   top->activateWindow();
               },
               {}},
      pages_(new QStackedLayout),
      hint_(FormStyle::plainLabel(QString(), this)), host_(new WidgetDetailHost(context_, this)) {
    setObjectName(QStringLiteral("settingsWidgetsDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addStretch(1);
    delete_ = toolButton(AppSymbol::commonDelete, QStringLiteral("widgetDetailDeleteButton"), this);
    duplicate_ = toolButton(AppSymbol::commonCopy, QStringLiteral("widgetDetailDuplicateButton"), this);
    bar->addWidget(delete_);
    bar->addWidget(duplicate_);
    column->addLayout(bar);
    column->addLayout(pages_, 1);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    pages_->addWidget(hint_);
    pages_->addWidget(host_);

    connect(delete_, &QToolButton::clicked, this, &SettingsWidgetsDetail::confirmDeleteSelection);
    duplicateAction_ = new QAction(this);
    duplicateAction_->setObjectName(QStringLiteral("widgetDetailDuplicateAction"));
    AppShortcuts::apply(*duplicateAction_, AppShortcut::duplicate);
    duplicateAction_->setShortcutContext(Qt::WindowShortcut);
    connect(duplicateAction_, &QAction::triggered, this, &SettingsWidgetsDetail::duplicateSelection);
    addAction(duplicateAction_);
    connect(duplicate_, &QToolButton::clicked, duplicateAction_, &QAction::trigger);

    connect(&scene_, &SceneViewModel::settingsWidgetsItemsChanged, this, [this] {
        updateCommands();
        scheduleRedraw();
    });
    connect(&settings_, &PortableSettings::activeCompositionIdChanged, this, [this] {
        relinkComposition();
        scheduleRedraw();
    });
    connect(&settings_, &PortableSettings::compositionsChanged, this, [this] {
        relinkComposition();
        scheduleRedraw();
    });
    relinkComposition();
    redraw();
}

std::set<QUuid> SettingsWidgetsDetail::liveIds() const { return scene_.selectedSettingsWidgetIds(); }

void SettingsWidgetsDetail::relinkComposition() {
    disconnect(compositionLink_);
    if (auto* composition = settings_.activeComposition()) {
        compositionLink_ =
            connect(composition, &Composition::widgetsChanged, this, &SettingsWidgetsDetail::scheduleRedraw);
    }
}

void SettingsWidgetsDetail::scheduleRedraw() {
    if (redrawPending_) return;
    redrawPending_ = true;
    // After the event that changed things: a section may be what asked.
    QTimer::singleShot(0, this, [this] {
        redrawPending_ = false;
        redraw();
    });
}

void SettingsWidgetsDetail::updateCommands() {
    const auto count = std::int64_t(liveIds().size());
    delete_->setEnabled(count > 0);
    duplicate_->setEnabled(count > 0);
    duplicateAction_->setEnabled(count > 0);
    delete_->setToolTip(Texts::widgetCommonListDeleteSomeButtonHelp(count).resolved());
    duplicate_->setToolTip(Texts::widgetCommonListDuplicateSomeButtonHelp(count).resolved());
}

void SettingsWidgetsDetail::redraw() {
    updateCommands();
    const auto ids = liveIds();

    auto* composition = settings_.activeComposition();
    const auto widgets = composition ? composition->widgets(ids) : WidgetSelection{};
    if (!composition || widgets.empty()) {
        host_->showWidgets({});
        hint_->setText(localized(composition ? "WIDGET_COMMON_LIST_NONE_SELECTED_INFO"
                                             : "WIDGET_COMMON_LIST_NO_COMPOSITION_INFO"));
        pages_->setCurrentWidget(hint_);
        return;
    }
    host_->showWidgets(widgets);
    pages_->setCurrentWidget(host_);
}

QString SettingsWidgetsDetail::hint() const { return pages_->currentWidget() == hint_ ? hint_->text() : QString(); }

void SettingsWidgetsDetail::confirmDeleteSelection() {
    auto* composition = settings_.activeComposition();
    if (!composition) return;
    std::vector<QUuid> ids;
    for (const auto& widget : composition->widgets(liveIds())) ids.push_back(widget->id());
    if (ids.empty()) return;
    scene_.setSettingsViewAlert(SettingsViewAlert::deleteWidgets(composition->id(), std::move(ids)));
}

void SettingsWidgetsDetail::duplicateSelection() {
    auto* composition = settings_.activeComposition();
    const auto ids = liveIds();
    if (!composition || ids.empty()) return;
    std::set<SettingsWidgetsItem> copies;
    for (const auto& copy : composition->duplicateWidgets(composition->widgets(ids), *composition)) {
        copies.insert(SettingsWidgetsItem::widget(copy->id()));
    }
    scene_.setSettingsWidgetsItems(std::move(copies));
}

} // namespace kestrin
