/*
 * Builds two ways into the actions settings: a tool button whose menu adds a source, and a form
 * row whose buttons lead to a kind's page. Neither keeps settings of its own: the add button asks
 * the document what may be added and puts the new source there, and both move the selection
 * through the scene. The add menu is filled once; after that, document changes and openings of the
 * menu just switch its entries on or off.
 */
#include "views/actions/ActionsButtons.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsTexts.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/ActionsFormParts.h"
#include "views/actions/ActionsListItems.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/KindImageMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace kestrin {

AddActionButton::AddActionButton(PortableSettings& document, SceneViewModel& scene, QWidget* parent)
    : QToolButton(parent), document_(document), scene_(scene) {
    setObjectName("addActionButton");
    setText(localized("ADD_ACTIONS_SOURCE_BUTTON_TITLE"));
    setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAdd, palette().color(QPalette::ButtonText),
                                                QSize(16, 16))));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // Each entry's picture at its own 40 by 20, before its title.
    showKindImagesAtFullSize(*menu);
    const QColor tint = palette().color(QPalette::Text);
    for (const ActionsConnectionKind kind : ActionsConnectionKinds::sortedByTitle()) {
        QAction* entry = menu->addAction(QIcon(actionsConnectionKindImage(kind, tint)), ActionsConnectionKinds::title(kind));
        connect(entry, &QAction::triggered, this, [this, kind] { add(kind); });
        entries_.push_back(entry);
    }
    setMenu(menu);
    connect(&document_, &PortableSettings::actionsConnectionsChanged, this, &AddActionButton::refresh);
    // Checked at opening as well as on the change signal, so the entries match the document at the
    // moment they are shown.
    connect(menu, &QMenu::aboutToShow, this, &AddActionButton::refresh);
    refresh();
}

// entries_[i] belongs to kinds[i], because the constructor filled entries_ by walking the same
// sorted list. Another order or length here would enable the wrong entries.
void AddActionButton::refresh() {
    const auto& kinds = ActionsConnectionKinds::sortedByTitle();
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i]->setEnabled(document_.canAddActionsConnection(kinds[i]));
}

void AddActionButton::add(ActionsConnectionKind kind) {
    const auto id = document_.addActionsConnection(kind);
    // No id means nothing was added, so the selection stays; otherwise the set of one replaces
    // whatever was selected.
    if (!id) return;
    scene_.setSettingsActionsItems({SettingsActionsItem::connection(*id)});
}

namespace {
SettingsActionsItem itemOf(ActionsKind kind) {
    switch (kind) {
    case ActionsKind::osc: return SettingsActionsItem::osc();
    case ActionsKind::midi: return SettingsActionsItem::midi();
    case ActionsKind::timecode: break;
    }
    // Timecode leaves the switch by its break and is answered here, which also gives the function
    // a value on every path.
    return SettingsActionsItem::timecode();
}
} // namespace

ActionsJumpButton::ActionsJumpButton(SceneViewModel& scene, std::vector<ActionsKind> actionsKinds, QWidget* parent)
    : FormRow(localized("COMMON_ACTIONS_JUMP_BUTTON_LABEL"), parent) {
    setObjectName("actionsJumpButton");
    ActionsFormParts::setLabelSymbol(*this, AppSymbol::actions);
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    for (const ActionsKind kind : actionsKinds) {
        auto* button = new QPushButton(Texts::commonActionsJumpButtonTitle(ActionsKinds::title(kind)).resolved(), content);
        // The row may outlive the scene: the QPointer turns null when the scene is destroyed, and
        // a click then does nothing.
        QPointer<SceneViewModel> target(&scene);
        connect(button, &QPushButton::clicked, this, [target, kind] {
            if (target) target->showSettingsActionsItem(itemOf(kind));
        });
        row->addWidget(button);
        buttons_.push_back(button);
    }
    row->addStretch(1);
    setContent(content);
}

} // namespace kestrin
