#include "views/forms/MultiTextEditor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kestrin {

MultiTextEditor::MultiTextEditor(MultiBinding<QString> text, std::optional<MultiBinding<Qt::Alignment>> alignment,
                                 QWidget* parent)
    : FormControl(1.0, parent), text_(std::move(text)), alignment_(std::move(alignment)),
      edit_(new QPlainTextEdit(this)) {
    edit_->setObjectName(QStringLiteral("editor"));
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setBackgroundVisible(false);
    setFixedHeight(70);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(edit_);
    connect(edit_, &QPlainTextEdit::textChanged, this, &MultiTextEditor::edited);
    refresh();
}

Qt::Alignment MultiTextEditor::lineAlignment() const {
    if (alignment_) {
        if (auto first = alignment_->first()) return *first & Qt::AlignHorizontal_Mask;
    }
    return Qt::AlignLeading;
}

QString MultiTextEditor::editedText() const {
    // The plain text would turn no-break spaces into spaces and line
    // separators into line feeds; only the breaks between paragraphs are
    // the document's own.
    QString text = edit_->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void MultiTextEditor::refresh() {
    const auto values = text_.values();
    const QString shown = values.empty() || text_.isMixed() ? QString() : values.front();
    refreshing_ = true;
    if (editedText() != shown) edit_->setPlainText(shown);
    QTextOption option = edit_->document()->defaultTextOption();
    if (option.alignment() != lineAlignment()) {
        option.setAlignment(lineAlignment());
        edit_->document()->setDefaultTextOption(option);
    }
    refreshing_ = false;
}

void MultiTextEditor::edited() {
    // Text set by refresh() is no edit.
    if (refreshing_) return;
    const QString text = editedText();
    if (text.isEmpty() && text_.isMixed()) return;
    text_.setAll(text);
    Q_EMIT wrote();
}

void MultiTextEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Mid), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace kestrin
