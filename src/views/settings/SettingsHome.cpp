#include "views/settings/SettingsHome.h"

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsAlertActions.h"
#include "app/ui/SettingsItemsCoding.h"
#include "foundation/AppShortcut.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/settings/SettingsBadge.h"
#include "views/common/WindowPlacement.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

struct PageLook {
    AppSymbol symbol;
    QColor color;
};

// Badge symbol and colour of each page, in sidebar order.
const std::array<PageLook, 6>& looks() {
    static const std::array<PageLook, 6> table{{
        {AppSymbol::settingsGeneral, QColor(142, 142, 147)},
        {AppSymbol::connections, QColor(0, 122, 255)},
        {AppSymbol::compositions, QColor(88, 86, 214)},
        {AppSymbol::widgets, QColor(52, 199, 89)},
        {AppSymbol::recording, QColor(255, 59, 48)},
        {AppSymbol::actions, QColor(255, 45, 85)},
    }};
    return table;
}

constexpr int noPageIndex = static_cast<int>(SettingsItems::allRootItems.size());

template <class Items, class Id>
std::vector<QUuid> inListOrder(const Items& items, const std::set<QUuid>& selected, Id id) {
    std::vector<QUuid> ids;
    for (const auto& item : items) {
        const QUuid value = id(item);
        if (selected.contains(value)) ids.push_back(value);
    }
    return ids;
}

} // namespace

// ---- Sidebar ----

SettingsRootView::SettingsRootView(SceneViewModel& scene, QWidget* parent) : QListWidget(parent), scene_(scene) {
    setObjectName("settingsSidebar");
    setFixedWidth(180);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(20, 20));
    setSpacing(1);
    for (const SettingsRootItem item : SettingsItems::allRootItems) {
        const auto& look = looks().at(static_cast<std::size_t>(item));
        auto* row = new QListWidgetItem(
            QIcon(SettingsBadge::render(look.symbol, look.color, 20, 5, 2.5, devicePixelRatioF())),
            SettingsItems::title(item), this);
        row->setData(Qt::UserRole, static_cast<int>(item));
    }
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        const auto selected = selectedItems();
        scene_.setSettingsSidebarItem(selected.isEmpty() ? std::nullopt
                                                         : std::optional(static_cast<SettingsRootItem>(
                                                               selected.front()->data(Qt::UserRole).toInt())));
    });
    connect(&scene_, &SceneViewModel::settingsSidebarItemChanged, this, &SettingsRootView::showSelection);
    showSelection();
}

QItemSelectionModel::SelectionFlags SettingsRootView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    if (!index.isValid() || selectionModel()->isSelected(index)) return QItemSelectionModel::NoUpdate;
    return QListWidget::selectionCommand(index, event);
}

void SettingsRootView::showSelection() {
    updating_ = true;
    const auto chosen = scene_.settingsSidebarItem();
    if (chosen) {
        setCurrentRow(static_cast<int>(*chosen));
    } else {
        clearSelection();
    }
    updating_ = false;
}

// ---- Window ----

SettingsHome::SettingsHome(AppCoordinator& coordinator, SceneViewModel& scene, QWidget* parent)
    : QMainWindow(parent), coordinator_(coordinator), scene_(scene) {
    setObjectName("settings");
    setWindowTitle(text("WINDOW_SETTINGS_TITLE"));
    context_ = std::make_unique<SettingsContext>(SettingsContext{coordinator_, scene_, *coordinator_.portableSettings(),
                                                                 coordinator_.recordingModel(),
                                                                 coordinator_.deviceSettings()});

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("settingsColumns");
    splitter->setChildrenCollapsible(false);
    sidebar_ = new SettingsRootView(scene_, splitter);
    content_ = new QStackedWidget(splitter);
    content_->setObjectName("settingsContentColumn");
    detail_ = new QStackedWidget(splitter);
    detail_->setObjectName("settingsDetailColumn");
    for (const SettingsRootItem item : SettingsItems::allRootItems) {
        auto& views = pages_.at(static_cast<std::size_t>(item));
        if (const auto* make = SettingsPages::maker(item)) views = (*make)(*context_, this);
        content_->addWidget(views.content ? views.content : new QWidget(content_));
        detail_->addWidget(views.detail ? views.detail : new QWidget(detail_));
    }
    // The empty columns shown while no page is chosen.
    content_->addWidget(new QWidget(content_));
    detail_->addWidget(new QWidget(detail_));
    splitter->addWidget(sidebar_);
    splitter->addWidget(content_);
    splitter->addWidget(detail_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({180, 280, 540});
    setCentralWidget(splitter);
    WindowPlacement::place(*this, {1000, 640});

    // Delete raises the confirmation; a text field that has the focus keeps
    // the key for itself (it claims its editing keys first).
    delete_ = new QAction(this);
    delete_->setObjectName("settingsDeleteAction");
    delete_->setShortcut(QKeySequence::Delete);
    delete_->setShortcutContext(Qt::WindowShortcut);
    connect(delete_, &QAction::triggered, this, &SettingsHome::deleteSelectedItems);
    addAction(delete_);
    close_ = new QAction(this);
    close_->setObjectName("settingsCloseAction");
    close_->setShortcut(AppShortcuts::keySequence(AppShortcut::close));
    close_->setShortcutContext(Qt::WindowShortcut);
    connect(close_, &QAction::triggered, this, &QWidget::close);
    addAction(close_);

    connect(&scene_, &SceneViewModel::settingsSidebarItemChanged, this, &SettingsHome::showPage);
    connect(&scene_, &SceneViewModel::settingsViewAlertChanged, this, &SettingsHome::presentAlert);
    connect(&scene_, &SceneViewModel::isSettingsViewAlertPresentedChanged, this, &SettingsHome::presentAlert);
    if (auto* recording = coordinator_.recordingModel()) {
        connect(&recording->view(), &RecordingViewModel::recordingButtonStateChanged, this, &SettingsHome::updateBusy);
    }
    showPage();
    updateBusy();
}

SettingsHome::~SettingsHome() {
    // A window that goes is no longer the active one.
    if (coordinator_.activeDisplay() == AppCoordinator::Display::settings) coordinator_.setActiveDisplay(std::nullopt);
}

bool SettingsHome::busy() const {
    const auto* recording = coordinator_.recordingModel();
    return recording && recording->view().recordingButtonState() != RecordButtonState::stopped;
}

void SettingsHome::showPage() {
    const auto page = scene_.settingsSidebarItem();
    const int index = page ? static_cast<int>(*page) : noPageIndex;
    content_->setCurrentIndex(index);
    detail_->setCurrentIndex(index);
}

void SettingsHome::updateBusy() {
    // Shown, but no control of the editors takes input.
    const bool locked = busy();
    for (const auto& views : pages_)
        if (views.detail && !views.detailLocksItselfWhileRecording) views.detail->setEnabled(!locked);
}

void SettingsHome::deleteSelectedItems() {
    if (busy() || !scene_.settingsSidebarItem()) return;
    PortableSettings& document = context_->portableSettings;
    std::optional<SettingsViewAlert> alert;
    switch (*scene_.settingsSidebarItem()) {
    case SettingsRootItem::connections: {
        auto ids = inListOrder(document.connections(), scene_.selectedSettingsConnectionIds(),
                               [](const auto& entry) { return entry.id(); });
        if (!ids.empty()) alert = SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, std::move(ids));
        break;
    }
    case SettingsRootItem::compositions: {
        auto ids = inListOrder(document.compositions(), scene_.selectedSettingsCompositionIds(),
                               [](const auto& composition) { return composition->id(); });
        if (!ids.empty()) alert = SettingsViewAlert::make(SettingsViewAlert::Case::deleteCompositions, std::move(ids));
        break;
    }
    case SettingsRootItem::widgets: {
        const Composition* composition = document.activeComposition();
        if (!composition) break;
        auto ids = inListOrder(composition->widgets(), scene_.selectedSettingsWidgetIds(),
                               [](const auto& widget) { return widget->id(); });
        if (!ids.empty()) alert = SettingsViewAlert::deleteWidgets(composition->id(), std::move(ids));
        break;
    }
    case SettingsRootItem::actions: {
        auto ids = inListOrder(document.actionsConnections(), scene_.selectedSettingsActionsConnectionIds(),
                               [](const auto& connection) { return connection->id(); });
        if (!ids.empty()) {
            alert = SettingsViewAlert::make(SettingsViewAlert::Case::deleteActionsConnections, std::move(ids));
        }
        break;
    }
    case SettingsRootItem::general:
    case SettingsRootItem::recording:
        break;
    }
    // Only the confirmation: nothing is removed until the operator says so.
    if (alert) scene_.setSettingsViewAlert(std::move(alert));
}

void SettingsHome::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) activationSeen_ = false;
    presentAlert();
}

void SettingsHome::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (!activationSeen_) {
        activationSeen_ = true;
        return;
    }
    updateActiveDisplay();
}

void SettingsHome::updateActiveDisplay() {
    if (isActiveWindow()) {
        if (coordinator_.activeDisplay() != AppCoordinator::Display::settings) {
            coordinator_.setActiveDisplay(AppCoordinator::Display::settings);
        }
    } else if (coordinator_.activeDisplay() == AppCoordinator::Display::settings) {
        // The main window may have reported itself meanwhile; that stays.
        coordinator_.setActiveDisplay(std::nullopt);
    }
}

void SettingsHome::presentAlert() {
    const auto& current = scene_.settingsViewAlert();
    if (!scene_.isSettingsViewAlertPresented() || !current || !isVisible()) {
        if (alertBox_ && (!scene_.isSettingsViewAlertPresented() || !current)) {
            alertBox_->deleteLater();
            alertBox_ = nullptr;
        }
        return;
    }
    // The box acts on the alert it shows, kept by value.
    const SettingsViewAlert shown = *current;
    if (alertBox_) {
        if (alertBox_->property("alertSerial").toULongLong() == shown.serial) return;
        alertBox_->deleteLater();
    }
    auto* box = new QMessageBox(this);
    alertBox_ = box;
    box->setObjectName("settingsAlert");
    box->setProperty("alertSerial", QVariant::fromValue<qulonglong>(shown.serial));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(shown.title().resolved());
    box->setInformativeText(shown.message().resolved());
    const auto action = SettingsAlertActions::actionButton(shown);
    const auto role = action.role == SettingsAlertActions::Role::destructive ? QMessageBox::DestructiveRole
                                                                             : QMessageBox::AcceptRole;
    QPushButton* primary = box->addButton(text(action.titleKey), role);
    primary->setObjectName("alertPrimaryButton");
    QPushButton* cancel = box->addButton(text(SettingsAlertActions::cancelButton().titleKey), QMessageBox::RejectRole);
    cancel->setObjectName("alertCancelButton");
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, primary, shown] {
        const bool confirmed = box->clickedButton() == primary;
        if (alertBox_ == box) alertBox_ = nullptr;
        box->deleteLater();
        // Either button closes the alert, which also clears it.
        if (scene_.settingsViewAlert() && *scene_.settingsViewAlert() == shown) {
            scene_.setIsSettingsViewAlertPresented(false);
        }
        PortableSettings& document = context_->portableSettings;
        if (confirmed) {
            SettingsAlertActions::confirm(shown, document);
        } else {
            SettingsAlertActions::cancel(shown, document);
        }
    });
    box->open();
}

} // namespace kestrin
