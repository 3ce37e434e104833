#include "families/eos/views/EosConnectionEditor.h"

#include "views/actions/ActionsButtons.h"

#include "families/eos/model/EosConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorPages.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "families/eos/views/EosCuePhotoFileNameEditor.h"
#include "families/eos/views/EosCuePhotoTriggers.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/settings/SettingsPages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

// A section's header: the camera symbol and its title.
QWidget* cuePhotoHeader() {
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(ConnectionStatusStyle::symbol(AppSymbol::connectionCuePhoto, header->palette().color(QPalette::Text),
                                                  QSize(16, 16)));
    layout->addWidget(icon);
    auto* title = FormStyle::plainLabel(text("CONNECTION_EOS_CUE_PHOTO_SECTION_TITLE"), header);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title, 1);
    return header;
}
} // namespace

EosConnectionEditor::EosConnectionEditor(EosConnection& connection, SceneViewModel* scene,
                                         PortableSettings* document, QWidget* parent)
    : QWidget(parent), connection_(&connection), document_(document) {
    setObjectName(QStringLiteral("eosConnectionEditor"));
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    pages_ = new ConnectionEditorPages(form, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    // ---- Enabled, status and name ----
    enabled_ = new ConnectionEnabledSection(connection, form);
    layout->addWidget(enabled_);

    // ---- Network ----
    ConnectionForm fields(connection, EosConnection::fields().formFields());
    auto* network = new FormSection(QString(), form);
    network->setObjectName(QStringLiteral("networkSection"));
    auto* methodRow = fields.choice("method");
    method_ = methodRow->picker();
    network->addRow(methodRow);

    host_ = new ConnectionHostRow(connection, text("CONNECTION_COMMON_IP_HOST_CONSOLE_PLACEHOLDER"));
    network->addRow(host_);

    controlStatus_ = new ControlStatusIndicator(connection_->info());
    oscVersion_ = fields.choice("streamFraming", QStringLiteral("oscVersionPicker"), controlStatus_);
    network->addRow(oscVersion_);

    if (scene) {
        actionsJump_ = makeActionsJumpRow(connection_->kind(), *scene);
        if (actionsJump_) network->addRow(actionsJump_);
    }
    layout->addWidget(network);

    // ---- Cue lists ----
    auto* lists = new FormSection(QString(), form);
    lists->setObjectName(QStringLiteral("cueListsSection"));
    auto* cueListsRow = fields.text("cueLists");
    cueLists_ = cueListsRow->field();
    lists->addRow(cueListsRow);
    layout->addWidget(lists);

    // ---- Cue photos ----
    auto* photos = new FormSection(QString(), form);
    photos->setObjectName(QStringLiteral("cuePhotoSection"));
    photos->addWidget(cuePhotoHeader());
    cuePhoto_ = fields.checkBox("cuePhotoEnabled");
    cuePhoto_->setObjectName(QStringLiteral("cuePhotoEnabledRow"));
    photos->addRow(cuePhoto_);
    fileName_ = new EosConnectionCuePhotoEditorHorizontal(connection, document);
    fileName_->addTo(*photos);
    // The compact form: a link to the list's page, which stays usable while
    // cue photos are off.
    fileNameLink_ = new FormRow(text("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_LABEL"));
    fileNameLink_->setObjectName(QStringLiteral("cuePhotoFileNameLinkRow"));
    fileNameButton_ = new QPushButton(
        FormStyle::buttonText(text("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_BUTTON_TITLE")) + QStringLiteral("  \u203A"));
    fileNameButton_->setObjectName(QStringLiteral("cuePhotoFileNameLink"));
    fileNameButton_->setFlat(true);
    fileNameLink_->setContent(trailing(fileNameButton_));
    connect(fileNameButton_, &QPushButton::clicked, this, [this] {
        if (!connection_) return;
        pages_->push(text("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_NAVIGATION_TITLE"),
                     new EosConnectionCuePhotoEditorVertical(*connection_, document_));
    });
    photos->addRow(fileNameLink_);
    triggers_ = new EosConnectionCuePhotoTriggers(connection);
    photos->addRow(triggers_);
    compactTriggers_ = new EosConnectionCuePhotoTriggersCompact(
        connection, [this](const QString& title, QWidget* page) { pages_->push(title, page); });
    photos->addWidget(compactTriggers_);
    layout->addWidget(photos);
    layout->addStretch(1);

    // The four sections read as one form: their labels line up.
    int labelWidth = 0;
    for (auto* section : {static_cast<FormSection*>(enabled_), network, lists, photos})
        labelWidth = std::max(labelWidth, section->labelWidth());
    for (auto* section : {static_cast<FormSection*>(enabled_), network, lists, photos})
        section->setMinimumLabelWidth(labelWidth);

    connect(connection_, &ConnectionBase::settingsChanged, this, &EosConnectionEditor::refresh);
    setHorizontalSizeClass(std::nullopt);
}

void EosConnectionEditor::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    compact_ = sizeClass == HorizontalSizeClass::compact;
    fileName_->componentsRow()->setVisible(!compact_);
    fileName_->previewRow()->setVisible(!compact_);
    triggers_->setVisible(!compact_);
    fileNameLink_->setVisible(compact_);
    compactTriggers_->setVisible(compact_);
    refresh();
}

void EosConnectionEditor::refresh() {
    if (!connection_) return;
    // The inline file-name editor waits while cue photos are off.
    const bool photos = connection_->cuePhotoEnabled();
    fileName_->setEnabled(photos);
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::eos, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* eos = dynamic_cast<EosConnection*>(&connection);
        if (!eos) return nullptr;
        return new EosConnectionEditor(*eos, &context.scene, &context.portableSettings, parent);
    });
} // namespace

} // namespace kestrin
