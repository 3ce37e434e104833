#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kestrin {

class FormRowLayout;

// A labelled row: the label on the leading side, the content beside it, or
// the content under the label while the row is too narrow for both side by
// side (a narrow inspector). The label is plain text. Rows redraw from their
// sources in refresh(), which a source's change signal reaches through
// refreshOn (coalesced). Main thread.
class FormRow : public QWidget {
    Q_OBJECT
public:
    explicit FormRow(const QString& label, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    void setLabelText(const QString& text);
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);

    virtual void refresh() {}
    void scheduleRefresh();
    template <class Sender, class Signal>
    void refreshOn(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &FormRow::scheduleRefresh);
    }
    // Whether the content stands under the label.
    bool isStacked() const;

protected:
    FormRowLayout* grid() const { return grid_; }

private:
    FormRowLayout* grid_;
    QLabel* label_;
    QWidget* content_ = nullptr;
    bool refreshPending_ = false;
};

// The general labelled row, around content of any kind (a picker with a
// colour well beside it, a field with a button).
class AdaptiveLabeledContent : public FormRow {
    Q_OBJECT
public:
    AdaptiveLabeledContent(const QString& label, QWidget* content, QWidget* parent = nullptr);
};

// A labelled row with an optional caption under it, in the secondary colour,
// red while the value is not valid. The title is shown as given (already
// localized); the content's own labels are not shown.
class CaptionedRow : public FormRow {
    Q_OBJECT
public:
    CaptionedRow(const QString& titleString, std::optional<LocalizedStringResource> caption, bool isValid,
                 QWidget* content = nullptr, QWidget* parent = nullptr);

    void setCaption(std::optional<LocalizedStringResource> caption);
    void setValid(bool isValid);
    bool isValid() const { return valid_; }
    // The caption line; hidden without a caption.
    QLabel* captionLabel() const { return caption_; }

private:
    void showCaption();

    std::optional<LocalizedStringResource> captionText_;
    bool valid_;
    QLabel* caption_;
};

// A column of rows under an optional header, their labels one width.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);
    // The section owns the row.
    void addRow(FormRow* row);
    // The row just above before (a row of this section); at the end without one.
    void insertRow(FormRow* row, FormRow* before);
    // Anything else (a note, a button) across the whole width.
    void addWidget(QWidget* widget);
    const std::vector<FormRow*>& rows() const { return rows_; }
    // The labels are at least this wide, so that the sections of one form
    // line up with each other.
    void setMinimumLabelWidth(int width);
    // The width the section's own labels ask for.
    int labelWidth() const;

protected:
    bool event(QEvent* event) override;

private:
    void alignLabels();

    QVBoxLayout* layout_;
    std::vector<FormRow*> rows_;
    int minimumLabelWidth_ = 0;
};

} // namespace kestrin
