#include "views/common/EventListRow.h"

#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"
#include "views/common/ViewMotion.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <string>

namespace kestrin {

AppSymbol eventSymbol(AppEventSeverity severity) {
    switch (severity) {
    case AppEventSeverity::info: return AppSymbol::eventsInfo;
    case AppEventSeverity::warning: return AppSymbol::eventsWarning;
    case AppEventSeverity::error: return AppSymbol::eventsError;
    }
    return AppSymbol::eventsInfo;
}

namespace {


QColor colourOf(AppEventSeverity severity) {
    switch (severity) {
    case AppEventSeverity::info: return ConnectionStatusStyle::secondary();
    case AppEventSeverity::warning: return ConnectionStatusStyle::yellow();
    case AppEventSeverity::error: return ConnectionStatusStyle::red();
    }
    return ConnectionStatusStyle::secondary();
}

// The text laid out at the width in no more than the given lines, the last
// line cut with an ellipsis when the rest does not fit on it.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList shown;
    int lastStart = 0;
    bool fits = true;
    layout.beginLayout();
    for (int n = 0;; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (n == lines - 1) {
            lastStart = line.textStart();
            fits = !layout.createLine().isValid();
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (fits) return text;
    // Line breaks of the rest become spaces: the last line is one line.
    const QString rest = text.mid(lastStart).simplified();
    shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return shown.join(QLatin1Char('\n'));
}

} // namespace

EventRow::EventRow(AppEvent event, QWidget* parent)
    : QWidget(parent), event_(std::move(event)), symbol_(new QLabel(this)), message_(new QLabel(this)),
      details_(new QWidget(this)), motion_(new Motion(this)) {
    setAttribute(Qt::WA_Hover);
    motion_->setObjectName(QStringLiteral("eventRowExpansion"));
    motion_->onStep([this] {
        if (!motion_->isMoving() || motion_->value().empty()) return;
        message_->setMaximumHeight(int(std::lround(motion_->value().front())));
        updateGeometry();
    });
    // At rest the row shows its text as its state has it.
    connect(motion_, &QAbstractAnimation::finished, this, &EventRow::applyExpansion);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    symbol_->setObjectName(QStringLiteral("severity"));
    symbol_->setFixedWidth(16);
    symbol_->setAlignment(Qt::AlignCenter);
    // The row shows the filled form of the severity's symbol; the picker the plain one.
    const std::string filled = std::string(systemName(eventSymbol(event_.severity))) + ".fill";
    symbol_->setPixmap(ConnectionStatusStyle::symbol(filled, colourOf(event_.severity), QSize(14, 14)));
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // Messages carry peer text (cue names, connection names): never rich text.
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setText(event_.message.resolved());
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TextStyle::apply(*message_, TextStyle::Style::subheadline);
    column->addWidget(message_);

    // Date, a middle dot and the category, 4 apart.
    details_->setObjectName(QStringLiteral("details"));
    auto* detailsRow = new QHBoxLayout(details_);
    detailsRow->setContentsMargins(0, 0, 0, 0);
    detailsRow->setSpacing(4);
    // The caption's size in the monospaced design.
    QFont caption = TextStyle::font(TextStyle::Style::caption, font());
    caption.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    caption.setStyleHint(QFont::Monospace);
    caption.setFixedPitch(true);
    QPalette palette = details_->palette();
    palette.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
    const std::pair<const char*, QString> pieces[] = {{"date", AppEvent::dateText(event_.date)},
                                                      {"separator", QStringLiteral("·")},
                                                      {"category", label(event_.category).resolved()}};
    for (const auto& [name, text] : pieces) {
        auto* piece = new QLabel(text, details_);
        piece->setObjectName(QString::fromLatin1(name));
        piece->setTextFormat(Qt::PlainText);
        piece->setFont(caption);
        piece->setPalette(palette);
        detailsRow->addWidget(piece, 0, Qt::AlignVCenter);
    }
    detailsRow->addStretch(1);
    column->addWidget(details_);
    row->addLayout(column, 1);
    applyExpansion();
}

void EventRow::setExpanded(bool expanded, bool animated) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    if (!animated) {
        motion_->jump({});
        applyExpansion();
        return;
    }
    // From the height shown now to the new one, the whole text shown on the way.
    const QString full = event_.message.resolved();
    const double from = motion_->isMoving() && !motion_->value().empty() ? motion_->value().front() : message_->height();
    motion_->jump({from});
    if (message_->text() != full) message_->setText(full);
    const int to = expanded ? fullHeight() : collapsedHeight();
    motion_->follow({double(to)}, MotionCurve::standard());
    // Already there: nothing to move.
    if (!motion_->isMoving()) applyExpansion();
}

int EventRow::collapsedHeight() const { return QFontMetrics(message_->font()).lineSpacing() * collapsedLines; }

int EventRow::fullHeight() const {
    const int width = message_->contentsRect().width();
    return width > 0 ? message_->heightForWidth(width) : message_->sizeHint().height();
}

void EventRow::applyExpansion() {
    // On its way the motion decides the height.
    if (motion_->isMoving()) return;
    const QString full = event_.message.resolved();
    if (expanded_) {
        message_->setMaximumHeight(QWIDGETSIZE_MAX);
        if (message_->text() != full) message_->setText(full);
    } else {
        // Two lines of the message's font, the second ending in an ellipsis
        // when the message goes on.
        message_->setMaximumHeight(collapsedHeight());
        const QString shown = elidedToLines(full, message_->font(), message_->contentsRect().width(), collapsedLines);
        if (message_->text() != shown) message_->setText(shown);
    }
    updateGeometry();
}

void EventRow::copyToClipboard() const {
    auto* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(event_.copyText());
}

void EventRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT toggleRequested(event_.id);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void EventRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(localized("EVENT_COPY_BUTTON_TITLE"), this, [this] { copyToClipboard(); });
    menu.exec(event->globalPos());
}

void EventRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void EventRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void EventRow::paintEvent(QPaintEvent*) {
    if (!hovered_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.06f);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(background, fill);
}

void EventRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyExpansion();
}

} // namespace kestrin
