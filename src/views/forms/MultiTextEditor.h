#pragma once

#include "views/forms/FormControl.h"
#include "views/forms/MultiValue.h"

#include <optional>

class QPlainTextEdit;

namespace kestrin {

// The multi-line counterpart of MultiTextField: the common text of the
// sources (empty, with no prompt, while they differ), every change written
// at once into every source, the empty text of a mixed editor never written.
// Lines follow the first source's alignment when one is given, else the
// leading edge. A framed box 70 high. Main thread.
class MultiTextEditor : public FormControl {
    Q_OBJECT
public:
    MultiTextEditor(MultiBinding<QString> text, std::optional<MultiBinding<Qt::Alignment>> alignment = std::nullopt,
                    QWidget* parent = nullptr);

    void refresh() override;
    QPlainTextEdit* editor() const { return edit_; }
    // The alignment the lines are laid out with.
    Qt::Alignment lineAlignment() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited();
    // The editor's text as written: its characters as they are, the breaks
    // between its lines as line feeds.
    QString editedText() const;

    MultiBinding<QString> text_;
    std::optional<MultiBinding<Qt::Alignment>> alignment_;
    QPlainTextEdit* edit_;
    bool refreshing_ = false;
};

} // namespace kestrin
