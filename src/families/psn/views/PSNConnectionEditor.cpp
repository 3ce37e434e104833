#include "families/psn/views/PSNConnectionEditor.h"

#include "families/psn/model/PSNConnection.h"
#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/forms/ConnectionForm.h"

namespace kestrin {

PSNConnectionEditor::PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, SettingsContext& context,
                                         QWidget* parent)
    : PSNConnectionEditor(connection, networkModel,
           autoPointWidgetMaker(context, std::static_pointer_cast<Connection>(connection.shared_from_this())),
           parent) {}

PSNConnectionEditor::PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : PSNConnectionEditor(connection, networkModel, AutoPointPreviewSection::MakeWidget(), parent) {}

PSNConnectionEditor::PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel,
                                         AutoPointPreviewSection::MakeWidget makeWidget, QWidget* parent)
    : CueFeedConnectionEditor(networkModel, connection, PSNConnection::fields().formFields(),
                              QStringLiteral("psnConnectionEditor"), {}, parent) {
    auto* units = new FormSection(QString(), this);
    units->setObjectName(QStringLiteral("unitsSection"));
    ConnectionForm form(connection, PSNConnection::fields().formFields());
    positionUnits_ = form.choice("sourcePositionUnits");
    rotationUnits_ = form.choice("sourceRotationUnits");
    units->addRow(positionUnits_);
    units->addRow(rotationUnits_);
    addSection(units);
    preview_ = makeAutoPointPreview(networkModel, connection, std::move(makeWidget), this);
    addSection(preview_);
}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::psn,
                                                   connectionEditorMaker<PSNConnection, PSNConnectionEditor>());
} // namespace

} // namespace kestrin
