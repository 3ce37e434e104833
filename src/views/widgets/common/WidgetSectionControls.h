#pragma once

#include "foundation/AppSymbol.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace kestrin {

class FormSection;

// The frame of an inspector section: a header of a symbol and a title over a
// column of rows whose labels, nested ones included, share one width. Main
// thread.
class WidgetInspectorSection : public QWidget {
    Q_OBJECT
public:
    WidgetInspectorSection(AppSymbol symbol, const QString& title, QWidget* parent = nullptr);

    QLabel* headerLabel() const { return header_; }
    // The section owns the widget.
    void addRow(QWidget* row);
    // A form of rows under the header, made at the first call.
    FormSection* form();

protected:
    bool event(QEvent* event) override;
    // A row whose label changed (a mixed mark) lines the labels up again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alignLabels();

    QLabel* header_;
    QVBoxLayout* layout_;
    FormSection* form_ = nullptr;
};

// A pop-up menu of fixed choices for a value of several objects: it shows the
// choice they share, or the mixed placeholder with no choice marked while
// they differ. Only a choice the operator makes is reported; showing a value
// reports nothing.
class MixedPicker : public QComboBox {
    Q_OBJECT
public:
    MixedPicker(const QStringList& titles, const QString& accessibleName, QWidget* parent = nullptr);
    // None: the mixed state.
    void showChoice(std::optional<int> index);
    bool showsMixed() const { return currentIndex() < 0; }
    // As wide as its longest choice where there is room, but in a narrow
    // inspector no wider than a few characters: the choice is then cut short.
    QSize minimumSizeHint() const override;
    static constexpr int shortestShownCharacters = 8;

protected:
    // A choice wider than the picker ends in an ellipsis.
    void paintEvent(QPaintEvent* event) override;

Q_SIGNALS:
    void chosen(int index);
};

// A check box with a mixed state that the operator never picks: a click on
// a mixed box turns it on. Its mark is in the text colour, or tinted with the
// accent colour.
class MixedCheckBox : public QCheckBox {
    Q_OBJECT
public:
    enum class Mark { plain, accent };
    explicit MixedCheckBox(const QString& text, QWidget* parent = nullptr, Mark mark = Mark::plain);
    // None: the mixed state.
    void showValue(std::optional<bool> value);

Q_SIGNALS:
    void chosen(bool value);

protected:
    void nextCheckState() override;
    void changeEvent(QEvent* event) override;

private:
    Mark mark_;
};

// An on/off switch with a mixed state (the knob in the middle), tinted with
// the accent colour while on. A click on a mixed switch turns it on.
class MixedSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit MixedSwitch(const QString& accessibleName, QWidget* parent = nullptr);
    void showValue(std::optional<bool> value);
    bool isMixed() const { return mixed_; }
    QSize sizeHint() const override { return {36, 20}; }

Q_SIGNALS:
    void chosen(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    bool mixed_ = false;
};

// The section symbols, in the text colour.
QPixmap sectionSymbol(AppSymbol symbol, QSize size, const QWidget& widget);

} // namespace kestrin
