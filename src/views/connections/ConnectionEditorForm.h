#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace kestrin {

class FormSection;

// A connection's settings form: its sections one under another, their labels
// one width so that the sections read as one form, and the room below. An
// editor adds its sections in order. Main thread.
class ConnectionEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionEditorForm(const QString& objectName, QWidget* parent = nullptr);

    // The form owns the section.
    void addSection(FormSection* section);
    const std::vector<FormSection*>& sections() const { return sections_; }

private:
    void alignLabels();

    QVBoxLayout* layout_;
    std::vector<FormSection*> sections_;
};

} // namespace kestrin
