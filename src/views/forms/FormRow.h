#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPixmap;
class QVBoxLayout;

namespace kestrin {

class FormRowLayout;

// A labelled row: the label on the leading side, the content beside it at
// every width; in a narrow inspector the label wraps over more lines rather
// than moving above the content. The label is plain text. Rows redraw from their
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
    // The label's width on one line, and the width it takes when there is
    // room (the widest label of its form, so that the rows line up).
    int naturalLabelWidth() const;
    void setLabelColumnWidth(int width);
    int labelColumnWidth() const;

protected:
    FormRowLayout* grid() const { return grid_; }
    // From now on the controls inside the content show no label of their
    // own, so that the row's is the only one (a captioned row's rule).
    void hideControlTitles();

private:
    void applyControlTitles();

    FormRowLayout* grid_;
    QLabel* label_;
    QWidget* content_ = nullptr;
    bool hidesControlTitles_ = false;
    bool refreshPending_ = false;
};

// The general labelled row, around content of any kind (a picker with a
// colour well beside it, a field with a button); the controls inside keep
// their own labels.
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

// A section's header, one line: its symbol (once set) and title, and
// controls at its trailing end; where the width is short the title wraps
// beside them. Main thread.
class FormSectionHeader : public QWidget {
    Q_OBJECT
public:
    FormSectionHeader(const QString& title, QWidget* parent);
    QLabel* symbol() const { return symbol_; }
    QLabel* title() const { return title_; }
    void setSymbol(const QPixmap& symbol);
    // The header owns the widget.
    void setTrailing(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int spacing = 6;
    int leadWidth() const;
    int oneLineWidth() const;
    // The height at that width, placing the parts when asked.
    int arrange(const QRect& area, bool place) const;

    QLabel* symbol_;
    QLabel* title_;
    QWidget* trailing_ = nullptr;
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
    // The header's symbol, before its title; none until set.
    void setHeaderSymbol(const QPixmap& symbol);
    QLabel* headerSymbol() const;
    // Controls at the header's trailing end (the section owns them).
    void addHeaderWidget(QWidget* widget);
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
    FormSectionHeader* header_ = nullptr;
    std::vector<FormRow*> rows_;
    int minimumLabelWidth_ = 0;
};

} // namespace kestrin
