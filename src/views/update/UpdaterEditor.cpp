#include "views/update/UpdaterEditor.h"

#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/device/UpdaterSettings.h"
#include "models/settings/UpdaterModel.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

template <class Enum>
QComboBox* picker(std::initializer_list<Enum> cases, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (Enum value : cases) box->addItem(UpdaterSettings::label(value).resolved(), static_cast<int>(value));
    return box;
}

template <class Enum>
void showValue(QComboBox* box, Enum value) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(static_cast<int>(value)));
}

template <class Enum>
Enum picked(QComboBox* box, int index) {
    return static_cast<Enum>(box->itemData(index).toInt());
}

} // namespace

UpdaterEditor::UpdaterEditor(DeviceSettings& settings, AppCoordinator* coordinator, QWidget* parent)
    : QWidget(parent), settings_(&settings), coordinator_(coordinator) {
    setObjectName("updaterEditor");
    using S = UpdaterSettings;
    auto* section = new FormSection({}, this);

    auto* methodContent = new QWidget(this);
    auto* methodLayout = new QHBoxLayout(methodContent);
    methodLayout->setContentsMargins(0, 0, 0, 0);
    method_ = picker({S::Method::manual, S::Method::check, S::Method::downloadInstall}, methodContent);
    method_->setObjectName("updaterMethod");
    check_ = new QPushButton(FormStyle::buttonText(text("UPDATER_CHECK_FOR_UPDATES_BUTTON_TITLE")), methodContent);
    check_->setObjectName("updaterCheckNow");
    methodLayout->addWidget(method_, 1);
    methodLayout->addWidget(check_);
    methodRow_ = new CaptionedRow(text("UPDATER_AUTOMATIC_UPDATES_LABEL"), std::nullopt, true, methodContent);
    section->addRow(methodRow_);

    channel_ = picker({S::Channel::release, S::Channel::patchBeta, S::Channel::featureBeta}, this);
    channel_->setObjectName("updaterChannel");
    channelRow_ = new CaptionedRow(text("UPDATER_CHANNEL_LABEL"), std::nullopt, true, channel_);
    section->addRow(channelRow_);

    interval_ = picker({S::Interval::daily, S::Interval::weekly, S::Interval::monthly}, this);
    interval_->setObjectName("updaterInterval");
    intervalRow_ = new AdaptiveLabeledContent(text("UPDATER_FREQUENCY_LABEL"), interval_);
    section->addRow(intervalRow_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(section);
    layout->addStretch(1);

    // Only the operator's picks reach the settings (activated, not a change
    // of the index shown).
    connect(method_, &QComboBox::activated, this, [this](int index) {
        if (auto* u = updater()) u->setMethod(picked<S::Method>(method_, index));
    });
    connect(channel_, &QComboBox::activated, this, [this](int index) {
        if (auto* u = updater()) u->setChannel(picked<S::Channel>(channel_, index));
    });
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        if (auto* u = updater()) u->setInterval(picked<S::Interval>(interval_, index));
    });
    // Always offered: a check the updater cannot start now is refused, and
    // logged, by the updater itself.
    connect(check_, &QPushButton::clicked, this, [this] {
        if (coordinator_ && coordinator_->updaterModel()) coordinator_->updaterModel()->checkForUpdates();
    });
    connect(&settings, &DeviceSettings::updaterChanged, this, &UpdaterEditor::bind);
    bind();
}

QLabel* UpdaterEditor::channelFooter() const { return channelRow_->captionLabel(); }

UpdaterSettings* UpdaterEditor::updater() const { return settings_ ? &settings_->updater() : nullptr; }

void UpdaterEditor::bind() {
    if (bound_) bound_->disconnect(this);
    bound_ = updater();
    if (bound_) {
        connect(bound_, &UpdaterSettings::methodChanged, this, &UpdaterEditor::refresh);
        connect(bound_, &UpdaterSettings::channelChanged, this, &UpdaterEditor::refresh);
        connect(bound_, &UpdaterSettings::intervalChanged, this, &UpdaterEditor::refresh);
    }
    refresh();
}

void UpdaterEditor::refresh() {
    const auto* u = updater();
    setEnabled(u != nullptr);
    if (!u) return;
    showValue(method_, u->method());
    showValue(channel_, u->channel());
    showValue(interval_, u->interval());
    channelRow_->setCaption(UpdaterSettings::footer(u->channel()));
    // Off keeps its interval for when checks come back.
    intervalRow_->setEnabled(u->method() != UpdaterSettings::Method::manual);
}

} // namespace kestrin
