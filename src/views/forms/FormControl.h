#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

namespace kestrin {

// The base of every kit control: it reads its sources afresh in refresh(),
// coalesces the change signals of many sources into one refresh after the
// current event, and is drawn at its disabled opacity while disabled (by
// itself or by a container; 1 keeps the toolkit's own disabled look alone).
// Main thread.
class FormControl : public QWidget {
    Q_OBJECT
public:
    explicit FormControl(double disabledOpacity, QWidget* parent = nullptr);

    // Reads the sources now.
    virtual void refresh() = 0;
    // Reads the sources once, after the event being handled; repeated calls
    // before then cost nothing.
    void scheduleRefresh();
    // The change signal of a source redraws the control.
    template <class Sender, class Signal>
    void refreshOn(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &FormControl::scheduleRefresh);
    }
    // A row shows its own label only: it hides the label of each control
    // inside it (a control that draws one overrides this).
    virtual void setTitleVisible(bool) {}
    // The opacity the control is drawn at: 1 while enabled.
    double drawnOpacity() const;
    // The opacity while disabled, for a control whose owner shows its state
    // another way (1: drawn as when enabled).
    void setDisabledOpacity(double opacity);

Q_SIGNALS:
    // The control wrote the operator's edit into its sources.
    void wrote();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyOpacity();

    double disabledOpacity_;
    QGraphicsOpacityEffect* opacity_;
    bool refreshPending_ = false;
};

} // namespace kestrin
