#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetInspector.h"

#include <QWidget>

#include <array>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrin {

class FormRow;
class Stepper;

// Where the selected widgets stand and how large they are, in composition
// pixels: x and y, width and height, each a field and a one-pixel stepper,
// with an aspect-ratio lock between width and height. A field shows the
// value every widget shares, or nothing with the mixed prompt. A typed
// value is a number or one operation on each widget's own value ("+10"
// moves each by ten); it is committed by Return, by leaving the field with
// a changed text, and when the editor goes away with a changed text. The
// texts follow every change of the widgets, wherever it came from. Main
// thread.
class WidgetPlacementEditor : public QWidget {
    Q_OBJECT
public:
    enum class Field { x, y, width, height };
    static constexpr int compactThreshold = 400;
    static constexpr int compactTextFieldWidth = 50;
    static constexpr int textFieldWidth = 80;
    static constexpr int lockButtonWidth = 20;

    explicit WidgetPlacementEditor(WidgetSelection widgets, QWidget* parent = nullptr);
    ~WidgetPlacementEditor() override;

    QLineEdit* field(Field field) const { return fields_.at(std::size_t(field)); }
    Stepper* stepper(Field field) const { return steppers_.at(std::size_t(field)); }
    QToolButton* lockButton() const { return lock_; }
    FormRow* positionRow() const { return positionRow_; }
    FormRow* sizeRow() const { return sizeRow_; }
    bool aspectRatioIsLocked() const { return locked_; }
    bool isCompact() const { return compact_; }

    // The quantity every widget shares, or none.
    std::optional<double> commonValue(Field field) const;
    // What a field shows for its quantity: at most three fraction digits
    // with a point, or nothing when the widgets differ.
    QString fieldText(Field field) const;
    static QString formatted(double value);

    void commit(Field field);
    // The field, when its text differs from its quantity's.
    void commitIfChanged(Field f);
    // The fields whose text differs from their quantity's, in order.
    void commitChangedTexts();

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshPositionTexts();
    void refreshSizeTexts();
    void refreshLabelsAndSteppers();
    void followWidgets();
    // Shows a move made elsewhere now.
    void follow();
    void step(Field field, double by);
    void setCompact(bool compact);
    void layOut();
    std::optional<Field> fieldOf(QWidget* widget) const;

    WidgetPlacementProxy proxy_;
    std::array<QLineEdit*, 4> fields_{};
    std::array<Stepper*, 4> steppers_{};
    std::array<QWidget*, 4> fieldRows_{};
    std::array<std::optional<double>, 4> seen_{};
    QToolButton* lock_;
    QWidget* spacer_;
    FormRow* positionRow_;
    FormRow* sizeRow_;
    QWidget* positionContent_;
    QWidget* sizeContent_;
    bool locked_ = true;
    bool compact_ = false;
    bool followPending_ = false;
    QMetaObject::Connection focusLink_;
};

// The sizing section: the placement editor, and under it a button that
// gives widgets with a natural size (an image's) that size again.
class WidgetSizingSection : public WidgetInspectorSection {
    Q_OBJECT
public:
    explicit WidgetSizingSection(WidgetSelection widgets, QWidget* parent = nullptr);

    WidgetPlacementEditor* placementEditor() const { return editor_; }
    // None when no widget has a natural size.
    QPushButton* resetButton() const { return reset_; }

private:
    void refreshReset();

    WidgetSelection widgets_;
    WidgetPlacementEditor* editor_;
    QPushButton* reset_ = nullptr;
};

} // namespace kestrin
