#include "views/widgets/common/WidgetGeneralSection.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStrings.h"
#include "models/layout/composition/Composition.h"
#include "models/network/Connection.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace kestrin {

namespace {

constexpr std::size_t maximumConnections = 100;
constexpr std::size_t maximumConnectionsOfKind = 10;

} // namespace



bool WidgetGeneralSection::canAddConnection(const PortableSettings& settings, ConnectionKind kind) {
    const auto& list = settings.connections();
    const auto ofKind = std::count_if(list.begin(), list.end(), [&](const EquatableConnection& entry) {
        return entry.connection && entry.connection->kind() == kind;
    });
    return list.size() < maximumConnections && std::size_t(ofKind) < maximumConnectionsOfKind;
}

WidgetGeneralSection::WidgetGeneralSection(WidgetInspectorContext& context, WidgetGeneralProxy proxy, QWidget* parent)
    : WidgetInspectorSection(AppSymbol::commonGeneral, localized("WIDGET_COMMON_GENERAL_SECTION_TITLE"), parent),
      context_(context), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("widgetGeneralSection"));
    const WidgetSelection& widgets = proxy_.widgets();

    // 1 Enabled.
    enabled_ = new MixedCheckBox(QString(), nullptr, MixedCheckBox::Mark::accent);
    enabled_->setObjectName(QStringLiteral("widgetEnabledToggle"));
    enabled_->setAccessibleName(localized("WIDGET_COMMON_ENABLED_LABEL"));
    connect(enabled_, &QCheckBox::clicked, this, [this] {
        const bool on = enabled_->checkState() == Qt::Checked;
        for (auto* common : proxy_.commonSources()) common->setEnabled(on);
        refresh();
    });
    enabledRow_ = new AdaptiveLabeledContent(localized("WIDGET_COMMON_ENABLED_LABEL"), enabled_);
    form()->addRow(enabledRow_);

    // 2 Type: the menu converts.
    type_ = new QToolButton;
    type_->setObjectName(QStringLiteral("widgetTypeButton"));
    type_->setPopupMode(QToolButton::InstantPopup);
    type_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    type_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* menu = new QMenu(type_);
    menu->setObjectName(QStringLiteral("widgetTypeMenu"));
    buildTypeMenu(menu);
    type_->setMenu(menu);
    auto* typeHolder = new QWidget;
    auto* typeLayout = new QHBoxLayout(typeHolder);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->addWidget(type_);
    typeLayout->addStretch(1);
    typeRow_ = new AdaptiveLabeledContent(localized("WIDGET_COMMON_TYPE_LABEL"), typeHolder);
    form()->addRow(typeRow_);

    // 3 Name: every keystroke writes.
    name_ = new MultiTextField(
        localized("WIDGET_COMMON_NAME_LABEL"),
        MultiBinding<QString>::over(
            widgets, [](Widget& w) { return w.common().name(); },
            [](Widget& w, const QString& name) { w.common().setName(name); }),
        localized("WIDGET_COMMON_NAME_PLACEHOLDER"));
    name_->lineEdit()->setObjectName(QStringLiteral("widgetNameField"));
    connect(name_, &FormControl::wrote, this, [this] { scheduleRefresh(); });
    nameRow_ = new AdaptiveLabeledContent(localized("WIDGET_COMMON_NAME_LABEL"), name_);
    form()->addRow(nameRow_);

    // 4 Connection, only while every widget reads one.
    if (proxy_.allHaveConnection()) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        if (proxy_.connectionSources() && proxy_.connectionKind()) {
            // As wide as its longest entry, so that every connection's
            // name shows whole; the row's label gives way first.
            connectionPicker_ = new QComboBox;
            connectionPicker_->setObjectName(QStringLiteral("widgetConnectionPicker"));
            connectionPicker_->setAccessibleName(localized("WIDGET_COMMON_CONNECTION_LABEL"));
            connectionPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            connectionPicker_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            connect(connectionPicker_, &QComboBox::activated, this, [this](int index) {
                const QUuid id = connectionPicker_->itemData(index).toUuid();
                if (id.isNull() || !proxy_.connectionSources()) return;
                for (auto* part : *proxy_.connectionSources()) part->setConnectionId(id);
                refresh();
            });
            row->addWidget(connectionPicker_);
            addConnection_ = new QToolButton;
            addConnection_->setObjectName(QStringLiteral("widgetAddConnectionButton"));
            addConnection_->setAutoRaise(true);
            addConnection_->setIcon(QIcon(ConnectionStatusStyle::symbol(
                AppSymbol::commonAdd, palette().color(QPalette::ButtonText), QSize(14, 14))));
            connect(addConnection_, &QToolButton::clicked, this, [this] {
                if (proxy_.connectionKind()) addConnection(*proxy_.connectionKind());
            });
            row->addWidget(addConnection_);
            row->addStretch(1);
        } else {
            connectionMixed_ = FormStyle::plainLabel(mixedPlaceholder(), holder);
            connectionMixed_->setObjectName(QStringLiteral("widgetConnectionMixed"));
            QPalette secondary = connectionMixed_->palette();
            secondary.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
            connectionMixed_->setPalette(secondary);
            row->addWidget(connectionMixed_);
            row->addStretch(1);
        }
        connectionRow_ = new AdaptiveLabeledContent(localized("WIDGET_COMMON_CONNECTION_LABEL"), holder);
        form()->addRow(connectionRow_);
    }

    // Edits made elsewhere show; none writes back.
    for (auto* common : proxy_.commonSources()) {
        connect(common, &WidgetCommon::nameChanged, this, &WidgetGeneralSection::scheduleRefresh);
        connect(common, &WidgetCommon::enabledChanged, this, &WidgetGeneralSection::scheduleRefresh);
    }
    if (const auto& parts = proxy_.connectionSources()) {
        for (auto* part : *parts) {
            connect(part, &WidgetConnectionCommon::connectionIdChanged, this, &WidgetGeneralSection::scheduleRefresh);
        }
    }
    connect(&context_.settings, &PortableSettings::connectionsChanged, this, [this] {
        relinkConnectionNames();
        scheduleRefresh();
    });
    relinkConnectionNames();
    refresh();
}

void WidgetGeneralSection::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void WidgetGeneralSection::relinkConnectionNames() {
    for (const auto& link : nameLinks_) disconnect(link);
    nameLinks_.clear();
    if (!connectionPicker_) return;
    for (const auto& entry : context_.settings.connections()) {
        if (!entry.connection) continue;
        nameLinks_.push_back(connect(&entry.connection->info(), &ConnectionInfo::nameChanged, this,
                                     &WidgetGeneralSection::scheduleRefresh));
    }
}

void WidgetGeneralSection::buildTypeMenu(QMenu* menu) {
    for (const auto& category : AddWidgetMenuItem::makeMenu()) {
        menu->addSection(FormStyle::buttonText(category.title));
        for (const auto& child : category.items) {
            if (child.kind) {
                const WidgetKind kind = *child.kind;
                menu->addAction(FormStyle::buttonText(child.title), this, [this, kind] { convertWidgets(kind); });
                continue;
            }
            auto* sub = menu->addMenu(FormStyle::buttonText(child.title));
            for (const auto& leaf : child.items) {
                if (!leaf.kind) continue;
                const WidgetKind kind = *leaf.kind;
                sub->addAction(FormStyle::buttonText(leaf.title), this, [this, kind] { convertWidgets(kind); });
            }
        }
    }
}

void WidgetGeneralSection::refresh() {
    const WidgetSelection& widgets = proxy_.widgets();
    const auto& commons = proxy_.commonSources();

    const bool enabledMixed = isMixed([](const WidgetCommon* c) { return c->enabled(); }, commons);
    enabledRow_->setLabelText(markingMixed(localized("WIDGET_COMMON_ENABLED_LABEL"), enabledMixed));
    {
        const QSignalBlocker blocker(enabled_);
        enabled_->setCheckState(enabledMixed                                  ? Qt::PartiallyChecked
                                : !commons.empty() && commons.front()->enabled() ? Qt::Checked
                                                                                 : Qt::Unchecked);
    }

    const bool kindMixed = isMixed([](const std::shared_ptr<Widget>& w) { return w->kind(); }, widgets);
    typeRow_->setLabelText(markingMixed(localized("WIDGET_COMMON_TYPE_LABEL"), kindMixed));
    type_->setText(FormStyle::buttonText(proxy_.kindTitle()));
    // Room for the menu arrow beside the title.
    type_->setMinimumWidth(type_->fontMetrics().horizontalAdvance(type_->text()) + 32);

    const bool nameMixed = isMixed([](const WidgetCommon* c) { return c->name(); }, commons);
    nameRow_->setLabelText(markingMixed(localized("WIDGET_COMMON_NAME_LABEL"), nameMixed));
    name_->refresh();

    if (connectionRow_) refreshConnections();
}

void WidgetGeneralSection::refreshConnections() {
    const QString label = localized("WIDGET_COMMON_CONNECTION_LABEL");
    if (!connectionPicker_) {
        connectionRow_->setLabelText(markingMixed(label, true));
        return;
    }
    const auto& parts = *proxy_.connectionSources();
    const bool mixed = isMixed([](const WidgetConnectionCommon* p) { return p->connectionId(); }, parts);
    connectionRow_->setLabelText(markingMixed(label, mixed));

    const QSignalBlocker blocker(connectionPicker_);
    connectionPicker_->clear();
    connectionPicker_->addItem(localized("WIDGET_COMMON_CONNECTION_UNASSIGNED_LABEL"),
                               WidgetConnectionCommon::unassignedConnectionId());
    connectionPicker_->insertSeparator(1);
    for (const auto& entry : context_.settings.connections()) {
        if (!entry.connection || entry.connection->kind() != *proxy_.connectionKind()) continue;
        // A name from another computer's document is shown as its characters.
        connectionPicker_->addItem(entry.connection->info().name(), entry.connection->id());
    }
    connectionPicker_->setPlaceholderText(mixed ? mixedPlaceholder() : QString());
    int index = -1;
    if (!mixed && !parts.empty()) index = connectionPicker_->findData(parts.front()->connectionId());
    connectionPicker_->setCurrentIndex(index);
    addConnection_->setEnabled(canAddConnection(context_.settings, *proxy_.connectionKind()));
}

void WidgetGeneralSection::convertWidgets(WidgetKind kind) {
    std::optional<QUuid> made;
    // The host rebuilds the inspector once the widget list changes; the
    // proxy's own copy keeps the widgets alive until then.
    const WidgetSelection widgets = proxy_.widgets();
    for (const auto& widget : widgets) {
        auto* composition = widget->composition();
        if (!composition) continue;
        if (auto converted = composition->convertWidget(widget, kind)) made = converted->id();
    }
    if (!made) return;
    context_.scene.setSettingsWidgetsItems({SettingsWidgetsItem::widget(*made)});
    if (context_.selectWidget) context_.selectWidget(*made);
}

void WidgetGeneralSection::addConnection(ConnectionKind kind) {
    if (!canAddConnection(context_.settings, kind)) return;
    std::set<QUuid> ids;
    for (const auto& widget : proxy_.widgets()) ids.insert(widget->id());
    const auto connection = context_.settings.addConnection(kind, ids);
    if (!connection) return;
    context_.scene.showSettingsConnectionsItem(SettingsConnectionsItem::connection(connection->id()));
    if (context_.openSettingsWindow) context_.openSettingsWindow();
}

} // namespace kestrin
