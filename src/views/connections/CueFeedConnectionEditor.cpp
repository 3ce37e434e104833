#include "views/connections/CueFeedConnectionEditor.h"

#include "models/network/cuefeed/CueFeedConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/NetworkInterfaceRow.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

CueFeedConnectionEditor::CueFeedConnectionEditor(NetworkModel& networkModel, CueFeedConnection& connection,
                                                 std::vector<FormField> fields, const QString& objectName,
                                                 std::function<QString()> interfaceName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);

    enabled_ = new ConnectionEnabledSection(connection, this);
    layout_->addWidget(enabled_);

    network_ = new FormSection(QString(), this);
    network_->setObjectName(QStringLiteral("networkSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection, std::move(interfaceName));
    network_->addRow(interface_);
    // Only the handler moves the dot from red to green, after the
    // connection's pause has handed it the settings.
    const QPointer<CueFeedConnection> weak(&connection);
    multicast_ = new ConnectionMulticastRow(connection, [weak] { return weak && weak->multicastReady(); });
    multicast_->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
    network_->addRow(multicast_);
    ConnectionForm form(connection, std::move(fields));
    port_ = form.number("port");
    network_->addRow(port_);
    layout_->addWidget(network_);
    layout_->addStretch(1);

    sections_ = {enabled_, network_};
    alignLabels();
}

void CueFeedConnectionEditor::addSection(FormSection* section) {
    section->setParent(this);
    // Above the closing stretch.
    layout_->insertWidget(layout_->count() - 1, section);
    sections_.push_back(section);
    alignLabels();
}

void CueFeedConnectionEditor::alignLabels() {
    // The sections read as one form.
    int labelWidth = 0;
    for (const auto* section : sections_) labelWidth = std::max(labelWidth, section->labelWidth());
    for (auto* section : sections_) section->setMinimumLabelWidth(labelWidth);
}

} // namespace kestrin
