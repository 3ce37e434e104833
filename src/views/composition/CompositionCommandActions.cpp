#include "views/composition/CompositionCommandActions.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/AppShortcut.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/common/ViewMotion.h"
#include "views/composition/CompositionSymbols.h"
#include "views/main/RecordControlsMenu.h"

#include <QMenu>
#include <QMenuBar>

namespace kestrin {

namespace {

constexpr std::array zOrderShortcuts{AppShortcut::orderForward, AppShortcut::orderFront, AppShortcut::orderBackward,
                                     AppShortcut::orderBack};
constexpr std::array alignmentShortcuts{AppShortcut::alignLeading, AppShortcut::alignCenter,
                                        AppShortcut::alignTrailing, AppShortcut::alignTop,
                                        AppShortcut::alignMiddle,  AppShortcut::alignBottom};
constexpr std::array distributionShortcuts{AppShortcut::distributeHorizontally, AppShortcut::distributeVertically};
constexpr std::array zOrderSymbols{AppSymbol::commonOrderForward, AppSymbol::commonOrderFront,
                                   AppSymbol::commonOrderBackward, AppSymbol::commonOrderBack};
constexpr std::array alignmentSymbols{AppSymbol::commonAlignLeft, AppSymbol::commonAlignCenter,
                                      AppSymbol::commonAlignRight, AppSymbol::commonAlignTop,
                                      AppSymbol::commonAlignMiddle, AppSymbol::commonAlignBottom};
constexpr std::array distributionSymbols{AppSymbol::commonDistributeHorizontally,
                                         AppSymbol::commonDistributeVertically};

bool recordingRuns(RecordingModel* recording) { return recording && recording->view().recording(); }

} // namespace

ArrangeActions::ArrangeActions(SceneViewModel& scene, PortableSettings* settings, RecordingModel* recording,
                               QObject* parent)
    : QObject(parent), scene_(scene), settings_(settings), recording_(recording) {
    const auto make = [this](const LocalizedStringResource& title, AppShortcut shortcut, AppSymbol symbol,
                             const char* name, auto run) {
        const auto one = [&](Qt::ShortcutContext context) {
            auto* action = new QAction(arrangeIcon(symbol), title.resolved(), this);
            action->setObjectName(name);
            AppShortcuts::apply(*action, shortcut);
            action->setShortcutContext(context);
            connect(action, &QAction::triggered, this, [this, run] {
                // The selection as it is now, the composition active now.
                Composition* composition = settings_ ? settings_->activeComposition() : nullptr;
                if (!composition) return;
                const auto ids = scene_.selectedLayoutWidgetIds();
                run(*composition, ids);
            });
            return action;
        };
        // The button's key works in the window while the panels show; the
        // item's only in its open menu, where the window's keys do not reach.
        return Command{one(Qt::WindowShortcut), one(Qt::WidgetShortcut)};
    };
    static const char* zNames[] = {"orderForwardAction", "orderFrontAction", "orderBackwardAction", "orderBackAction"};
    for (auto order : allCompositionZOrders()) {
        const auto i = std::size_t(order);
        zOrder_[i] = make(title(order), zOrderShortcuts[i], zOrderSymbols[i], zNames[i],
                          [order](Composition& c, const std::set<QUuid>& ids) {
                              switch (order) {
                              case CompositionZOrder::forward: c.bringForward(ids); break;
                              case CompositionZOrder::front: c.bringToFront(ids); break;
                              case CompositionZOrder::backward: c.sendBackward(ids); break;
                              case CompositionZOrder::back: c.sendToBack(ids); break;
                              }
                          });
    }
    static const char* aNames[] = {"alignLeadingAction", "alignCenterAction", "alignTrailingAction",
                                   "alignTopAction",     "alignMiddleAction", "alignBottomAction"};
    for (auto alignment : allCompositionAlignments()) {
        const auto i = std::size_t(alignment);
        alignment_[i] = make(buttonTitle(alignment), alignmentShortcuts[i], alignmentSymbols[i], aNames[i],
                             [this, alignment](Composition& c, const std::set<QUuid>& ids) {
                                 const auto& ordered = scene_.orderedSelectedLayoutWidgetIds();
                                 std::optional<QUuid> reference;
                                 if (!ordered.empty()) reference = ordered.back();
                                 c.align(ids, reference, alignment);
                             });
    }
    static const char* dNames[] = {"distributeHorizontallyAction", "distributeVerticallyAction"};
    for (auto distribution : allCompositionDistributions()) {
        const auto i = std::size_t(distribution);
        distribution_[i] = make(title(distribution), distributionShortcuts[i], distributionSymbols[i], dNames[i],
                                [distribution](Composition& c, const std::set<QUuid>& ids) {
                                    c.distribute(ids, distribution);
                                });
    }
    connect(&scene_, &SceneViewModel::isLayoutVisibleChanged, this, &ArrangeActions::refresh);
    connect(&scene_, &SceneViewModel::selectedLayoutWidgetIdsChanged, this, &ArrangeActions::refresh);
    if (recording_) connect(&recording_->view(), &RecordingViewModel::recordingChanged, this, &ArrangeActions::refresh);
    refresh();
}

bool ArrangeActions::commandsEnabled() const {
    return scene_.isLayoutVisible() && !scene_.selectedLayoutWidgetIds().empty() && !recordingRuns(recording_);
}

void ArrangeActions::refresh() {
    const bool enabled = commandsEnabled();
    for (const auto& c : zOrder_) c.item->setEnabled(enabled);
    for (const auto& c : alignment_) c.item->setEnabled(enabled);
    for (const auto& c : distribution_) c.item->setEnabled(enabled);
    Q_EMIT commandsEnabledChanged();
}

void showLayout(SceneViewModel& scene, bool visible) {
    WithMotion spring(MotionCurve::spring(0.15, 0.85));
    scene.setIsLayoutVisible(visible);
}

LayoutModeAction::LayoutModeAction(SceneViewModel& scene, PortableSettings* settings, RecordingModel* recording,
                                   QObject* parent)
    : QAction(parent), scene_(scene), settings_(settings), recording_(recording) {
    setObjectName("layoutModeAction");
    setText(localized("COMPOSITION_EDIT_LAYOUT_TOGGLE_BUTTON_TITLE"));
    setIcon(arrangeIcon(AppSymbol::layout));
    setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::layout)));
    setCheckable(true);
    AppShortcuts::apply(*this, AppShortcut::editLayout);
    setShortcutContext(Qt::WindowShortcut);
    connect(this, &QAction::triggered, this, [this](bool checked) { showLayout(scene_, checked); });
    connect(&scene_, &SceneViewModel::isLayoutVisibleChanged, this, &LayoutModeAction::refresh);
    if (settings_) connect(settings_, &PortableSettings::activeCompositionIdChanged, this, &LayoutModeAction::refresh);
    if (recording_) connect(&recording_->view(), &RecordingViewModel::recordingChanged, this, &LayoutModeAction::refresh);
    refresh();
}

void LayoutModeAction::setDisabledWhileBusy(bool busy) {
    whileBusy_ = busy;
    if (busy && recording_)
        connect(&recording_->view(), &RecordingViewModel::recordingButtonStateChanged, this, &LayoutModeAction::refresh,
                Qt::UniqueConnection);
    refresh();
}

void LayoutModeAction::refresh() {
    setChecked(scene_.isLayoutVisible());
    const bool busy = whileBusy_ && recording_ && recording_->view().recordingButtonState() != RecordButtonState::stopped;
    setEnabled(settings_ && settings_->activeComposition() && !recordingRuns(recording_) && !busy);
}

CompositionMenus installCompositionMenus(QMenuBar& menuBar, ArrangeActions& arrange, LayoutModeAction& layoutMode,
                                         RecordingModel* recording) {
    CompositionMenus menus;
    menus.arrange = menuBar.addMenu(localized("COMMANDS_MENU_ARRANGE_BUTTON_TITLE"));
    menus.arrange->setObjectName("arrangeMenu");
    for (auto order : allCompositionZOrders()) menus.arrange->addAction(arrange.menuAction(order));
    menus.arrange->addSeparator();
    auto* align = menus.arrange->addMenu(localized("COMMANDS_MENU_ARRANGE_ALIGN_BUTTON_TITLE"));
    align->setObjectName("alignMenu");
    for (auto alignment : allCompositionAlignments()) align->addAction(arrange.menuAction(alignment));
    auto* distribute = menus.arrange->addMenu(localized("COMMANDS_MENU_ARRANGE_DISTRIBUTE_BUTTON_TITLE"));
    distribute->setObjectName("distributeMenu");
    for (auto distribution : allCompositionDistributions())
        distribute->addAction(arrange.menuAction(distribution));
    // The one flag also closes the two submenus.
    const auto enableSubmenus = [&arrange, align = QPointer(align), distribute = QPointer(distribute)] {
        for (QMenu* submenu : {align.data(), distribute.data()})
            if (submenu) submenu->menuAction()->setEnabled(arrange.commandsEnabled());
    };
    enableSubmenus();
    QObject::connect(&arrange, &ArrangeActions::commandsEnabledChanged, menus.arrange, enableSubmenus);

    menus.actions = menuBar.addMenu(localized("COMMANDS_MENU_ACTIONS_BUTTON_TITLE"));
    menus.actions->setObjectName("actionsMenu");
    for (auto style : {RecordButton::Style::menuToggle, RecordButton::Style::menuStart, RecordButton::Style::menuStop})
        menus.actions->addAction(new RecordMenuAction(recording, style, menus.actions));
    menus.actions->addSeparator();
    QPointer<RecordingModel> model(recording);
    menus.actions->addAction(new SnapshotMenuAction(
        [model]() -> std::optional<RecordingError> {
            if (!model) return RecordingError::noFrames;
            return model->snapshots().takeSnapshot();
        },
        menus.actions));
    menus.actions->addSeparator();
    menus.actions->addAction(&layoutMode);
    return menus;
}

} // namespace kestrin
