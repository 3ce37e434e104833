#include "views/settings/general/SettingsGeneral.h"

#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsItemsCoding.h"
#include "foundation/LocalizedStringResource.h"
#include "models/settings/DeviceInfo.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/SettingsTexts.h"
#include "views/main/ConnectionStatusStyle.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/general/SettingsGeneralRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin {

using settingsgeneral::PaddedStepper;
using settingsgeneral::TitledRow;

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

AppSymbol symbolOf(SettingsGeneralItem item) {
    switch (item) {
    case SettingsGeneralItem::show: return AppSymbol::settingsGeneralShow;
    case SettingsGeneralItem::sACNStatus: return AppSymbol::settingsGeneralSACN;
    case SettingsGeneralItem::device: return AppSymbol::commonDevice;
    case SettingsGeneralItem::automaticUpdates: return AppSymbol::updates;
    }
    return AppSymbol::settingsGeneral;
}

// The characters a recording file name cannot hold.
const QString forbiddenFileNameCharacters = QStringLiteral("/:");

QLineEdit* textField(const char* placeholder, const char* accessibleName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(text(placeholder));
    field->setAccessibleName(text(accessibleName));
    return field;
}

} // namespace

// ---- List ----

SettingsGeneral::SettingsGeneral(SceneViewModel& scene, QWidget* parent) : QListWidget(parent), scene_(scene) {
    setObjectName("settingsGeneralList");
    setAccessibleName(text("COMMON_SETTINGS_GENERAL_TITLE"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const SettingsGeneralItem item : SettingsItems::allGeneralItems) {
        const QColor tint = palette().color(QPalette::Text);
        auto* row = new QListWidgetItem(QIcon(ConnectionStatusStyle::symbol(symbolOf(item), tint, QSize(18, 18))),
                                        SettingsItems::title(item), this);
        row->setData(Qt::UserRole, static_cast<int>(item));
    }
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        const auto selected = selectedItems();
        scene_.setSettingsGeneralItem(selected.isEmpty() ? std::nullopt
                                                         : std::optional(static_cast<SettingsGeneralItem>(
                                                               selected.front()->data(Qt::UserRole).toInt())));
    });
    connect(&scene_, &SceneViewModel::settingsGeneralItemChanged, this, &SettingsGeneral::showSelection);
    showSelection();
}

void SettingsGeneral::showSelection() {
    updating_ = true;
    if (const auto item = scene_.settingsGeneralItem()) {
        setCurrentRow(static_cast<int>(*item));
    } else {
        clearSelection();
    }
    updating_ = false;
}

// ---- Show ----

SettingsGeneralShow::SettingsGeneralShow(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("settingsGeneralShow");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    name_ = textField("SETTINGS_GENERAL_SHOW_NAME_PLACEHOLDER", "SETTINGS_GENERAL_SHOW_NAME_LABEL", this);
    name_->setObjectName("showNameField");
    nameRow_ = new TitledRow(text("SETTINGS_GENERAL_SHOW_NAME_LABEL"), name_, this);
    layout->addWidget(nameRow_);

    number_ = new PaddedStepper(static_cast<int>(Recording::showNumberMinimum),
                                static_cast<int>(Recording::showNumberMaximum), this);
    number_->setObjectName("showNumberField");
    number_->setAccessibleName(text("SETTINGS_GENERAL_SHOW_NUMBER_LABEL"));
    number_->editor()->setPlaceholderText(text("SETTINGS_GENERAL_SHOW_NUMBER_PLACEHOLDER"));
    layout->addWidget(new TitledRow(text("SETTINGS_GENERAL_SHOW_NUMBER_LABEL"), number_, this));

    length_ = new PaddedStepper(1, 10, this);
    length_->setObjectName("showNumberLengthField");
    length_->setAccessibleName(text("SETTINGS_GENERAL_SHOW_NUMBER_LENGTH_LABEL"));
    length_->editor()->setPlaceholderText(text("SETTINGS_GENERAL_SHOW_NUMBER_LENGTH_PLACEHOLDER"));
    layout->addWidget(new TitledRow(text("SETTINGS_GENERAL_SHOW_NUMBER_LENGTH_LABEL"), length_, this));
    layout->addStretch(1);

    // Only what the operator typed or stepped is written, one member at a time.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& name) {
        Recording recording = document_.recording();
        if (recording.showName == name) return;
        recording.showName = name;
        document_.setRecording(std::move(recording));
    });
    connect(number_, &QSpinBox::valueChanged, this, [this](int value) {
        Recording recording = document_.recording();
        if (recording.showNumber == value) return;
        recording.showNumber = value;
        document_.setRecording(std::move(recording));
    });
    connect(length_, &QSpinBox::valueChanged, this, [this](int value) {
        Recording recording = document_.recording();
        if (recording.showNumberLength == value) return;
        recording.showNumberLength = value;
        document_.setRecording(std::move(recording));
    });
    connect(&document_, &PortableSettings::recordingChanged, this, &SettingsGeneralShow::refresh);
    refresh();
}

QStringList SettingsGeneralShow::quotedForbiddenCharacters(const QString& characters) {
    QStringList quoted;
    for (const QChar c : characters) quoted << QStringLiteral("'%1'").arg(c);
    return quoted;
}

void SettingsGeneralShow::refresh() {
    const Recording& recording = document_.recording();
    // Only a different text replaces what is shown, so typing keeps its cursor.
    if (name_->text() != recording.showName) name_->setText(recording.showName);
    bool forbidden = false;
    for (const QChar c : forbiddenFileNameCharacters) forbidden = forbidden || recording.showName.contains(c);
    nameRow_->setCaption(
        forbidden ? Texts::settingsGeneralShowNameWarning(quotedForbiddenCharacters(forbiddenFileNameCharacters).join(", "))
                        .resolved()
                  : text("SETTINGS_GENERAL_SHOW_NAME_INFO"));
    nameRow_->setValid(!recording.showNameHasForbiddenCharacters());
    length_->load(recording.showNumberLength);
    number_->setMinimumDigits(recording.showNumberLength);
    if (recording.showNumber >= number_->minimum() && recording.showNumber <= number_->maximum()) {
        number_->load(static_cast<int>(recording.showNumber));
    } else {
        // Out of the steps' range (an imported value): shown as the nearest
        // end, and kept as stored until the operator edits it.
        number_->load(recording.showNumber < number_->minimum() ? number_->minimum() : number_->maximum());
    }
}

// ---- Device ----

SettingsGeneralDevice::SettingsGeneralDevice(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("settingsGeneralDevice");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    name_ = textField("SETTINGS_GENERAL_DEVICE_NAME_PLACEHOLDER", "SETTINGS_GENERAL_DEVICE_NAME_LABEL", this);
    name_->setObjectName("deviceNameField");
    row_ = new TitledRow(text("SETTINGS_GENERAL_DEVICE_NAME_LABEL"), name_, this);
    layout->addWidget(row_);
    layout->addStretch(1);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& name) {
        if (info_ && info_->name() != name) info_->setName(name);
    });
    connect(&document_, &PortableSettings::loadingShowChanged, this, [this] {
        if (!document_.loadingShow()) bind();
    });
    bind();
}

void SettingsGeneralDevice::bind() {
    DeviceInfoModel* info = &document_.deviceInfoModel();
    if (info_ != info) {
        if (info_) disconnect(info_, nullptr, this, nullptr);
        info_ = info;
        connect(info, &DeviceInfoModel::nameChanged, this, &SettingsGeneralDevice::refresh);
    }
    refresh();
}

void SettingsGeneralDevice::refresh() {
    if (!info_) return;
    if (name_->text() != info_->name()) name_->setText(info_->name());
    row_->setCaption(Texts::settingsGeneralDeviceNameInfo(info_->displayName()).resolved());
}

// ---- Detail ----

SettingsGeneralDetail::SettingsGeneralDetail(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : QWidget(parent), scene_(scene) {
    setObjectName("settingsGeneralDetail");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName("settingsDetailTitle");
    title_->setTextFormat(Qt::PlainText);
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    title_->setFont(heading);
    layout->addWidget(title_);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    none_ = new QLabel(text("SETTINGS_GENERAL_NONE_INFO"), stack_);
    none_->setObjectName("settingsGeneralNone");
    none_->setAlignment(Qt::AlignCenter);
    show_ = new SettingsGeneralShow(document, stack_);
    device_ = new SettingsGeneralDevice(document, stack_);
    // Their editors belong to the sACN output and the updater; until they
    // register, these items show an empty form.
    sACNStatus_ = new QWidget(stack_);
    sACNStatus_->setObjectName("settingsGeneralSACNStatus");
    updates_ = new QWidget(stack_);
    updates_->setObjectName("settingsGeneralAutomaticUpdates");
    for (QWidget* page : {static_cast<QWidget*>(none_), static_cast<QWidget*>(show_), sACNStatus_,
                          static_cast<QWidget*>(device_), updates_}) {
        stack_->addWidget(page);
    }
    connect(&scene_, &SceneViewModel::settingsGeneralItemChanged, this, &SettingsGeneralDetail::showItem);
    showItem();
}

QWidget* SettingsGeneralDetail::currentEditor() const { return stack_->currentWidget(); }

void SettingsGeneralDetail::showItem() {
    const auto item = scene_.settingsGeneralItem();
    title_->setText(item ? SettingsItems::title(*item) : text("SETTINGS_GENERAL_NONE_INFO"));
    stack_->setCurrentIndex(item ? static_cast<int>(*item) + 1 : 0);
}

namespace {
const SettingsPages::Registration registration(SettingsRootItem::general, [](SettingsContext& context,
                                                                            QWidget* parent) {
    return SettingsPageViews{new SettingsGeneral(context.scene, parent),
                             new SettingsGeneralDetail(context.scene, context.portableSettings, parent)};
});
} // namespace

} // namespace kestrin
