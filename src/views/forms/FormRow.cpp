#include "views/forms/FormRow.h"

#include "views/forms/FormControl.h"
#include "views/forms/FormRowLayout.h"
#include "views/forms/FormStyle.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

FormRow::FormRow(const QString& label, QWidget* parent)
    : QWidget(parent), grid_(new FormRowLayout(this)), label_(FormStyle::plainLabel(label, this)) {
    label_->setObjectName(QStringLiteral("rowLabel"));
    label_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label_->setWordWrap(true);
    grid_->setContentsMargins(0, 2, 0, 2);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(3);
    grid_->setLabel(label_, Qt::AlignLeading | Qt::AlignVCenter);
}

int FormRow::naturalLabelWidth() const { return grid_->naturalLabelWidth(); }

void FormRow::setLabelColumnWidth(int width) { grid_->setLabelColumnWidth(width); }

int FormRow::labelColumnWidth() const { return grid_->labelColumnWidth(); }

void FormRow::setLabelText(const QString& text) {
    if (label_->text() != text) label_->setText(text);
}

void FormRow::setContent(QWidget* content) {
    if (content_) content_->deleteLater();
    content_ = content;
    grid_->setContent(content_);
    if (content_) content_->show();
    applyControlTitles();
}

void FormRow::hideControlTitles() {
    hidesControlTitles_ = true;
    applyControlTitles();
}

void FormRow::applyControlTitles() {
    if (!content_ || !hidesControlTitles_) return;
    if (auto* control = qobject_cast<FormControl*>(content_)) control->setTitleVisible(false);
    for (auto* control : content_->findChildren<FormControl*>()) control->setTitleVisible(false);
}

void FormRow::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

AdaptiveLabeledContent::AdaptiveLabeledContent(const QString& label, QWidget* content, QWidget* parent)
    : FormRow(label, parent) {
    setContent(content);
}

CaptionedRow::CaptionedRow(const QString& titleString, std::optional<LocalizedStringResource> caption, bool isValid,
                           QWidget* content, QWidget* parent)
    : FormRow(titleString, parent), captionText_(std::move(caption)), valid_(isValid),
      caption_(FormStyle::captionLabel(this)) {
    // Only the title is seen as a label.
    hideControlTitles();
    // The caption stands under the row at the style's own spacing.
    grid()->setVerticalSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    // Under whatever the content adds beneath itself (a refusal, for one).
    grid()->addWidget(caption_, 3, 0, 1, 2);
    if (content) setContent(content);
    showCaption();
}

void CaptionedRow::setCaption(std::optional<LocalizedStringResource> caption) {
    captionText_ = std::move(caption);
    showCaption();
}

void CaptionedRow::setValid(bool isValid) {
    valid_ = isValid;
    showCaption();
}

void CaptionedRow::showCaption() {
    caption_->setVisible(captionText_.has_value());
    if (!captionText_) return;
    caption_->setText(captionText_->resolved());
    FormStyle::styleCaption(caption_, valid_);
}

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(12, 8, 12, 8);
    layout_->setSpacing(6);
    if (!header.isEmpty()) {
        header_ = new FormSectionHeader(header, this);
        layout_->addWidget(header_);
    }
}

void FormSection::setHeaderSymbol(const QPixmap& symbol) {
    if (header_) header_->setSymbol(symbol);
}

QLabel* FormSection::headerSymbol() const { return header_ ? header_->symbol() : nullptr; }

void FormSection::addHeaderWidget(QWidget* widget) {
    if (header_) header_->setTrailing(widget);
}

FormSectionHeader::FormSectionHeader(const QString& title, QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), title_(FormStyle::plainLabel(title, this)) {
    setObjectName(QStringLiteral("sectionHeaderLine"));
    symbol_->setObjectName(QStringLiteral("sectionSymbol"));
    symbol_->hide();
    title_->setObjectName(QStringLiteral("sectionHeader"));
    title_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    title_->setWordWrap(true);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FormSectionHeader::setSymbol(const QPixmap& symbol) {
    symbol_->setPixmap(symbol);
    symbol_->show();
    updateGeometry();
    arrange(rect(), true);
}

void FormSectionHeader::setTrailing(QWidget* widget) {
    trailing_ = widget;
    widget->setParent(this);
    widget->show();
    updateGeometry();
    arrange(rect(), true);
}

int FormSectionHeader::leadWidth() const { return symbol_->isVisibleTo(this) ? symbol_->sizeHint().width() + spacing : 0; }

int FormSectionHeader::oneLineWidth() const {
    const int title = title_->fontMetrics().horizontalAdvance(title_->text()) + 1;
    return leadWidth() + title + (trailing_ ? spacing + trailing_->sizeHint().width() : 0);
}

QSize FormSectionHeader::sizeHint() const { return {oneLineWidth(), heightForWidth(oneLineWidth())}; }

QSize FormSectionHeader::minimumSizeHint() const {
    // One line always: the trailing controls keep their place at the end,
    // and the title wraps in the room left beside them.
    int width = leadWidth() + title_->minimumSizeHint().width();
    if (trailing_) width += spacing + trailing_->minimumSizeHint().width();
    return {width, heightForWidth(width)};
}

int FormSectionHeader::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FormSectionHeader::resizeEvent(QResizeEvent*) { arrange(rect(), true); }

int FormSectionHeader::arrange(const QRect& area, bool place) const {
    const int titleLeft = leadWidth();
    int trailingWidth = 0;
    if (trailing_) {
        const int most = trailing_->sizeHint().width();
        const int least = std::min(trailing_->minimumSizeHint().width(), most);
        trailingWidth = std::clamp(area.width() - titleLeft - spacing - title_->minimumSizeHint().width(), least, most);
    }
    const int titleWidth = std::max(1, area.width() - titleLeft - (trailing_ ? spacing + trailingWidth : 0));
    const int titleHeight = title_->heightForWidth(titleWidth);
    const int symbolHeight = symbol_->isVisibleTo(this) ? symbol_->sizeHint().height() : 0;
    const int trailingHeight = trailing_ ? trailing_->sizeHint().height() : 0;
    const int height = std::max({titleHeight, symbolHeight, trailingHeight});
    const int first = height;
    if (place) {
        const auto put = [&](QWidget* widget, const QRect& cell) {
            widget->setGeometry(QStyle::visualRect(layoutDirection(), area, cell));
        };
        if (symbol_->isVisibleTo(this))
            put(symbol_, QRect(0, (first - symbolHeight) / 2, symbol_->sizeHint().width(), symbolHeight));
        put(title_, QRect(titleLeft, (first - titleHeight) / 2, titleWidth, titleHeight));
        if (trailing_) put(trailing_, QRect(area.width() - trailingWidth, (first - trailingHeight) / 2, trailingWidth,
                                            trailingHeight));
    }
    return height;
}

void FormSection::addRow(FormRow* row) {
    row->setParent(this);
    rows_.push_back(row);
    layout_->addWidget(row);
    alignLabels();
}

void FormSection::insertRow(FormRow* row, FormRow* before) {
    const auto at = std::find(rows_.begin(), rows_.end(), before);
    const int index = before ? layout_->indexOf(before) : -1;
    if (at == rows_.end() || index < 0) {
        addRow(row);
        return;
    }
    row->setParent(this);
    rows_.insert(at, row);
    layout_->insertWidget(index, row);
    alignLabels();
}

void FormSection::addWidget(QWidget* widget) { layout_->addWidget(widget); }

bool FormSection::event(QEvent* event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::LayoutRequest) alignLabels();
    return QWidget::event(event);
}

void FormSection::setMinimumLabelWidth(int width) {
    minimumLabelWidth_ = width;
    alignLabels();
}

int FormSection::labelWidth() const {
    int width = 0;
    for (auto* row : rows_) width = std::max(width, row->naturalLabelWidth());
    return width;
}

namespace {

// The form a section belongs to: the page a scroll area shows, or the
// window. Every section in it shares one label column.
QWidget* formOf(QWidget* section) {
    QWidget* form = section;
    for (QWidget* up = section->parentWidget(); up; up = up->parentWidget()) {
        if (form->isWindow()) break;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up) break;
        form = up;
    }
    return form;
}

// A row of the form itself, not one inside another row's content.
bool outermost(const FormRow* row, const QWidget* form) {
    for (const QWidget* up = row->parentWidget(); up && up != form; up = up->parentWidget()) {
        if (qobject_cast<const FormRow*>(up)) return false;
    }
    return true;
}

} // namespace

void FormSection::alignLabels() {
    // The rows of every section, and those a section holds inside a part of
    // its own (a font editor, the placement editor), line up.
    QWidget* form = formOf(this);
    auto sections = form->findChildren<FormSection*>();
    if (auto* self = qobject_cast<FormSection*>(form)) sections << self;
    std::vector<FormRow*> rows;
    for (auto* row : form->findChildren<FormRow*>()) {
        if (outermost(row, form)) rows.push_back(row);
    }
    int width = 0;
    for (const auto* section : std::as_const(sections)) width = std::max(width, section->minimumLabelWidth_);
    for (const auto* row : rows) width = std::max(width, row->naturalLabelWidth());
    for (auto* row : rows) row->setLabelColumnWidth(width);
}

} // namespace kestrin
