#include "families/psn/views/PSNConnectionEditor.h"

#include "families/psn/model/PSNConnection.h"
#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/forms/ConnectionForm.h"

namespace kestrin {

PSNConnectionEditor::PSNConnectionEditor(PSNConnection& connection, NetworkModel& networkModel, QWidget* parent)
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
    preview_ = new AutoPointPreviewSection(automationInputFor(networkModel, ConnectionKind::psn, connection.id()), this);
    addSection(preview_);
}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::psn,
                                                   connectionEditorMaker<PSNConnection, PSNConnectionEditor>());
} // namespace

} // namespace kestrin
