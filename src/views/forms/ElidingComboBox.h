#pragma once

#include <QComboBox>

namespace kestrin {

// A pop-up button whose current text ends in an ellipsis when the button is
// narrower than the text, instead of being cut off mid-letter. The list
// shows every item whole. Main thread.
class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // The text the button shows now (the current text, elided to its room).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrin
