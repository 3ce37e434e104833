#pragma once

#include "models/layout/composition/Composition.h"
#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/WidgetPlacement.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;

namespace kestrin {

class Composition;
class FormRow;
class PortableSettings;

// The three-by-three anchor chooser: one dot per anchor, row by row from the
// top left, the current one in the accent colour. Main thread.
class CompositionScaleView : public QWidget {
    Q_OBJECT
public:
    explicit CompositionScaleView(CompositionScaleDirection direction, QWidget* parent = nullptr);

    CompositionScaleDirection direction() const { return direction_; }
    // Shows the value; emits nothing.
    void setDirection(CompositionScaleDirection direction);
    QAbstractButton* button(CompositionScaleDirection direction) const;

    QSize sizeHint() const override { return {40, 40}; }

Q_SIGNALS:
    // The operator pressed a dot.
    void directionChosen(CompositionScaleDirection direction);

private:
    CompositionScaleDirection direction_;
    std::array<QAbstractButton*, 9> buttons_{};
};

// The sizing section of a composition: its preset and size, read-only until
// Edit; the edited values are checked while they are typed and reach the
// composition only on Apply (Return), scaling the widgets or moving them by
// an anchor. Cancel (Escape) and another composition drop the edit. While
// not editing it shows size changes made elsewhere. Main thread.
class CompositionResolutionView : public QWidget {
    Q_OBJECT
public:
    // The size the editor accepts, inclusive on both sides.
    static constexpr double minimumSide = 240;
    static constexpr double maximumSide = 12288;

    // The document, when given, tells setResolution which other compositions
    // share the new size (the default mark).
    CompositionResolutionView(Composition& composition, const PortableSettings* document = nullptr,
                              QWidget* parent = nullptr);

    // Another composition (a different running identity) resets the editor.
    void setComposition(Composition& composition);

    ResolutionPreset resolutionPreset() const { return preset_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double scale() const { return scale_; }
    bool scaleWidgets() const { return scaleWidgets_; }
    CompositionScaleDirection scaleDirection() const { return scaleDirection_; }
    bool isValidSize() const { return isValidSize_; }
    bool isValidScale() const { return isValidScale_; }
    bool isEditing() const { return isEditing_; }

    // The operator's controls.
    QComboBox* presetPicker() const { return presetPicker_; }
    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    QLineEdit* scaleField() const { return scaleField_; }
    QCheckBox* scaleWidgetsToggle() const { return scaleWidgetsToggle_; }
    CompositionScaleView* scaleChooser() const { return chooser_; }
    FormRow* scaleRow() const { return scaleRow_; }
    FormRow* directionRow() const { return directionRow_; }
    QPushButton* mainButton() const { return main_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Edit, or Apply while editing.
    void pressMain();
    void cancel();

    // The text of a number in the current locale, and back; NaN for a text
    // that is not a number.
    static QString numberText(double value);
    static double parseNumber(const QString& text);
    static QString percentText(double scale);
    static double parsePercent(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void reset();
    void setPreset(ResolutionPreset preset);
    void setWidth(double width, bool showInField = true);
    void setHeight(double height, bool showInField = true);
    void setScale(double scale, bool showInField = true);
    void sizeChanged();
    void setEditing(bool editing);
    void showState();

    QPointer<Composition> composition_;
    const PortableSettings* document_;

    ResolutionPreset preset_ = ResolutionPreset::custom;
    double width_ = 0;
    double height_ = 0;
    double scale_ = 1.0;
    bool scaleWidgets_ = true;
    CompositionScaleDirection scaleDirection_ = CompositionScaleDirection::center;
    bool isValidSize_ = true;
    bool isValidScale_ = true;
    bool isEditing_ = false;

    QComboBox* presetPicker_;
    QLineEdit* widthField_;
    QLineEdit* heightField_;
    QLineEdit* scaleField_;
    QCheckBox* scaleWidgetsToggle_;
    CompositionScaleView* chooser_;
    FormRow* scaleRow_;
    FormRow* directionRow_;
    QPushButton* main_;
    QPushButton* cancel_;
    std::vector<QShortcut*> editingShortcuts_;
};

} // namespace kestrin
