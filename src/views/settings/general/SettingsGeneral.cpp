#include "views/settings/general/SettingsGeneral.h"
#include "views/update/UpdaterEditor.h"

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsItemsCoding.h"
#include "foundation/LocalizedStringResource.h"
#include "models/settings/DeviceInfo.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/SettingsTexts.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/settings/SettingsPages.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/StepperRow.h"
#include "views/settings/general/SACNOutputConnectionEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace kestrin {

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

namespace {
IntegerFormatter showNumberFormatter(int digits) {
    return IntegerFormatter(Recording::showNumberMinimum, Recording::showNumberMaximum, digits);
}
const IntegerFormatter showNumberLengthFormatter(1, 10);
} // namespace

SettingsGeneralShow::SettingsGeneralShow(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("settingsGeneralShow");
    auto* form = new FormSection(QString(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    layout->addStretch(1);

    // Every keystroke writes the name, and only a keystroke does.
    name_ = new MultiTextField(text("SETTINGS_GENERAL_SHOW_NAME_LABEL"),
                               MultiBinding<QString>::single({[this] { return document_.recording().showName; },
                                                              [this](const QString& name) {
                                                                  write([&](Recording& r) {
                                                                      return std::exchange(r.showName, name) != name;
                                                                  });
                                                              }}),
                               text("SETTINGS_GENERAL_SHOW_NAME_PLACEHOLDER"));
    name_->lineEdit()->setObjectName("showNameField");
    nameRow_ = new CaptionedRow(text("SETTINGS_GENERAL_SHOW_NAME_LABEL"), std::nullopt, true, name_);
    form->addRow(nameRow_);

    StepperRow::Options numberOptions;
    numberOptions.keyboardHint = KeyboardHint::numberPad;
    numberDigits_ = document_.recording().showNumberLength;
    number_ = new StepperRow(text("SETTINGS_GENERAL_SHOW_NUMBER_LABEL"), text("SETTINGS_GENERAL_SHOW_NUMBER_PLACEHOLDER"),
                             {[this] { return document_.recording().showNumber; },
                              [this](const std::int64_t& number) {
                                  write([&](Recording& r) { return std::exchange(r.showNumber, number) != number; });
                              }},
                             Recording::showNumberMinimum, Recording::showNumberMaximum,
                             showNumberFormatter(numberDigits_), numberOptions);
    number_->field()->lineEdit()->setObjectName("showNumberField");
    form->addRow(number_);

    length_ = new StepperRow(text("SETTINGS_GENERAL_SHOW_NUMBER_LENGTH_LABEL"),
                             text("SETTINGS_GENERAL_SHOW_NUMBER_LENGTH_PLACEHOLDER"),
                             {[this] { return std::int64_t(document_.recording().showNumberLength); },
                              [this](const std::int64_t& length) {
                                  write([&](Recording& r) {
                                      return std::exchange(r.showNumberLength, int(length)) != length;
                                  });
                              }},
                             showNumberLengthFormatter.minimum(), showNumberLengthFormatter.maximum(),
                             showNumberLengthFormatter, numberOptions);
    length_->field()->lineEdit()->setObjectName("showNumberLengthField");
    form->addRow(length_);

    // Edits made elsewhere (a remote show name, an opened show) show at once.
    connect(&document_, &PortableSettings::recordingChanged, this, &SettingsGeneralShow::refresh);
    refresh();
}

QLineEdit* SettingsGeneralShow::nameField() const { return name_->lineEdit(); }

void SettingsGeneralShow::write(const std::function<bool(Recording&)>& change) {
    Recording recording = document_.recording();
    if (change(recording)) document_.setRecording(std::move(recording));
}

QStringList SettingsGeneralShow::quotedForbiddenCharacters(const QString& characters) {
    QStringList quoted;
    for (const QChar c : characters) quoted << QStringLiteral("'%1'").arg(c);
    return quoted;
}

void SettingsGeneralShow::refresh() {
    const Recording& recording = document_.recording();
    bool forbidden = false;
    for (const QChar c : forbiddenFileNameCharacters) forbidden = forbidden || recording.showName.contains(c);
    nameRow_->setCaption(forbidden ? Texts::settingsGeneralShowNameWarning(
                                         quotedForbiddenCharacters(forbiddenFileNameCharacters).join(", "))
                                   : LocalizedStringResource::plain("SETTINGS_GENERAL_SHOW_NAME_INFO"));
    nameRow_->setValid(!recording.showNameHasForbiddenCharacters());
    name_->refresh();
    // A new length pads the number at once.
    if (recording.showNumberLength != numberDigits_) {
        numberDigits_ = recording.showNumberLength;
        number_->setFormatter(showNumberFormatter(numberDigits_));
    }
    number_->refresh();
    length_->refresh();
}

// ---- Device ----

SettingsGeneralDevice::SettingsGeneralDevice(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("settingsGeneralDevice");
    auto* form = new FormSection(QString(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    layout->addStretch(1);
    // Bound to whichever device information the document holds now.
    name_ = new MultiTextField(
        text("SETTINGS_GENERAL_DEVICE_NAME_LABEL"),
        MultiBinding<QString>(std::vector<MultiBinding<QString>::Source>{
            {[this]() -> std::optional<QString> {
                 if (info_) return info_->name();
                 return std::nullopt;
             },
             [this](const QString& name) {
                 if (info_ && info_->name() != name) info_->setName(name);
             }}}),
        text("SETTINGS_GENERAL_DEVICE_NAME_PLACEHOLDER"));
    name_->lineEdit()->setObjectName("deviceNameField");
    row_ = new CaptionedRow(text("SETTINGS_GENERAL_DEVICE_NAME_LABEL"), std::nullopt, true, name_);
    form->addRow(row_);
    connect(&document_, &PortableSettings::loadingShowChanged, this, [this] {
        if (!document_.loadingShow()) bind();
    });
    bind();
}

QLineEdit* SettingsGeneralDevice::nameField() const { return name_->lineEdit(); }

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
    name_->refresh();
    row_->setCaption(Texts::settingsGeneralDeviceNameInfo(info_->displayName()));
}

// ---- sACN status ----

SettingsGeneralSACNStatus::SettingsGeneralSACNStatus(PortableSettings& document, NetworkModel* networkModel,
                                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName("settingsGeneralSACNStatus");
    auto* form = new FormSection(QString(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    layout->addStretch(1);
    // The document keeps its one output object when another show is opened.
    editor_ = new SACNOutputConnectionEditor(document.sACNOutputConnection(), networkModel, *form);
}

// ---- Detail ----

SettingsGeneralDetail::SettingsGeneralDetail(SceneViewModel& scene, PortableSettings& document,
                                             NetworkModel* networkModel, QWidget* parent)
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
    // A window made small scrolls the form rather than squeezing its rows.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("settingsGeneralScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    stack_ = new QStackedWidget(scroll);
    scroll->setWidget(stack_);
    layout->addWidget(scroll, 1);

    none_ = new QLabel(text("SETTINGS_GENERAL_NONE_INFO"), stack_);
    none_->setObjectName("settingsGeneralNone");
    // A plain row of the form, at the inset of the editors' rows.
    none_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    none_->setContentsMargins(12, 8, 12, 8);
    show_ = new SettingsGeneralShow(document, stack_);
    device_ = new SettingsGeneralDevice(document, stack_);
    sACNStatus_ = new SettingsGeneralSACNStatus(document, networkModel, stack_);
    // The updater's editor is set by the page's maker; until then this item
    // shows an empty form.
    updates_ = new QWidget(stack_);
    updates_->setObjectName("settingsGeneralAutomaticUpdates");
    for (QWidget* page : {static_cast<QWidget*>(none_), static_cast<QWidget*>(show_),
                          static_cast<QWidget*>(sACNStatus_), static_cast<QWidget*>(device_), updates_}) {
        stack_->addWidget(page);
    }
    // Narrowed, the form scrolls down but keeps the width its rows need.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(stack_->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    connect(&scene_, &SceneViewModel::settingsGeneralItemChanged, this, &SettingsGeneralDetail::showItem);
    showItem();
}

void SettingsGeneralDetail::setAutomaticUpdatesEditor(QWidget* editor) {
    if (!editor || editor == updates_) return;
    const int index = stack_->indexOf(updates_);
    stack_->insertWidget(index, editor);
    stack_->removeWidget(updates_);
    updates_->deleteLater();
    updates_ = editor;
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
    auto* detail = new SettingsGeneralDetail(context.scene, context.portableSettings,
                                             context.coordinator.networkModel(), parent);
    if (context.deviceSettings) {
        detail->setAutomaticUpdatesEditor(new UpdaterEditor(*context.deviceSettings, &context.coordinator));
    }
    return SettingsPageViews{
        SettingsPages::titledList(SettingsRootItem::general, new SettingsGeneral(context.scene), parent), detail};
});
} // namespace

} // namespace kestrin
