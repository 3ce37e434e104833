#pragma once

#include "models/actions/ActionsControl.h"

#include <QPointer>

namespace kestrin {

class PortableSettings;

// The settings document as the actions' show name, show number and
// composition switch. Every change goes through the document's own setters,
// so it is saved and reaches the running models like an edit in the window.
// Main thread.
class DocumentActionsControl : public ActionsDocumentControl {
public:
    explicit DocumentActionsControl(PortableSettings& document);

    void setShowName(const QString& name) override;
    bool setShowNumber(std::int64_t number) override;
    void incrementShowNumber() override;
    void decrementShowNumber() override;
    bool activateComposition(std::int64_t oscId) override;

private:
    QPointer<PortableSettings> document_;
};

} // namespace kestrin
