#include "views/connections/ConnectionEditorForm.h"

#include "views/forms/FormRow.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

ConnectionEditorForm::ConnectionEditorForm(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);
    layout_->addStretch(1);
}

void ConnectionEditorForm::addSection(FormSection* section) {
    section->setParent(this);
    // Above the closing stretch.
    layout_->insertWidget(layout_->count() - 1, section);
    sections_.push_back(section);
    alignLabels();
}

void ConnectionEditorForm::alignLabels() {
    int labelWidth = 0;
    for (const auto* section : sections_) labelWidth = std::max(labelWidth, section->labelWidth());
    for (auto* section : sections_) section->setMinimumLabelWidth(labelWidth);
}

} // namespace kestrin
